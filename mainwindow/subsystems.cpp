// What the page commands and the word search reach of the window.
#include <QCoreApplication>
#include <QLineEdit>

#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "search/core/run_engine.h"

namespace quor {

QString MainForm::TitleBoxText() const { return txtTitle->text(); }

WordEngine& MainForm::Engine() {
  if (!engine_) {
    engine_ = std::make_unique<WordEngine>(ProgramDir, DataDir);
    // A read-only notebook exchanges the command and answer files in a private folder.
    if (!ExchangeDir.empty()) engine_->SetExchangeDir(ExchangeDir);
    // The window keeps running while the engine works.
    engine_->SetEvents([this] { LetEventsRun(); });
    engine_->SetWarning([](const std::string& text) { ShowWarning(FromCp1252(text)); });
  }
  return *engine_;
}

void MainForm::SetDialogText(const QString& text, const QString& text2) {
  DialogText = text;
  DialogText2 = text2;
}

}  // namespace quor
