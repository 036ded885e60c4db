// Backups of a notebook: whole copies of its files in DataDir + "backups/", one folder each.
//
// A backup folder is named after the local time it was made and why:
//
//   backups/2026-12-13_09-41-07.daily      the first start of the window on a day
//   backups/2026-12-13_09-41-07.compact    just before a compaction
//   backups/2026-12-13_09-41-07.manual     quortool backup
//
// (a second backup of the same kind within one second gets "-2", "-3"... after the seconds).
// The names sort by time. A backup is written into NAME + ".tmp", every file and the folder
// flushed to disk, and only then renamed to NAME: a folder without ".tmp" is always complete,
// and an unfinished one is removed by the next backup. The newest 7 daily and 3 compaction
// backups are kept; manual ones stay until the user removes them.
//
// A backup folder is a notebook of its own: quortool check passes on it and quorview opens it.
#pragma once

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

// The folder of the backups, inside the data directory.
inline constexpr std::string_view kBackupFolder = "backups";
// What an unfinished backup's folder name ends with.
inline constexpr std::string_view kUnfinishedBackupSuffix = ".tmp";

inline constexpr int kKeepDailyBackups = 7;
inline constexpr int kKeepCompactionBackups = 3;

enum class BackupKind { kDaily, kCompaction, kManual };

// A backup folder's name, taken apart.
struct BackupName {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int sequence = 1;  // 2, 3... for a later backup of the same kind in the same second
  BackupKind kind = BackupKind::kDaily;
  bool operator==(const BackupName&) const = default;
};

// The name of a backup made at local time `now`.
BackupName BackupNameAt(std::time_t now, BackupKind kind);
std::string FormatBackupName(const BackupName& name);
// std::nullopt for anything that is not a finished backup's folder name.
std::optional<BackupName> ParseBackupName(std::string_view text);

// Of the folder names in backups/, those to remove so that only the newest `keep_daily` daily
// and `keep_compaction` compaction backups stay. Manual backups, unfinished ones and anything
// else are never named.
std::vector<std::string> BackupsToRemove(const std::vector<std::string>& names,
                                         int keep_daily = kKeepDailyBackups,
                                         int keep_compaction = kKeepCompactionBackups);

// Whether a daily backup is still to be made on the local date of `now`: none of `names` is a
// daily backup of that date.
bool DailyBackupDue(const std::vector<std::string>& names, std::time_t now);

// The files a backup copies, in this order; the first two must exist, the others are copied
// when they do (a new notebook has no quor.ini yet). Together they are the notebook: its pages,
// their index, the word index, its settings and its last reminder scan. Everything else in the
// data directory is made again by the programs.
inline constexpr std::string_view kBackupFiles[] = {"quor.qdb", "quor.ix0",  "quor.ixA",
                                                    "quor.ixB", "quor.ixC",  "quor.ini",
                                                    "reminder.kzd"};
inline constexpr size_t kRequiredBackupFiles = 2;

// Why no backup was made: the file or folder and the system's reason ("/n/backups/: Not a
// directory").
class BackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BackupResult {
  std::string folder;                // the new backup, ending in "/"; empty when none was made
  std::vector<std::string> removed;   // unfinished backups, and old ones the keeping rule drops
  std::vector<std::string> problems;  // what could not be removed, and why
};

// Makes a backup of the notebook in `dir` (a directory value, "" or ending in "/"). The caller
// makes sure that nothing writes the notebook meanwhile (it holds the notebook's lock). Removes
// unfinished backups first and applies the keeping rule after. Throws BackupError when no
// complete backup could be made; nothing of it is left then.
BackupResult MakeBackup(const std::string& dir, BackupKind kind, std::time_t now);

// The daily backup at a start of the window: made when none was made on this date yet
// (result.folder empty otherwise). Throws as MakeBackup does.
BackupResult MakeDailyBackupIfDue(const std::string& dir, std::time_t now);

// Whether `dir` is itself a backup (a finished backup's folder inside a "backups" folder): a
// backup opened to look at makes no backups of its own.
bool IsBackupFolder(const std::string& dir);

// Makes a backup of the notebook in `dir` with its lock taken (quortool). Throws
// std::runtime_error as the other tools do ("is open in another program"), or BackupError.
BackupResult BackupNotebookLocked(const std::string& dir, BackupKind kind, std::time_t now);

}  // namespace quor
