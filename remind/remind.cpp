/*
 * Runs one reminder scan. Run::Go normalizes the directories, opens the log and hands over to
 * ReadDB. ReadDB opens the data file and index as a pair, retrying while the pair is busy, then
 * reads the file header and checks that the index opened. It then scans the records and writes the
 * HTML page before the reminder list. Each warning goes both to the log and to the warnings
 * stream. ReminderPage and ShortDateText build the page text and the date heading it uses.
 */
#include "remind/remind.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "mainwindow/core/atomic_file.h"
#include "mainwindow/core/list_pages.h"
#include "mainwindow/core/normalize_dir.h"
#include "mainwindow/core/quor_log.h"
#include "mainwindow/core/reminder_files.h"
#include "store/cp1252.h"
#include "store/file_set.h"

namespace quor::remind {
namespace {

class Run {
 public:
  // Only a reference is kept, so the setup must outlive the Run; RunRemind keeps it alive for the
  // whole call.
  explicit Run(const RemindSetup& setup) : setup_(setup) {}

  int Go() {
    const std::string data_dir = NormalizeDir(setup_.command_line);
    const std::string program_dir = NormalizeDir(setup_.program_dir);
    // This is checked before InitLog, so the run has no log path yet, and no reminder files are
    // written.
    if (data_dir.empty()) {
      Warn("No data directory on the command line\r\nRemind V" +
           VersionText(kVersionMajor, kVersionMinor));
      return kNoDataDirectory;
    }
    const std::string output_dir =
        setup_.output_dir.empty() ? data_dir : NormalizeDir(setup_.output_dir);
    log_.InitLog(LogSetup{output_dir + kLogFileName, kTitle,
                          VersionText(kVersionMajor, kVersionMinor), program_dir, data_dir,
                          /*blank_line_before_message=*/true});
    // now_text is optional: an in-process caller may leave it empty, and then the log's own clock
    // is used.
    if (setup_.now_text) log_.SetClock(setup_.now_text);
    log_.SetLogOn(true);
    const int status = ReadDB(output_dir, data_dir);
    // A run that could not open the notebook ends at once, without the closing lines.
    if (status != kDatabaseUnreadable && status != kIndexUnreadable) log_.CloseLog();
    return status;
  }

 private:
  void Warn(const std::string& text) {
    log_.WriteLog(text);
    if (setup_.warnings == nullptr) return;
    std::string shown;
    // The log keeps CR LF, while the stream gets each CR LF pair as one LF; a lone CR stays. For
    // example, "A\r\nB" is shown as "A\nB".
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      shown += text[i];
    }
    *setup_.warnings << kTitle << "\n" << shown << "\n";
    setup_.warnings->flush();
  }

