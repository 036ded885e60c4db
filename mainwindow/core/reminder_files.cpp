/*
 * Reads and writes the due-reminder list in the data directory. ReadReminders checks the mark,
 * reads the scan date, and reads the page numbers only when that date is today or later; it turns
 * every read failure into a warning. Writing builds the text with DelimitedWriter and replaces the
 * file atomically.
 */
#include "mainwindow/core/reminder_files.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "mainwindow/core/atomic_file.h"
#include "mainwindow/core/delimited.h"

namespace quor {

std::chrono::year_month_day LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
  return std::chrono::year_month_day{std::chrono::year{parts.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(parts.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(parts.tm_mday)}};
}

ReminderRead ReadReminders(const std::string& data_dir, std::chrono::year_month_day today) {
  ReminderRead result;
  const std::string path = data_dir + kReminderFileName;
  {
    // A file that cannot be opened (normally: there is none yet) is no error.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return result;
  }
  try {
    DelimitedReader reader = DelimitedReader::FromFile(path);
    bool magic_ok = false;
    try {
      // Any failure on the first item, such as an empty file or a quoted "230", is reported as a
      // bad mark rather than with the reader's text.
      magic_ok = reader.ReadNumber() == kReminderMagic;
    } catch (const DelimitedError&) {
    }
    if (!magic_ok) {
      result.warning = "Error reading reminders\r\nBad magic number";
      return result;
    }
    const std::chrono::year_month_day date = reader.ReadDate();
    // A list from an earlier day is stale: its pages are not read, so damage after the date goes
    // unnoticed.
    if (date >= today) {
      while (!reader.AtEnd()) result.pages.push_back(reader.ReadNumber());
    }
    result.date = date;
  } catch (const DelimitedError& e) {
    // An error resets the date so a new scan follows, but pages read before the damaged item stay
    // in the result.
    result.date = kNoReminderScan;
    result.warning = std::string("Error reading reminders\r\n") + e.what();
  }
  return result;
}

std::string ReminderFileText(std::chrono::year_month_day date, const std::vector<int32_t>& pages) {
  DelimitedWriter writer;
  writer.Number(kReminderMagic).EndRecord();
  writer.Date(date).EndRecord();
  for (int32_t page : pages) writer.Number(page).EndRecord();
  return writer.Contents();
}

void WriteReminders(const std::string& data_dir, std::chrono::year_month_day date,
                    const std::vector<int32_t>& pages) {
  WriteFileAtomic(data_dir + kReminderFileName, ReminderFileText(date, pages));
}

}  // namespace quor
