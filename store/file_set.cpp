#include "store/file_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace quor {
namespace {

constexpr std::string_view kMarkerFirstLine = "QUORSET 1";
constexpr std::string_view kMarkerLastLine = "END";
constexpr std::string_view kCrLf = "\r\n";
// A marker names a handful of files; anything longer is not one.
constexpr size_t kMaxMarkerSize = 4096;

std::string ErrnoText(int err) { return std::strerror(err); }

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// 0 or an errno value.
int SyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  while (::fsync(fd) != 0) {
    if (errno != EINTR) {
      err = errno;
      break;
    }
  }
  ::close(fd);
  return err;
}

int SyncDir(const std::string& dir) {
  return SyncPath(dir.empty() ? std::string(".") : dir, O_RDONLY | O_DIRECTORY);
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// The whole of a small file; false when it cannot be read or is too long for a marker.
bool ReadSmallFile(const std::string& path, std::string* out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out->clear();
  char buf[1024];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out->append(buf, static_cast<size_t>(n));
    if (out->size() > kMaxMarkerSize) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok;
}

bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find(' ') == std::string_view::npos && name.find('\r') == std::string_view::npos &&
         name.find('\n') == std::string_view::npos;
}

// "quor.qdb and quor.ix0", "quor.ixA, quor.ixB and quor.ixC".
std::string Names(const FileSetKind& kind) {
  std::string out;
  for (size_t i = 0; i < kind.members.size(); ++i) {
    if (i > 0) out += i + 1 == kind.members.size() ? " and " : ", ";
    out += kind.members[i].target;
  }
  return out;
}

// Renames the marker's new files that are still there over their targets, then removes the
// marker. A new file that is gone was renamed already.
void RollForward(const std::string& dir, const FileSetKind& kind,
                 const std::vector<std::pair<std::string, std::string>>& pairs) {
  for (const auto& [new_name, target] : pairs) {
    const std::string from = FileSetPath(dir, new_name);
    if (!Exists(from)) continue;
    const std::string to = FileSetPath(dir, target);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      throw FileSetError("The " + std::string(kind.what) + " could not be finished (cannot rename " +
                             from + " to " + to + ": " + ErrnoText(errno) + ").",
                         true);
    }
  }
  int err = SyncDir(dir);
  if (err != 0) {
    throw FileSetError("The " + std::string(kind.what) + " could not be finished (" + dir + ": " +
                           ErrnoText(err) + ").",
                       true);
  }
  // The marker goes only once the renames are on disk; a marker left behind does no harm, as
  // finishing a finished set changes nothing.
  ::unlink(FileSetPath(dir, kind.marker).c_str());
  SyncDir(dir);
}

}  // namespace

std::string FileSetPath(const std::string& dir, std::string_view name) {
  return dir + std::string(name);
}

std::string FormatFileSetMarker(const FileSetKind& kind) {
  std::string text(kMarkerFirstLine);
  text += kCrLf;
  for (const FileSetMember& m : kind.members) {
    text += m.new_name;
    text += ' ';
    text += m.target;
    text += kCrLf;
  }
  text += kMarkerLastLine;
  text += kCrLf;
  return text;
}

bool ParseFileSetMarker(std::string_view text,
                        std::vector<std::pair<std::string, std::string>>* out) {
  out->clear();
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find(kCrLf);
    if (end == std::string_view::npos) return false;  // every line ends with CR LF
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + kCrLf.size());
  }
  if (lines.size() < 3 || lines.front() != kMarkerFirstLine || lines.back() != kMarkerLastLine) {
    return false;
  }
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    size_t blank = lines[i].find(' ');
    if (blank == std::string_view::npos) return false;
    std::string_view from = lines[i].substr(0, blank);
    std::string_view to = lines[i].substr(blank + 1);
    if (!PlainName(from) || !PlainName(to) || from == to) return false;
    out->emplace_back(from, to);
  }
  return true;
}

