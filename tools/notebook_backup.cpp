/*
 * Makes, names and prunes notebook backups. Each backup is a folder in the notebook's backup
 * folder, named by local time, a sequence number from the second onward and a kind suffix.
 * ParseBackupName accepts only names FormatBackupName would write, and BackupsToRemove,
 * DailyBackupDue and IsBackupFolder read folder names only through it. MakeBackup copies the
 * notebook's files into a folder with the unfinished suffix, flushes them, renames it to its final
 * name and then removes old daily and compaction backups. BackupNotebookLocked keeps a QuorDB open
 * through OpenNotebookLocked while the backup is made.
 */
#include "tools/notebook_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <tuple>

#include "store/quordb.h"
#include "tools/notebook_compact.h"
#include "tools/quortool.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDailySuffix = "daily";
constexpr std::string_view kCompactionSuffix = "compact";
constexpr std::string_view kManualSuffix = "manual";
// The copy buffer: 1 MiB read and written per step.
constexpr size_t kCopyBlock = 1 << 20;

std::string_view SuffixOf(BackupKind kind) {
  switch (kind) {
    case BackupKind::kDaily:
      return kDailySuffix;
    case BackupKind::kCompaction:
      return kCompactionSuffix;
    case BackupKind::kManual:
      break;
  }
  // kManual, and any value outside the enum, gets the manual suffix.
  return kManualSuffix;
}

// `digits` decimal digits at text[at...]; -1 when they are not.
int Digits(std::string_view text, size_t at, size_t digits) {
  // Digits("x12", 1, 2) gives 12; Digits("1a", 0, 2) gives -1, and so does a range running past
  // the end.
  if (at + digits > text.size()) return -1;
  int n = 0;
  for (size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

// Compares by time, then by sequence; the kind is left out because each list sorted with it holds
// a single kind.
auto Order(const BackupName& n) {
  return std::tie(n.year, n.month, n.day, n.hour, n.minute, n.second, n.sequence);
}

std::string ErrnoText(int err) { return std::strerror(err); }

// 0 or an errno value.
int Sync(int fd) {
  // An interrupted fsync is retried; any other error is returned as it stands.
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int SyncFolder(const std::string& path) {
  // Syncing the directory itself makes its entries, names created or renamed, durable.
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = Sync(fd);
  ::close(fd);
  return err;
}

[[noreturn]] void Fail(const std::string& path, int err) {
  throw BackupError(path + ": " + ErrnoText(err));
}

// Copies `from` to the new file `to` with the same permissions, flushed to disk. False when
// `from` does not exist; throws for anything else.
bool CopyFlushed(const std::string& from, const std::string& to) {
  // Only a missing source gives false; every other failure throws BackupError with the path and
  // the errno text.
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    if (errno == ENOENT) return false;
    Fail(from, errno);
  }
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISREG(st.st_mode) ? errno : EISDIR;
    ::close(in);
    Fail(from, err);
  }
  // O_EXCL makes the copy fail if the target already exists. The copy keeps the source's
  // permission bits plus owner read and write.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (st.st_mode & 0777) | 0600);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    Fail(to, err);
  }
  std::string block(kCopyBlock, '\0');
  int err = 0;
  // The path an error is reported against: the target for write, sync and close errors, the source
  // for read errors.
  std::string failed = to;
  for (;;) {
    ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      failed = from;
      break;
    }
    if (n == 0) break;
    std::string_view rest(block.data(), static_cast<size_t>(n));
    while (!rest.empty() && err == 0) {
      ssize_t w = ::write(out, rest.data(), rest.size());
      if (w < 0 && errno == EINTR) continue;
      // A write of zero bytes counts as EIO so that the loop cannot spin.
      if (w <= 0) {
        err = w < 0 ? errno : EIO;
        break;
      }
      rest.remove_prefix(static_cast<size_t>(w));
    }
    if (err != 0) break;
  }
  // The copy is synced before it is closed, and the first error wins; the source is closed either
  // way.
  if (err == 0) err = Sync(out);
  if (::close(out) != 0 && err == 0) err = errno;
  ::close(in);
  if (err != 0) Fail(failed, err);
  return true;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing or unreadable folder gives an empty list: the error_code form of directory_iterator
  // yields the end iterator on error.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Removes what earlier backups cut short left behind.
void RemoveUnfinished(const std::string& folder, BackupResult* result) {
  for (const std::string& name : FolderNames(folder)) {
    if (!EndsWith(name, kUnfinishedBackupSuffix)) continue;
    std::error_code ec;
    fs::remove_all(folder + name, ec);
    if (ec) {
      result->problems.push_back("cannot remove the unfinished backup " + folder + name + ": " +
                                 ec.message());
    } else {
      result->removed.push_back(folder + name);
    }
  }
}

}  // namespace

