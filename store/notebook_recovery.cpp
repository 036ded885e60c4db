/*
 * Brings a notebook's files into a usable state before use. RecoverNotebook first handles a lone
 * new record index left by the earlier marker-less compaction, choosing between it and the current
 * index by IndexFitsData. It then runs RecoverFileSets and merges both reports.
 * RecoverNotebookUnlessLocked does this only when leftovers exist and the lock can be taken
 * without waiting. RepairAdvice turns a store message that reports damaged content into a repair
 * hint.
 */
#include "store/notebook_recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "store/record_format.h"

namespace quor {
namespace {

constexpr std::string_view kBaseName = "quor";

// lstat, so a symbolic link counts as present even when its target is missing.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool ReadAll(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching end of file is no error; only a failed open or a read failure gives false.
  return !in.bad();
}

void Rename(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    // Every failed rename is thrown as committed, so callers keep the files as they are instead of
    // discarding new ones.
    throw FileSetError("Cannot rename " + from + " to " + to + ": " + std::strerror(errno), true);
  }
}

// An index left beside the data file by compaction of an earlier version, which renamed the new
// data file and then the new index, without a marker.
void FinishOldCompaction(const std::string& dir, FileSetRecovery* done) {
  const std::string waiting = FileSetPath(dir, kDataFileMembers[1].new_name);
  // Only the marker-less form applies: no marker, no new data file, and a waiting new index.
  // Anything else is left to RecoverFileSets.
  if (Exists(FileSetPath(dir, kDataFileSet.marker)) ||
      Exists(FileSetPath(dir, kDataFileMembers[0].new_name)) || !Exists(waiting)) {
    return;
  }
  const std::string index_path = FileSetPath(dir, kDataFileMembers[1].target);
  std::string data, index, new_index;
  if (!ReadAll(FileSetPath(dir, kDataFileMembers[0].target), &data) ||
      !ReadAll(waiting, &new_index)) {
    return;  // nothing decided; the files stay as they are
  }
  const bool index_fits = ReadAll(index_path, &index) && IndexFitsData(data, index);
  // A current index that fits wins. The waiting one is then an unfinished new file, removed later
  // as a leftover.
  if (index_fits) return;  // an unfinished new index: RecoverFileSets removes it
  if (IndexFitsData(data, new_index)) {
    Rename(waiting, index_path);
    done->finished.push_back("finished an interrupted compaction (" + index_path + " put in place)");
    return;
  }
  // Fitting neither, it is kept under kKeptIndexName rather than removed, so quortool repair can
  // still use it.
  const std::string kept = FileSetPath(dir, kKeptIndexName);
  Rename(waiting, kept);
  done->removed.push_back(waiting + " fits neither; kept as " + kept);
}

}  // namespace

bool NotebookDirOf(const std::string& quor_name, std::string* dir) {
  // "/n/quor" gives "/n/", and a bare "quor" gives an empty directory (the current one);
  // "/n/myquor" is refused.
  const size_t slash = quor_name.rfind('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(quor_name)
                                    : std::string_view(quor_name).substr(slash + 1);
  if (name != kBaseName) return false;
  *dir = quor_name.substr(0, quor_name.size() - kBaseName.size());
  return true;
}

bool IndexFitsData(std::string_view data, std::string_view index) {
  const size_t entries = index.size() / kIndexEntrySize;
  // Entry 0 is skipped, and a trailing partial entry is ignored by the division; a zero entry is a
  // key without a record.
  for (size_t n = 1; n < entries; ++n) {
    const int64_t p =
        DecodeIndexEntry(reinterpret_cast<const unsigned char*>(index.data() + n * kIndexEntrySize));
    if (p == 0) continue;
    // p < 1 is caught before the cast, and the header length must fit in data before the line is
    // parsed.
    if (p < 1 || static_cast<size_t>(p - 1) + kRecordHeaderLength > data.size()) return false;
    size_t pos = static_cast<size_t>(p - 1);
    std::string_view line;
    RecordHeader h;
    std::string err;
    if (!NextLine(data, &pos, &line) || !ParseHeader(line, &h, &err) ||
        h.key != static_cast<int32_t>(n) ||
        (h.status != kStatusActive && h.status != kStatusProtected)) {
      return false;
    }
  }
  return true;
}

std::string RepairAdvice(std::string_view message, std::string_view data_dir) {
  // The readers' messages for file contents that no writer of the notebook leaves.
  static constexpr std::string_view kDamage[] = {
      kInvalidFormat,          kPastEnd,           kTypeMismatch,
      "Header length is wrong", "doesn't begin with R", "Expected <BODY> in record",
      "but header says it is", "has invalid status",  "cannot be read; nothing was changed"};
  bool damaged = false;
  for (std::string_view text : kDamage) {
    // A match anywhere in the message counts, for any of the texts.
    damaged = damaged || message.find(text) != std::string_view::npos;
  }
  if (!damaged) return "";
  return "\r\n\r\nThe notebook's files may be damaged. To keep every page that can still be "
         "read, close Quorvane and run:\r\nquortool repair \"" +
         std::string(data_dir) + "\"";
}

FileSetRecovery RecoverNotebookUnlessLocked(const std::string& dir) {
  // Without leftovers no lock is taken at all.
  if (!FileSetLeftovers(dir)) return {};
  const std::string lock_path = dir + std::string(kBaseName) + std::string(kLockExtension);
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return {};  // no lock file, or no right to it: the holder of the lock recovers
  FileSetRecovery done;
  // LOCK_NB fails at once when another program holds the lock; then nothing is done and an empty
  // report is returned.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    try {
      done = RecoverNotebook(dir);
    } catch (...) {
      ::close(fd);
      throw;
    }
  }
  ::close(fd);
  return done;
}

FileSetRecovery RecoverNotebook(const std::string& dir) {
  FileSetRecovery done;
  // Must run before RecoverFileSets, which would remove quor.ix0.compact as a leftover without a
  // marker.
  FinishOldCompaction(dir, &done);
  FileSetRecovery sets = RecoverFileSets(dir);
  done.finished.insert(done.finished.end(), sets.finished.begin(), sets.finished.end());
  done.removed.insert(done.removed.end(), sets.removed.begin(), sets.removed.end());
  return done;
}

}  // namespace quor
