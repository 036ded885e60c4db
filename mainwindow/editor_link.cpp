// The window's side of the page editor: what the editor may see and do of the window.
#include <QAction>
#include <QCoreApplication>

#include "editor/editor.h"
#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "search/core/run_engine.h"

namespace quor {

EditorControls MainForm::Controls() {
  EditorControls controls;
  controls.window = this;
  controls.Web1 = Web1;
  controls.txtTitle = txtTitle;
  controls.txtHidden = txtHidden;
  controls.txtSearch = txtSearch;
  controls.cmdHome = cmdHome;
  controls.cmdBack = cmdBack;
  return controls;
}

EditVariables MainForm::Variables() {
  return EditVariables{PageSource, EditState, TitleChanged, ShownText, ShownTitle};
}

bool MainForm::NotebookReadOnly() const { return ReadOnly; }

std::vector<std::pair<QString, QAction*>> MainForm::ToolbarButtons() const {
  return {toolbar_buttons_.begin(), toolbar_buttons_.end()};
}

void MainForm::ChainButtons(bool from_chain) {
  if (from_chain) {
    SetNextPrev();
  } else {
    DisableNextPrev();
  }
}

void MainForm::UpdateWordIndex(const std::string& commands) { Engine().SendCommands(commands); }

QString MainForm::PageColor() const { return FromCp1252(settings.PageColor); }
// After Page > Options: a notebook page is shown again at once with the new style, and the next
// switch into or out of edit mode adds the style again.
void MainForm::ShowPageAgain() {
  if (PageSource != kPageDatabase) return;
  LoadBlankPage();
  ShowRec();
}

}  // namespace quor
