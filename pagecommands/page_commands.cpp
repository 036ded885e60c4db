/*
 * Wires the Page menu's four mark commands to their handlers and owns the other Page command
 * groups, each built on the same host. Mark and Unmark pass the host's marks list and the shown
 * page's link, converted with ToCp1252, to MarkPage or UnmarkPage. Each gets back a CommandMessage
 * that Show turns into a warning, an information box or nothing. UnmarkAll and UnmarkByNumber
 * change the list themselves and then redraw it through ViewMarked.
 */
#include "pagecommands/page_commands.h"

#include <QAction>

#include "mainwindow/core/markslist.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "pagecommands/chain_commands.h"
#include "pagecommands/core/mark_commands.h"
#include "pagecommands/delete_command.h"
#include "pagecommands/frmnumber.h"
#include "pagecommands/protect_commands.h"
#include "pagecommands/reminder_commands.h"

namespace quor {

PageCommands::PageCommands(PageCommandsHost& host) : host_(host) {
  Connect("mnuPageMark", &PageCommands::Mark);
  Connect("mnuPageUnmark", &PageCommands::Unmark);
  Connect("mnuPageUnmarkAll", &PageCommands::UnmarkAll);
  Connect("mnuPageUnmarkByNumber", &PageCommands::UnmarkByNumber);
  protect_ = std::make_unique<ProtectCommands>(host_);
  reminders_ = std::make_unique<ReminderCommands>(host_);
  chain_ = std::make_unique<ChainCommands>(host_);
  delete_ = std::make_unique<DeleteCommand>(host_);
}

PageCommands::~PageCommands() = default;

void PageCommands::Connect(const char* name, void (PageCommands::*handler)()) {
  QAction* action = host_.Action(QString::fromUtf8(name));
  // A missing menu entry gets no handler and no MarkBuilt call, so it stays as the window left it.
  if (!action) return;
  connect(action, &QAction::triggered, this, handler);
  // The host keeps an entry disabled until MarkBuilt is called, so MarkBuilt comes before enabling
  // it.
  host_.MarkBuilt(action);
  action->setEnabled(true);
}

void PageCommands::Show(const CommandMessage& message) {
  const QString text = FromCp1252(message.text);
  switch (message.kind) {
    case Notice::kWarning:
      ShowWarning(text);
      break;
    case Notice::kInfo:
      ShowInfo(text);
      break;
    // A kNone message shows no box at all.
    case Notice::kNone:
      break;
  }
}

void PageCommands::WarnNoCurrentPage() { ShowWarning(FromCp1252(kNoCurrentPage)); }

void PageCommands::Mark() {
  Show(MarkPage(host_.MarkedPages(), ToCp1252(host_.GetThisPage()),
                TitleToCp1252(host_.TitleBoxText()), host_.ShownSpecialLink()));
}

void PageCommands::Unmark() {
  Show(UnmarkPage(host_.MarkedPages(), ToCp1252(host_.GetThisPage())));
}

void PageCommands::UnmarkAll() {
  // Answering No leaves every mark in place and leaves the list unredrawn.
  if (!AskYesNo(QString::fromUtf8(kRemoveAllMarks))) return;
  host_.MarkedPages().Clear();
  host_.ViewMarked();
}

void PageCommands::UnmarkByNumber() {
  // The list is shown first, so the mark numbers can be read behind the dialog.
  host_.ViewMarked();
  frmNumber dialog(host_.MarkedPages().Count(), host_.HostWindow());
  const QString typed = dialog.exec() == QDialog::Accepted ? dialog.Number() : QString();
  // DialogText is written even on Cancel, which empties it.
  host_.SetDialogText(typed, QString());
  if (typed.isEmpty()) return;
  try {
    host_.MarkedPages().Kill(MarkNumber(ToCp1252(typed)));
  } catch (const ListError& e) {
    ShowWarning(FromCp1252(e.what()));
    return;
  }
  // The list is redrawn so the marks after the removed one show their new, lower numbers.
  host_.ViewMarked();
}

}  // namespace quor
