// The window's side of the commands that make, chain and delete pages.
#include "editor/editor.h"
#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "pagecommands/core/chain_commands.h"

namespace quor {

void MainForm::ShowEmptyPage() {
  LoadBlankPage();
  WaitUntilReady();
  SpecialLink = 0;
  ClearTitle();
  // A new page is compared with nothing: whatever is typed into it is a change.
  ShownText.clear();
  ShownTitle.clear();
  PageSealed = false;
  PageSource = kPageDatabase;
  EnablePageCommands(true);
}

void MainForm::ForgetPage(int32_t record) {
  std::string target = Target.toStdString();
  ForgetDeletedPage(record, BackList, RecentList, ReminderList, Marks, target);
  if (target.empty()) Target.clear();
  EnableBack(BackList.CanGoBack());
  ShowTarget();
}

void MainForm::ShowPageNumber(int32_t record) {
  int32_t rn = record;
  try {
    rdrec(rn, true);
  } catch (const std::exception& e) {
    ShowWarning(FromCp1252(e.what()));
  }
}

}  // namespace quor