void PrepareFileSet(const std::string& dir, const FileSetKind& kind) {
  if (Exists(FileSetPath(dir, kind.marker))) {
    throw FileSetError("An interrupted " + std::string(kind.what) + " must be finished first (" +
                           FileSetPath(dir, kind.marker) + " exists).",
                       false);
  }
  for (size_t i = kind.members.size(); i-- > 0;) {
    const std::string path = FileSetPath(dir, kind.members[i].new_name);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      throw FileSetError("Cannot remove " + path + ": " + ErrnoText(errno), false);
    }
  }
  ::unlink((FileSetPath(dir, kind.marker) + std::string(kMarkerTempSuffix)).c_str());
}

void CommitFileSet(const std::string& dir, const FileSetKind& kind) {
  // Failures before the marker is on disk: the old files are whole.
  auto failed = [&kind](const std::string& path, int err) {
    return FileSetError("The " + std::string(kind.what) + " was not done (" + path + ": " +
                            ErrnoText(err) + "); " + Names(kind) + " are unchanged.",
                        false);
  };
  // 1. The new files complete on disk, with the permissions of the files they replace.
  for (const FileSetMember& m : kind.members) {
    const std::string path = FileSetPath(dir, m.new_name);
    struct stat st {};
    if (::stat(FileSetPath(dir, m.target).c_str(), &st) == 0) {
      ::chmod(path.c_str(), st.st_mode & 07777);
    }
    int err = SyncPath(path, O_RDONLY);
    if (err != 0) throw failed(path, err);
  }
  int err = SyncDir(dir);
  if (err != 0) throw failed(dir, err);

  // 2. The marker, whole: written under a temporary name and renamed into place.
  const std::string marker = FileSetPath(dir, kind.marker);
  const std::string temp = marker + std::string(kMarkerTempSuffix);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw failed(temp, errno);
  err = WriteAll(fd, FormatFileSetMarker(kind));
  if (err == 0) {
    while (::fsync(fd) != 0) {
      if (errno != EINTR) {
        err = errno;
        break;
      }
    }
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(temp.c_str(), marker.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    throw failed(temp, err);
  }
  // From here on the replacement is decided.
  // From here on the replacement is decided: a failure leaves it to the next open.
  auto later = [&kind](const std::string& why) {
    return FileSetError("The " + std::string(kind.what) + " is complete on disk but not yet in " +
                            "place (" + why + "); it is finished the next time the notebook is " +
                            "opened.",
                        true);
  };
  err = SyncDir(dir);
  if (err != 0) throw later(dir + ": " + ErrnoText(err));

  // 3. The renames, 4. the marker removed.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const FileSetMember& m : kind.members) pairs.emplace_back(m.new_name, m.target);
  try {
    RollForward(dir, kind, pairs);
  } catch (const FileSetError& e) {
    std::string why = e.what();
    const size_t open = why.find('('), close = why.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open) {
      why = why.substr(open + 1, close - open - 1);
    }
    throw later(why);
  }
}

void DiscardFileSet(const std::string& dir, const FileSetKind& kind) {
  if (Exists(FileSetPath(dir, kind.marker))) return;
  // Backwards: a set's new files are written in member order.
  for (size_t i = kind.members.size(); i-- > 0;) {
    ::unlink(FileSetPath(dir, kind.members[i].new_name).c_str());
  }
  ::unlink((FileSetPath(dir, kind.marker) + std::string(kMarkerTempSuffix)).c_str());
  SyncDir(dir);
}

FileSetRecovery RecoverFileSets(const std::string& dir) {
  FileSetRecovery done;
  for (const FileSetKind& kind : kFileSets) {
    const std::string marker = FileSetPath(dir, kind.marker);
    // A marker still under its temporary name was never committed.
    const std::string temp = marker + std::string(kMarkerTempSuffix);
    if (Exists(temp)) {
      ::unlink(temp.c_str());
      done.removed.push_back(temp);
    }
    if (Exists(marker)) {
      std::string text;
      std::vector<std::pair<std::string, std::string>> pairs;
      if (!ReadSmallFile(marker, &text) || !ParseFileSetMarker(text, &pairs)) {
        throw FileSetError("The marker " + marker + " of an interrupted " + std::string(kind.what) +
                               " cannot be read; nothing was changed.",
                           true);
      }
      RollForward(dir, kind, pairs);
      done.finished.push_back("finished an interrupted " + std::string(kind.what) + " (" +
                              Names(kind) + ")");
      continue;
    }
    for (size_t i = kind.members.size(); i-- > 0;) {
      const std::string path = FileSetPath(dir, kind.members[i].new_name);
      if (Exists(path) && ::unlink(path.c_str()) == 0) done.removed.push_back(path);
    }
  }
  if (done.changed()) SyncDir(dir);
  return done;
}

