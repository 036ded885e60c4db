// What Page > History reaches of the window.
#include <QLineEdit>

#include "editor/editor.h"
#include "mainwindow/browser.h"
#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"

namespace quor {

HistoryPageState MainForm::ShownHistoryState() const {
  HistoryPageState state;
  state.page_source = PageSource;
  state.key = db && PageSource == kPageDatabase ? db->Key() : 0;
  state.read_only = ReadOnly;
  state.is_protected = db && db->Protected();
  state.sealed = PageSealed;
  return state;
}

QString MainForm::AskVersionPassword(const QString& title) {
  return ask_password ? ask_password(title) : QString();
}

bool MainForm::RestorePageVersion(const std::string& title, const std::string& text) {
  // Edits under way are stored first (and leave edit mode): they become an earlier version too.
  if (!editor_->FinishEditing()) return false;
  // The version goes onto the page and into the title box as if typed there, and is stored the
  // way every edit is: compared with the page shown, its words handed to the word index, the
  // page added to the recent pages.
  db->Edit();
  Web1->SetBodyHtml(FromCp1252(text));
  txtTitle->setText(TitleFromCp1252(title));
  editor_->EditPending = true;
  TitleChanged = true;
  const bool stored = SaveRec();
  // The page as the notebook now holds it (or, when it was refused, as it was).
  ShowRec();
  return stored;
}

}  // namespace quor
