// The reminder scanner `remind`: reads the notebook's data file once, front to back, and writes
// the pages whose reminder date has come into "reminder.kzd" (read back by the window) and
// "reminder.htm" (a plain list for people), both in the data directory. It never changes the
// notebook, takes no lock and does not read the record index (it only checks that it opens).
// The data file and the index are opened as one consistent pair: while another program replaces
// them (a marker of the replacement exists, or a file was renamed meanwhile), the scan waits and
// tries again, and in the end gives up without listing anything.
//
// Command line: the data directory (blanks and double quotes around it, and a missing final "/",
// are put right). Warnings go to standard error under the heading "Quorvane Reminders", and every
// warning and the course of the run go to the log "quor2.log" in the data directory.
//
// `remind --output FOLDER DATA_DIRECTORY` writes both reminder files and the log into FOLDER
// instead, for a notebook the user may not write (the window keeps its own files for it
// elsewhere); the data directory is then only read.
//
// Both reminder files are written under temporary names and renamed when complete, "reminder.htm"
// first: once "reminder.kzd" exists the window may read it, and it is never half written.
#ifndef QUOR_REMIND_REMIND_H_
#define QUOR_REMIND_REMIND_H_

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "remind/scan.h"

namespace quor::remind {

// Exit status of `remind`, so that the window can tell at once what went wrong. The same text
// that goes to standard error is in the log.
enum ExitStatus : int {
  kOk = 0,                    // both reminder files written
  kNoDataDirectory = 1,       // no data directory on the command line; nothing written, no log
  kDatabaseUnreadable = 2,    // data file missing, unreadable or not a notebook; no reminder files
  kIndexUnreadable = 3,       // record index cannot be opened; no reminder files
  kBadRecordHeader = 4,       // a record header was refused: the scan stopped there, and both
                              // files were written with the pages found before it
  kTruncatedDataFile = 5,     // the data file ends inside a record copy: likewise written
  kCannotWriteReminders = 6,  // a reminder file could not be written (the other one still is)
  kNotebookBeingChanged = 7,  // another program was replacing the data file and its index (or
                              // such a change was cut short) for the whole wait; no reminder
                              // files: the next start scans again
};

// The warning of kNotebookBeingChanged.
inline constexpr char kBeingChangedMessage[] =
    "The notebook is being changed by another program; the reminders were not read.\r\n"
    "They are read again at the next start.";

inline constexpr char kTitle[] = "Quorvane Reminders";
inline constexpr int kVersionMajor = QUOR_VERSION_MAJOR;
inline constexpr int kVersionMinor = QUOR_VERSION_MINOR;
inline constexpr char kLogFileName[] = "quor2.log";
inline constexpr char kPageFileName[] = "reminder.htm";

struct RemindSetup {
  std::string command_line;  // the data directory as given
  std::string output_dir;    // where the reminder files and the log go; empty: the data directory
  std::string program_dir;   // directory of the program file
  std::chrono::year_month_day today;
  std::string today_text;                 // today in the short date form, for "reminder.htm"
  std::function<std::string()> now_text;  // date and time for the log's opening and closing lines
  std::ostream* warnings = nullptr;       // standard error
  // While the data file and its index are being replaced, the scan tries again this often, this
  // far apart, before it gives up with kNotebookBeingChanged (the window waits 10 seconds).
  int busy_attempts = 10;
  std::chrono::milliseconds busy_wait{500};
};

// The whole run. Returns an ExitStatus.
int RunRemind(const RemindSetup& setup);

// The text of "reminder.htm" for these due pages. Titles are escaped so that markup in a title
// shows as text, and their references of characters Windows-1252 lacks are kept so that the
// browser shows the characters (Cp1252TitleToHtml); an empty title is shown as
// "Quorvane page " and the record number.
std::string ReminderPage(const std::string& today_text, const std::vector<DuePage>& due);

// A date in the short date form of the user's locale ("%x": "12/13/26" in the C locale).
std::string ShortDateText(std::chrono::year_month_day date);

}  // namespace quor::remind

#endif  // QUOR_REMIND_REMIND_H_
