// The diagnostic log: "quor.log" of the window, "quor2.log" of the reminder scanner.
//
// Layout (CR LF lines), created anew at the first message of a run:
//   <title> Version <version text>          e.g. "Quorvane 3 Version 3.08"
//   Program location: <program directory>
//   Data location: <data directory>
//   Opened at <date and time>
//   [empty line]                            scanner's log only, before every message
//   <n>. <message text>                     n = 1, 2, 3 ...; the text may hold CR LF itself
//   ...
//   [empty line]
//   Closed at <date and time>               written by CloseLog
//
// Nothing is written while the switch is off. A log that cannot be created or written is passed
// over silently: the log never stops the program. Each message is flushed at once, so a crash
// keeps what was logged before it.
#ifndef QUOR_MAINWINDOW_CORE_QUOR_LOG_H_
#define QUOR_MAINWINDOW_CORE_QUOR_LOG_H_

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace quor {

// "3.08" for version 3.8: the major version, ".", the minor version with at least two digits.
std::string VersionText(int major, int minor);

// The date and time in the user's locale (date and time forms of LC_TIME), e.g.
// "12/13/26 01:19:34" in the C locale.
std::string GeneralDateText(std::time_t when);

struct LogSetup {
  std::string path;          // DataDir + "quor.log" (the scanner: DataDir + "quor2.log")
  std::string title;         // "Quorvane 3" (the scanner: "Quorvane Reminders")
  std::string version_text;  // VersionText(3, 8)
  std::string program_dir;
  std::string data_dir;
  bool blank_line_before_message = false;  // true for the scanner's log
};

class QuorLog {
 public:
  QuorLog();
  ~QuorLog();  // closes the file without the closing lines (CloseLog writes them)
  QuorLog(const QuorLog&) = delete;
  QuorLog& operator=(const QuorLog&) = delete;

  // `InitLog`: the log closed, its setup taken, the counter 0, the switch off.
  void InitLog(LogSetup setup);
  void SetLogOn(bool on) { log_on_ = on; }
  bool LogOn() const { return log_on_; }

  // `WriteLog`: when the switch is on, opens the log at the first message (`OpenLog`, replacing
  // an earlier file) and appends the next numbered line.
  void WriteLog(std::string_view text);
  // `CloseLog`: when the log is open, writes an empty line and "Closed at " and the time, and
  // closes it. Nothing happens when it is not open.
  void CloseLog();

  bool IsOpen() const { return file_ != nullptr; }
  int LogCount() const { return count_; }

  // Replaces the clock of the "Opened at" and "Closed at" lines (tests).
  void SetClock(std::function<std::string()> now) { now_ = std::move(now); }

 private:
  void OpenLog();
  void Put(std::string_view line);

  LogSetup setup_;
  std::FILE* file_ = nullptr;
  bool log_on_ = false;
  bool open_failed_ = false;
  int count_ = 0;
  std::function<std::string()> now_;
};

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_QUOR_LOG_H_
