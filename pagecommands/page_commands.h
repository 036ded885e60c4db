// PageCommands: the commands of the Page menu that act on the shown page and its marks, with
// their dialogs. The window builds one with itself as host; the commands connect their menu
// entries themselves.
//
// Protect, Unprotect, Make Home Page and Encrypt are in protect_commands.h; Set Reminder Date,
// Clear Reminder Date and Information in reminder_commands.h.
//
// Marks: Page > Mark, Unmark, Unmark All, Unmark By Number (frmNumber). What each command
// says for the state it finds is decided in pagecommands/core/mark_commands.h.
#pragma once

#include <QObject>
#include <memory>

#include "pagecommands/page_commands_host.h"

namespace quor {

class ChainCommands;
class DeleteCommand;
struct CommandMessage;
class ProtectCommands;
class ReminderCommands;

class PageCommands : public QObject {
  Q_OBJECT

 public:
  explicit PageCommands(PageCommandsHost& host);
  ~PageCommands() override;

  void Mark();
  void Unmark();
  void UnmarkAll();
  void UnmarkByNumber();

  // "No current Quorvane page." and its second line, as a warning.
  void WarnNoCurrentPage();

 private:
  // Connects the menu entry `name` to `handler` and enables it.
  void Connect(const char* name, void (PageCommands::*handler)());
  void Show(const CommandMessage& message);

  PageCommandsHost& host_;
  std::unique_ptr<ProtectCommands> protect_;
  std::unique_ptr<ReminderCommands> reminders_;
  // New, Attach, Next, Remove Next, Save As Quorvane Page; Delete.
  std::unique_ptr<ChainCommands> chain_;
  std::unique_ptr<DeleteCommand> delete_;
};

}  // namespace quor
