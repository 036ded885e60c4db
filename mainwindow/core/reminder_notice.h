// What the window tells about due reminders besides the reminders page itself: the count of due
// pages, said in the status bar and in a desktop notification after the day's scan, and each
// page's reminder date, shown beside its title on the reminders page. The page file
// "reminder.htm" keeps its fixed bytes; the dates are laid over it as style rules of the view.
#ifndef QUOR_MAINWINDOW_CORE_REMINDER_NOTICE_H_
#define QUOR_MAINWINDOW_CORE_REMINDER_NOTICE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

// "1 page due", "3 pages due"; empty for no page (nothing is said then).
std::string DuePagesText(int32_t count);

// One page of the reminders page and its reminder date, written in the user's date format
// (UTF-8).
struct ReminderDateEntry {
  int32_t page = 0;
  std::string date_text;
};

// A style rule for the shown reminders page: selector and declarations.
struct ReminderDateRule {
  std::string selector;
  std::string declaration;
  bool operator==(const ReminderDateRule&) const = default;
};

// The text shown beside a title: "(due " date ")".
std::string ReminderDateCaption(std::string_view date_text);

// One rule per entry with a date: after the entry's link ("quor:" and its number, as the page
// lists it) the caption, out of the link's underline. Quotes, backslashes and line ends of the
// date text cannot leave the caption's string.
std::vector<ReminderDateRule> ReminderDateRules(const std::vector<ReminderDateEntry>& entries);

// The session bus to speak to: `env_address` (DBUS_SESSION_BUS_ADDRESS) when set, else the
// user's bus socket "bus" in `runtime_dir` (XDG_RUNTIME_DIR) when `runtime_bus_exists`. Empty
// when there is none: then nothing is said, and nothing is started to find a bus.
std::string SessionBusAddress(std::string_view env_address, std::string_view runtime_dir,
                              bool runtime_bus_exists);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_REMINDER_NOTICE_H_
