// The rules of Page > Set Reminder Date, Clear Reminder Date and Information: refusals, the
// calendar arithmetic of the reminder dialog, whether a date is due, and the information lines.
#ifndef QUOR_PAGECOMMANDS_CORE_REMINDER_COMMANDS_H_
#define QUOR_PAGECOMMANDS_CORE_REMINDER_COMMANDS_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "pagecommands/core/command_message.h"

namespace quor {

inline constexpr char kOnlyPagesHaveReminderSet[] =
    "You can only set a reminder for a Quorvane page.";
inline constexpr char kOnlyPagesHaveReminders[] = "Only Quorvane pages have reminders.";
// Set Reminder Date says it without a full stop, Clear Reminder Date with one.
inline constexpr char kNoReminderSet[] = "No reminder date for this page";
inline constexpr char kNoReminderCleared[] = "No reminder date for this page.";
inline constexpr char kReminderDateIs[] = "Reminder date is ";
// The reminder dialog's hand-over: "None", a date as "yyyy-MM-dd", or empty after a cancel.
inline constexpr char kNoneText[] = "None";

std::optional<CommandMessage> SetReminderRefusal(int page_source, int32_t key);
std::optional<CommandMessage> ClearReminderRefusal(int page_source, int32_t key);

// The reminder dialog's buttons: a day that the target month lacks becomes its last day
// (31 January plus one month is 28 or 29 February).
std::chrono::year_month_day AddMonths(std::chrono::year_month_day date, int months);
std::chrono::year_month_day AddWeek(std::chrono::year_month_day date);
std::chrono::year_month_day AddYear(std::chrono::year_month_day date);

// A reminder date is due (the page belongs in the reminders list) on its day and after.
bool ReminderDue(std::chrono::year_month_day date, std::chrono::year_month_day today);

// Date values of the page store (day numbers from 30 December 1899) to calendar days and back;
// the time of day is dropped.
std::chrono::year_month_day DayOfValue(double value);
double ValueOfDay(std::chrono::year_month_day date);

// What Page > Information tells; texts in UTF-8, dates already written in the user's format.
struct PageInformation {
  int page_source = 2;
  int32_t key = 0;
  std::string created;
  std::string modified;  // date and time
  std::string reminder;  // the date, or "None"
  bool is_protected = false;
  bool encrypted = false;
  std::string url;  // the link caption of the location shown, for other pages
};

// "Yes" or "No".
const char* YesNo(bool flag);
// The lines joined with CR LF, no line end after the last.
std::string InformationText(const PageInformation& info);

}  // namespace quor

#endif  // QUOR_PAGECOMMANDS_CORE_REMINDER_COMMANDS_H_
