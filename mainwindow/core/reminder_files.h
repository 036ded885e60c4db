// "reminder.kzd": the list of due reminders, written by the reminder scanner and read back and
// rewritten by the window. Delimited items (see delimited.h), one per CR LF line:
//
//   230                 the file's mark
//   #2026-12-13#        the day of the scan
//   12                  then one record number per due page, in data-file order
//   40
//
// A file without due pages has only the first two lines.
#ifndef QUOR_MAINWINDOW_CORE_REMINDER_FILES_H_
#define QUOR_MAINWINDOW_CORE_REMINDER_FILES_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace quor {

inline constexpr int32_t kReminderMagic = 230;
inline constexpr char kReminderFileName[] = "reminder.kzd";
// The date given for a missing or unreadable file: earlier than any day the program runs on, so
// a new scan always follows.
inline constexpr std::chrono::year_month_day kNoReminderScan{
    std::chrono::year{2004}, std::chrono::month{1}, std::chrono::day{1}};

// Today's date in local time.
std::chrono::year_month_day LocalToday();

struct ReminderRead {
  // The date of the scan, or kNoReminderScan when the file is missing or cannot be read.
  std::chrono::year_month_day date = kNoReminderScan;
  // The due pages in file order: read only when the file's date is `today` or later; after a
  // damaged item, the pages read before it. The caller adds each with `ReminderList.Add`.
  std::vector<int32_t> pages;
  // Empty, or the text to show with ShowWarning: "Error reading reminders" CR LF the reason
  // ("Bad magic number", or the failure's own text such as "Input past end of file").
  std::string warning;
};

// `ReadReminders`: reads data_dir + "reminder.kzd". A missing file gives kNoReminderScan and no
// warning. Never throws.
ReminderRead ReadReminders(const std::string& data_dir, std::chrono::year_month_day today);

// The bytes of a "reminder.kzd" with this date and these pages.
std::string ReminderFileText(std::chrono::year_month_day date, const std::vector<int32_t>& pages);

// `WriteReminders`: replaces data_dir + "reminder.kzd" through a temporary file and a rename.
// Throws AtomicFileError (std::runtime_error) naming the file and the reason on failure.
void WriteReminders(const std::string& data_dir, std::chrono::year_month_day date,
                    const std::vector<int32_t>& pages);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_REMINDER_FILES_H_