  // Reads the notebook in data_dir and writes the reminder files into output_dir.
  int ReadDB(const std::string& output_dir, const std::string& data_dir) {
    const std::string quor_name = data_dir + "quor";
    const std::string data_path = quor_name + ".qdb";
    log_.WriteLog("Database filename: " + data_path);

    const std::string index_path = quor_name + ".ix0";
    std::vector<int> fds;
    std::string failed;
    int rc = kFileSetBusy;
    // Up to busy_attempts tries, sleeping busy_wait only between them. With busy_attempts of 0 the
    // loop never runs, and rc stays kFileSetBusy.
    for (int attempt = 0; attempt < setup_.busy_attempts && rc == kFileSetBusy; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(setup_.busy_wait);
      rc = OpenFileSetConsistently(data_dir, {"quor.qdb", "quor.ix0"}, &fds, &failed);
    }
    if (rc == kFileSetBusy) {
      Warn(kBeingChangedMessage);
      return kNotebookBeingChanged;
    }
    int index_err = 0;
    // If only the index failed, the data file is opened alone and fds[1] is set to -1. A bad data
    // file header is then still reported in preference to the index error kept in index_err.
    if (rc != 0 && failed == index_path) {
      // The index is looked at only after the data file's first line, as before.
      index_err = rc;
      const int data_fd = ::open(data_path.c_str(), O_RDONLY | O_CLOEXEC);
      if (data_fd >= 0) {
        fds = {data_fd, -1};
        rc = 0;
      } else {
        rc = errno;
      }
    }
    if (rc != 0) {
      Warn("Error reading Quorvane database\r\n" + data_path + "\r\n" + std::strerror(rc));
      return kDatabaseUnreadable;
    }
    const int data_fd = fds[0];
    const int index_fd = fds[1];
    LineReader lines(data_fd);
    std::string reason;
    if (!ReadFileHeader(lines, &reason)) {
      // A failed read explains the failure better than the header parser's reason, so its errno
      // text wins.
      if (lines.Error() != 0) reason = std::strerror(lines.Error());
      ::close(data_fd);
      if (index_fd >= 0) ::close(index_fd);
      Warn("Error reading Quorvane database\r\n" + data_path + "\r\n" + reason);
      return kDatabaseUnreadable;
    }
    if (index_fd < 0) {
      ::close(data_fd);
      Warn("Error reading Quorvane index\r\n" + index_path + "\r\n" + std::strerror(index_err));
      return kIndexUnreadable;
    }
    ::close(index_fd);

    // The same reader goes on from the line after the file header, so the header is not read
    // twice.
    ScanResult scan = ScanRecords(lines, setup_.today);
    ::close(data_fd);
    for (const std::string& note : scan.notes) log_.WriteLog(note);

    int status = kOk;
    // A refused header or a cut file still lets both reminder files be written with the pages
    // found before the problem.
    if (scan.end == ScanEnd::kBadHeader) {
      Warn(scan.message);
      status = kBadRecordHeader;
    } else if (scan.end == ScanEnd::kTruncated) {
      Warn(scan.message);
      status = kTruncatedDataFile;
    }

    std::vector<int32_t> keys;
    keys.reserve(scan.due.size());
    for (const DuePage& page : scan.due) keys.push_back(page.key);
    // The page first: when "reminder.kzd" appears, the window may go on at once. A page that
    // cannot be written does not keep the window from its list (it writes its own page).
    try {
      // Each write is caught on its own, so a page that fails to be replaced still lets the
      // reminder list be written. Either failure gives kCannotWriteReminders.
      WriteFileAtomic(output_dir + kPageFileName, ReminderPage(setup_.today_text, scan.due));
    } catch (const AtomicFileError& e) {
      Warn(e.what());
      status = kCannotWriteReminders;
    }
    try {
      WriteReminders(output_dir, setup_.today, keys);
    } catch (const AtomicFileError& e) {
      Warn(e.what());
      status = kCannotWriteReminders;
    }
    log_.WriteLog("Reminders: " + std::to_string(scan.due.size()));
    return status;
  }

  const RemindSetup& setup_;
  QuorLog log_;
};

}  // namespace

int RunRemind(const RemindSetup& setup) { return Run(setup).Go(); }

std::string ReminderPage(const std::string& today_text, const std::vector<DuePage>& due) {
  std::string page = "<HTML><HEAD><TITLE>Reminders</TITLE></HEAD><BODY><P>\r\n";
  page += "<H2>Reminders for " + CleanLine(today_text) + "</H2>\r\n";
  page += "\r\n";
  // Entries are numbered from 1 in the order of due, each followed by a blank line, all with CR LF
  // ends.
  int n = 0;
  for (const DuePage& p : due) {
    page += std::to_string(++n);
    page += ". ";
    page += p.title.empty() ? "Quorvane page " + std::to_string(p.key) : Cp1252TitleToHtml(p.title);
    page += "<BR>\r\n\r\n";
  }
  page += "</P></BODY></HTML>\r\n";
  return page;
}

std::string ShortDateText(std::chrono::year_month_day date) {
  std::tm parts{};
  parts.tm_year = static_cast<int>(date.year()) - 1900;
  parts.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  parts.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  // c_encoding counts from Sunday as 0, as tm_wday does; strftime may read it for "%x" in some
  // locales.
  parts.tm_wday = std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding();
  char text[64];
  // strftime returns 0 if the text does not fit in 64 bytes, which gives an empty string.
  const std::size_t n = std::strftime(text, sizeof text, "%x", &parts);
  return std::string(text, n);
}

}  // namespace quor::remind
