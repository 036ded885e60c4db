// ReminderCommands: Page > Set Reminder Date (frmDate), Clear Reminder Date and Information.
// Built by PageCommands; connects its own menu entries. The reminders list is changed at once,
// so View > Reminders shows a date just set or cleared. Refusals, date arithmetic and the
// information lines are in pagecommands/core/reminder_commands.h.
#pragma once

#include <QObject>
#include <QString>

#include "pagecommands/page_commands_host.h"

namespace quor {

class ReminderCommands : public QObject {
  Q_OBJECT

 public:
  explicit ReminderCommands(PageCommandsHost& host, QObject* parent = nullptr);

  void SetReminderDate();
  void ClearReminderDate();
  void Information();

  // ReminderText(): the current record's reminder in the user's date format, or "None".
  QString ReminderText() const;

 private:
  PageCommandsHost& host_;
};

}  // namespace quor