bool FileSetChangePending(const std::string& dir) {
  for (const FileSetKind& kind : kFileSets) {
    if (Exists(FileSetPath(dir, kind.marker))) return true;
  }
  return false;
}

std::vector<std::string> FileSetLeftoverNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const FileSetKind& kind : kFileSets) {
    const std::string marker = FileSetPath(dir, kind.marker);
    if (Exists(marker)) names.push_back(marker);
    if (Exists(marker + std::string(kMarkerTempSuffix))) {
      names.push_back(marker + std::string(kMarkerTempSuffix));
    }
    for (const FileSetMember& m : kind.members) {
      const std::string path = FileSetPath(dir, m.new_name);
      if (Exists(path)) names.push_back(path);
    }
  }
  return names;
}

bool FileSetLeftovers(const std::string& dir) { return !FileSetLeftoverNames(dir).empty(); }

namespace {

struct Snapshot {
  // The marker of each kind, by its inode (0: none), as one look saw them.
  std::vector<ino_t> markers;
  bool operator==(const Snapshot&) const = default;
};

Snapshot LookAtMarkers(const std::string& dir) {
  Snapshot s;
  for (const FileSetKind& kind : kFileSets) {
    struct stat st {};
    s.markers.push_back(::stat(FileSetPath(dir, kind.marker).c_str(), &st) == 0 ? st.st_ino : 0);
  }
  return s;
}

// Where the current content of `name` is: under a committed marker whose new file is still
// there, the new file; otherwise the name itself.
std::string CurrentPath(const std::string& dir, const std::string& name, const Snapshot& snap) {
  for (size_t k = 0; k < std::size(kFileSets); ++k) {
    if (snap.markers[k] == 0) continue;
    for (const FileSetMember& m : kFileSets[k].members) {
      if (m.target != name) continue;
      const std::string fresh = FileSetPath(dir, m.new_name);
      if (Exists(fresh)) return fresh;
    }
  }
  return FileSetPath(dir, name);
}

bool SameFile(int fd, const std::string& path) {
  struct stat by_name {}, opened {};
  return ::stat(path.c_str(), &by_name) == 0 && ::fstat(fd, &opened) == 0 &&
         by_name.st_ino == opened.st_ino && by_name.st_dev == opened.st_dev;
}

}  // namespace

int OpenFileSetConsistently(const std::string& dir, const std::vector<std::string>& names,
                            std::vector<int>* fds, std::string* failed_name) {
  fds->clear();
  auto close_all = [fds] {
    for (int fd : *fds) ::close(fd);
    fds->clear();
  };
  // A committed replacement is read as it will be once finished: its new files where they are
  // still waiting. So a replacement cut short by a crash never keeps a reader out.
  const Snapshot before = LookAtMarkers(dir);
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    const std::string path = CurrentPath(dir, name, before);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      const int err = errno;
      close_all();
      // A file renamed away between two looks is a replacement under way.
      if (err == ENOENT && !(LookAtMarkers(dir) == before)) return kFileSetBusy;
      if (err == ENOENT && path != FileSetPath(dir, name)) return kFileSetBusy;
      if (failed_name != nullptr) *failed_name = path;
      return err;
    }
    fds->push_back(fd);
    paths.push_back(path);
  }
  // Nothing changed meanwhile: the same markers, and each file opened is still the current one
  // (under its own name, or as the new file it was renamed from). A set replaced completely
  // between the first look and now has renamed at least one of them.
  bool same = LookAtMarkers(dir) == before;
  for (size_t i = 0; same && i < names.size(); ++i) {
    same = SameFile((*fds)[i], FileSetPath(dir, names[i])) || SameFile((*fds)[i], paths[i]);
  }
  if (!same) {
    close_all();
    return kFileSetBusy;
  }
  return 0;
}

}  // namespace quor
