// The window as File > Save As and File > Print see it (editor/save_print_host.h).
#include <QAction>

#include "editor/save_print.h"
#include "mainwindow/browser.h"
#include "mainwindow/core/list_pages.h"
#include "mainwindow/mainform.h"

namespace quor {
namespace {

constexpr int kPrintPage = 1;  // SpecialLink of "##PRINT"

}  // namespace

// SavePrint gets the form as its host. Both menu actions are connected, marked built and enabled.
void MainForm::BuildSavePrint() {
  save_print_ = std::make_unique<SavePrint>(*this);
  QAction* save_as = Action(QStringLiteral("mnuFileSaveAs"));
  connect(save_as, &QAction::triggered, this, [this] { save_print_->SavePageAs(); });
  QAction* print = Action(QStringLiteral("mnuFilePrint"));
  connect(print, &QAction::triggered, this, [this] { save_print_->FilePrint(); });
  for (QAction* action : {save_as, print}) {
    MarkBuilt(action);
    SetActionEnabled(action, true);
  }
}

// Only pages shown from the database count as notebook pages.
bool MainForm::ShowsNotebookPage() const { return PageSource == kPageDatabase; }

ShownPage MainForm::ShownNotebookPage() const {
  ShownPage page;
  page.Key = db->Key();
  page.Title = db->Title();
  page.sealed = PageSealed;
  // A sealed page's text is left empty in the ShownPage.
  if (!PageSealed) page.Text = db->Text();
  return page;
}

// The file behind the "##PRINT" page, which ShowPrintPage opens.
std::string MainForm::PrintPagePath() const { return SpecialFileName(kPrintPage); }

std::string MainForm::PageStyleBlock() const { return StyleBlock(settings); }

void MainForm::ShowPrintPage() { OpenDocument(QStringLiteral("##PRINT"), true); }

// Leaves the print page through the view's history.
void MainForm::ReturnFromPrintPage() { GoBack(); }

Browser& MainForm::PageView() { return *Web1; }

}  // namespace quor
