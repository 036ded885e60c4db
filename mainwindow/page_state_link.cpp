// What the protection, encryption and reminder commands reach of the window.
#include "editor/editor.h"
#include "mainwindow/browser.h"
#include "mainwindow/mainform.h"

namespace quor {

QString MainForm::ShownLocation() const { return Web1->LocationURL(); }

void MainForm::LeaveDesignMode() { editor_->SetDesignMode(false); }

void MainForm::MarkShownPageChanged() {
  editor_->EditPending = true;
  TitleChanged = true;
  ShownText.clear();
  ShownTitle.clear();
}

}  // namespace quor