BackupName BackupNameAt(std::time_t now, BackupKind kind) {
  std::tm local{};
  ::localtime_r(&now, &local);
  BackupName name;
  // std::tm counts years from 1900 and months from 0.
  name.year = local.tm_year + 1900;
  name.month = local.tm_mon + 1;
  name.day = local.tm_mday;
  name.hour = local.tm_hour;
  name.minute = local.tm_min;
  name.second = local.tm_sec;
  name.kind = kind;
  return name;
}

std::string FormatBackupName(const BackupName& n) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d-%02d-%02d", n.year, n.month, n.day,
                n.hour, n.minute, n.second);
  std::string out = text;
  // A sequence of 1 or less adds nothing; a second backup in the same second is named like
  // "yyyy-mm-dd_hh-mm-ss-2.daily".
  if (n.sequence > 1) out += "-" + std::to_string(n.sequence);
  out += ".";
  out += SuffixOf(n.kind);
  return out;
}

std::optional<BackupName> ParseBackupName(std::string_view text) {
  // "yyyy-mm-dd_hh-mm-ss", 19 characters.
  constexpr std::string_view kShape = "0000-00-00_00-00-00";
  // The 19 characters of the time, plus at least a "." and one more character.
  if (text.size() < kShape.size() + 2) return std::nullopt;
  for (size_t i = 0; i < kShape.size(); ++i) {
    // Separators must match the shape exactly; digit positions are checked by Digits below.
    if (kShape[i] != '0' && text[i] != kShape[i]) return std::nullopt;
  }
  BackupName n;
  n.year = Digits(text, 0, 4);
  n.month = Digits(text, 5, 2);
  n.day = Digits(text, 8, 2);
  n.hour = Digits(text, 11, 2);
  n.minute = Digits(text, 14, 2);
  n.second = Digits(text, 17, 2);
  // Seconds may reach 60, which localtime_r gives for a leap second.
  if (n.year < 0 || n.month < 1 || n.month > 12 || n.day < 1 || n.day > 31 || n.hour < 0 ||
      n.hour > 23 || n.minute < 0 || n.minute > 59 || n.second < 0 || n.second > 60) {
    return std::nullopt;
  }
  std::string_view rest = text.substr(kShape.size());
  // The size check leaves rest at least two characters long. A sequence is "-", then 1 to 5 digits
  // without a leading zero, worth at least 2; "-2." has its dot at 2.
  if (rest.front() == '-') {
    size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot < 2 || dot > 6) return std::nullopt;
    n.sequence = Digits(rest, 1, dot - 1);
    if (n.sequence < 2 || rest[1] == '0') return std::nullopt;
    rest.remove_prefix(dot);
  }
  if (rest.front() != '.') return std::nullopt;
  rest.remove_prefix(1);
  if (rest == kDailySuffix) {
    n.kind = BackupKind::kDaily;
  } else if (rest == kCompactionSuffix) {
    n.kind = BackupKind::kCompaction;
  } else if (rest == kManualSuffix) {
    n.kind = BackupKind::kManual;
  } else {
    return std::nullopt;
  }
  // Only the name this program would give: no other spellings of the same backup.
  if (FormatBackupName(n) != text) return std::nullopt;
  return n;
}

std::vector<std::string> BackupsToRemove(const std::vector<std::string>& names, int keep_daily,
                                         int keep_compaction) {
  std::vector<std::pair<BackupName, std::string>> daily, compaction;
  for (const std::string& name : names) {
    std::optional<BackupName> n = ParseBackupName(name);
    if (!n) continue;
    if (n->kind == BackupKind::kDaily) daily.emplace_back(*n, name);
    if (n->kind == BackupKind::kCompaction) compaction.emplace_back(*n, name);
  }
  std::vector<std::string> remove;
  // A keep of zero or less removes every backup of that kind; manual backups and names that do not
  // parse are never listed.
  for (auto [list, keep] : {std::pair{&daily, keep_daily}, std::pair{&compaction, keep_compaction}}) {
    // Newest first; everything after the first `keep` goes.
    std::sort(list->begin(), list->end(),
              [](const auto& a, const auto& b) { return Order(a.first) > Order(b.first); });
    for (size_t i = static_cast<size_t>(std::max(keep, 0)); i < list->size(); ++i) {
      remove.push_back((*list)[i].second);
    }
  }
  // The names come back sorted as text, not by age.
  std::sort(remove.begin(), remove.end());
  return remove;
}

