// The history of viewed pages: recording shown pages, the Back command, the recent pages list.
#include <QAction>
#include <QPushButton>

#include "mainwindow/core/list_pages.h"
#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"

namespace quor {

void MainForm::AddQuorToMRU(int32_t rn, const std::string& title) {
  const std::string link = "quor:" + std::to_string(rn);
  BackList.Add(link, title);
  EnableBack(true);
  RecentList.Add(link, title);
}

void MainForm::EnableBack(bool enabled) {
  // Back is offered only when there is a page to go back to: not for the first page shown, nor
  // for the page shown again, nor for a document handed to another program.
  enabled = enabled && BackList.CanGoBack();
  cmdBack->setEnabled(enabled && EditState != kEditEditing);
  SetActionEnabled(Action(QStringLiteral("mnuGoBack")), enabled);
}

void MainForm::GoBack() {
  AbortDownload();
  std::string page;
  try {
    page = BackList.Back();
  } catch (const ListError& e) {
    ShowWarning(FromCp1252(e.what()));
    EnableBack(false);
    return;
  }
  if (page.empty()) {
    EnableBack(false);
    return;
  }
  try {
    FollowLink(FromCp1252(page), false);
  } catch (const std::exception& e) {
    ShowWarning(FromCp1252(e.what()));
  }
  // Back at the first page of the list, Back has nowhere further to go.
  EnableBack(true);
}

void MainForm::ShowRecent() {
  if (RecentList.FindLast() == 0) {
    ShowWarning(QStringLiteral("No recently-viewed pages."));
    return;
  }
  try {
    WritePageFile(SpecialFileName(2), RecentPageText(RecentList, StyleBlock(settings)));
  } catch (const std::exception& e) {
    ShowWarning(QString::fromStdString(e.what()));
    return;
  }
  OpenDocument(QStringLiteral("##RECENT"), true);
}

}  // namespace quor
