// ReminderNotice: tells the user of due reminders without being asked. After a start-up that
// finds due pages, a status bar label says how many ("3 pages due") and opens the reminders page
// when clicked; when that start ran the day's reminder scan, a desktop notification says the
// same, and clicking it brings the window forward with the reminders page. On the shown
// reminders page each title gets its reminder date beside it.
//
// The notification goes to the desktop's notification service on the session bus. Without a
// session bus or without the service nothing is shown and nothing is reported: the call is
// never waited for, and no bus is started to find one. The reminders page file keeps its fixed
// bytes; the dates are added to the view only, as style rules laid over the loaded page.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mainwindow/core/reminder_notice.h"

class QLabel;
class QMainWindow;

namespace quor {

class Browser;

class ReminderNotice : public QObject {
  Q_OBJECT

 public:
  // The label joins `window`'s status bar. page_path gives the reminders page file;
  // show_reminders shows it as View > Reminders does.
  ReminderNotice(QMainWindow* window, Browser* view, std::function<std::string()> page_path,
                 std::function<void()> show_reminders);
  ~ReminderNotice() override;

  // The end of a start-up with `count` due pages; `scanned`: the day's scan ran in it. The
  // notification goes out once the window's events run again.
  void StartUpDone(int count, bool scanned);

  // While the reminders page is written: the dates are collected afresh, one per listed page
  // (a store date value), and the label is kept to the count listed.
  void PageStarted();
  void NoteDate(int32_t page, double reminder);
  void PageWritten(int count);

  // Sends the notification for `count` due pages at once; false when there is no session bus
  // to send it to. Never waits for the notification service.
  bool Notify(int count);

  QLabel* Label() const { return label_; }

 signals:
  // The answer to a notification sent: the service's id for it, or 0 when no service took it
  // (for tests).
  void NotifyAnswered(uint id);

 private slots:
  void OnActionInvoked(uint id, const QString& action_key);
  void OnNotificationClosed(uint id, uint reason);

 private:
  void ShowCount(int count);
  // Brings the window forward and shows the reminders page once the view is free for it.
  void ShowReminders(bool raise);
  void OnDocumentComplete(const QString& url);

  QMainWindow* window_;
  Browser* view_;
  std::function<std::string()> page_path_;
  std::function<void()> show_reminders_;
  QLabel* label_ = nullptr;
  std::vector<ReminderDateEntry> dates_;
  QString bus_name_;  // the connection's name once connected
  uint notification_id_ = 0;
};

}  // namespace quor