bool DailyBackupDue(const std::vector<std::string>& names, std::time_t now) {
  // Due unless a daily backup dated today in local time exists; backups of other kinds do not
  // count.
  const BackupName today = BackupNameAt(now, BackupKind::kDaily);
  for (const std::string& name : names) {
    std::optional<BackupName> n = ParseBackupName(name);
    if (n && n->kind == BackupKind::kDaily && n->year == today.year && n->month == today.month &&
        n->day == today.day) {
      return false;
    }
  }
  return true;
}

BackupResult MakeBackup(const std::string& dir, BackupKind kind, std::time_t now) {
  // `dir` is joined by plain concatenation, so it must end with a separator for the folder to lie
  // inside it.
  const std::string folder = dir + std::string(kBackupFolder) + "/";
  // EEXIST is also what mkdir gives for a plain file of that name, hence the stat that follows.
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) Fail(folder, errno);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) Fail(folder, errno);
  if (!S_ISDIR(st.st_mode)) Fail(folder, ENOTDIR);

  BackupResult result;
  // Leftovers of interrupted runs are cleared first, so they never pile up and their names are
  // free again.
  RemoveUnfinished(folder, &result);

  BackupName name = BackupNameAt(now, kind);
  const std::vector<std::string> existing = FolderNames(folder);
  // The sequence rises until the name is free: if the plain name exists, "-2", then "-3" is tried.
  while (std::find(existing.begin(), existing.end(), FormatBackupName(name)) != existing.end()) {
    ++name.sequence;
  }
  const std::string final_path = folder + FormatBackupName(name);
  const std::string temp = final_path + std::string(kUnfinishedBackupSuffix);
  if (::mkdir(temp.c_str(), 0755) != 0) Fail(temp, errno);
  try {
    for (size_t i = 0; i < std::size(kBackupFiles); ++i) {
      const std::string file(kBackupFiles[i]);
      // Files after the first kRequiredBackupFiles are optional and skipped when missing; a
      // missing required one fails with ENOENT.
      if (!CopyFlushed(dir + file, temp + "/" + file) && i < kRequiredBackupFiles) {
        Fail(dir + file, ENOENT);
      }
    }
    // The folder's entries on disk before it gets its final name, and the name after.
    int err = SyncFolder(temp);
    if (err != 0) Fail(temp, err);
    // The backup appears under its final name all at once; a crash before this leaves only an
    // unfinished folder, which the next backup removes.
    if (std::rename(temp.c_str(), final_path.c_str()) != 0) Fail(final_path, errno);
    err = SyncFolder(folder);
    if (err != 0) Fail(folder, err);
  } catch (...) {
    std::error_code ec;
    fs::remove_all(temp, ec);
    SyncFolder(folder);
    throw;
  }
  result.folder = final_path + "/";

  // Pruning runs only after the new backup is complete; a folder that cannot be removed is
  // reported in problems instead of throwing.
  for (const std::string& old : BackupsToRemove(FolderNames(folder))) {
    std::error_code ec;
    fs::remove_all(folder + old, ec);
    if (ec) {
      result.problems.push_back("cannot remove the old backup " + folder + old + ": " +
                                ec.message());
    } else {
      result.removed.push_back(folder + old);
    }
  }
  if (!result.removed.empty()) SyncFolder(folder);
  return result;
}

BackupResult MakeDailyBackupIfDue(const std::string& dir, std::time_t now) {
  const std::string folder = dir + std::string(kBackupFolder) + "/";
  // A missing backup folder lists no names, so a backup is due.
  if (!DailyBackupDue(FolderNames(folder), now)) return {};
  return MakeBackup(dir, BackupKind::kDaily, now);
}

bool IsBackupFolder(const std::string& dir) {
  // An empty `dir` means the current directory; a path ending in "/" has an empty filename, so its
  // parent is taken.
  fs::path path = fs::path(dir.empty() ? "." : dir);
  std::error_code ec;
  path = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (!path.has_filename()) path = path.parent_path();
  return ParseBackupName(path.filename().string()).has_value() &&
         path.parent_path().filename() == kBackupFolder;
}

BackupResult BackupNotebookLocked(const std::string& dir, BackupKind kind, std::time_t now) {
  QuorDB db;
  OpenNotebookLocked(&db, dir);
  // Closes the database on every exit from this function, including when MakeBackup throws.
  struct Closer {
    QuorDB& db;
    ~Closer() { db.CloseQuor(); }
  } closer{db};
  return MakeBackup(DirValue(dir), kind, now);
}

}  // namespace quor
