// What File > Import Files... reaches of the window.
#include <string>

#include "mainwindow/core/imported_list.h"
#include "mainwindow/core/list_pages.h"
#include "mainwindow/mainform.h"
#include "mainwindow/quorw.h"

namespace quor {

namespace {
constexpr int kImportedPage = 7;  // SpecialLink of "##IMPORTED", the file "imported.htm"
}  // namespace

void MainForm::ShowImportedList(const std::string& text) {
  try {
    WritePageFile(SpecialFileName(kImportedPage), text);
  } catch (const std::exception& e) {
    ShowWarning(QString::fromStdString(e.what()));
    return;
  }
  OpenDocument(QStringLiteral("##IMPORTED"), true);
}

}  // namespace quor
