/*
 * Decides the reminder and information commands apart from the window. Two refusal checks look at
 * the page source and key. The date helpers do the reminder dialog's calendar steps and convert
 * the store's day numbers. InformationText builds the Page > Information lines. Everything is
 * plain functions over the values passed in, with no shared state.
 */
#include "pagecommands/core/reminder_commands.h"

#include <cmath>

namespace quor {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;
using std::chrono::year_month_day_last;

constexpr int kPageDatabase = 2;
constexpr int kDaysInWeek = 7;
constexpr int kMonthsInYear = 12;
// Day 0 of the store's date values.
constexpr year_month_day kDayZero{std::chrono::year{1899}, std::chrono::December,
                                  std::chrono::day{30}};

CommandMessage Warning(const char* text) { return {Notice::kWarning, text}; }

}  // namespace

// The source is checked first, so a page from another source with key 0 gets the source warning,
// not the no-page one; a negative key also counts as no page.
std::optional<CommandMessage> SetReminderRefusal(int page_source, int32_t key) {
  if (page_source != kPageDatabase) return Warning(kOnlyPagesHaveReminderSet);
  if (key <= 0) return Warning(kNoCurrentPage);
  return std::nullopt;
}

std::optional<CommandMessage> ClearReminderRefusal(int page_source, int32_t key) {
  if (page_source != kPageDatabase) return Warning(kOnlyPagesHaveReminders);
  if (key <= 0) return Warning(kNoCurrentPage);
  return std::nullopt;
}

year_month_day AddMonths(year_month_day date, int months) {
  // Month arithmetic keeps the day number, so 31 January 2024 plus one month gives 31 February,
  // which is not ok() and is clamped to 29 February.
  year_month_day moved = date + std::chrono::months{months};
  if (!moved.ok()) moved = year_month_day_last(moved.year(), moved.month() / std::chrono::last);
  return moved;
}

year_month_day AddWeek(year_month_day date) {
  return year_month_day(sys_days(date) + days{kDaysInWeek});
}

year_month_day AddYear(year_month_day date) { return AddMonths(date, kMonthsInYear); }

bool ReminderDue(year_month_day date, year_month_day today) { return date <= today; }

year_month_day DayOfValue(double value) {
  // The value is floored, not truncated: 1.75 gives 1899-12-31, and -0.5 floors to -1, giving
  // 1899-12-29.
  return year_month_day(sys_days(kDayZero) + days{static_cast<int>(std::floor(value))});
}

double ValueOfDay(year_month_day date) {
  return static_cast<double>((sys_days(date) - sys_days(kDayZero)).count());
}

const char* YesNo(bool flag) { return flag ? "Yes" : "No"; }

std::string InformationText(const PageInformation& info) {
  static constexpr const char* kSourceWords[] = {"File", "External", "Quorvane",
                                                 "Not a valid page"};
  // Any source outside 0 to 3 reads as the last word.
  const int source = info.page_source >= 0 && info.page_source <= 3 ? info.page_source : 3;
  std::string text = std::string("Source: ") + kSourceWords[source];
  if (info.page_source == kPageDatabase) {
    text += "\r\nPage number: ";
    // An unsaved page stops after its page-number line, with no dates or flags.
    if (info.key == 0) return text + "Not assigned yet";
    text += std::to_string(info.key);
    text += "\r\nCreated: " + info.created;
    text += "\r\nModified: " + info.modified;
    text += "\r\nReminder: " + info.reminder;
    text += std::string("\r\nProtected: ") + YesNo(info.is_protected);
    text += std::string("\r\nEncrypted: ") + YesNo(info.encrypted);
    return text;
  }
  return text + "\r\nURL: " + info.url;
}

}  // namespace quor
