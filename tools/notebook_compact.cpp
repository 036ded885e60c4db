/*
 * Compacts a notebook by rewriting its data and index files with only the copies the index names.
 * CompactNotebook holds the notebook lock from OpenNotebookLocked until it returns. It reads both
 * files and refuses to go on if CheckNotebookFiles finds any fault. BuildCompacted then produces
 * the new bytes, and these are checked again: they must be sound, have no harmless finding and
 * have the same page count. Before anything is written, before_change may cancel. ReplaceDataFiles
 * then writes both new files as one file set and commits them, or discards them on failure.
 */
#include "tools/notebook_compact.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "store/file_set.h"
#include "store/quordb.h"
#include "store/record_format.h"
#include "tools/notebook_check.h"
#include "tools/quortool.h"

namespace quor {

namespace {

// Writes a set's new file (flushed to disk later, when the set is committed).
void WriteNew(const std::string& path, std::string_view bytes) {
  // Short writes are continued and EINTR is retried. A write returning 0 counts as EIO, so the
  // loop cannot spin forever. The descriptor is closed on every path, and a close error is
  // reported only when no write error came first.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0 && err == 0) err = errno;
  if (err != 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
}

}  // namespace

void OpenNotebookLocked(QuorDB* db, const std::string& dir) {
  const std::string dir_value = DirValue(dir);
  const std::string base = QuorBase(dir);
  // Checked before opening, so a directory without a data file is refused with its own message.
  if (!FileExists(base + std::string(kDataExtension))) {
    throw std::runtime_error("no notebook in " + dir_value + " (" + base +
                             std::string(kDataExtension) + " does not exist)");
  }
  try {
    db->OpenQuor(base, true);
  } catch (const QuorError& e) {
    std::string msg = e.what();
    // A lock held elsewhere is recognised only by this text in the message.
    if (msg.find("Database currently in use") != std::string::npos) {
      throw std::runtime_error("the notebook in " + dir_value +
                               " is open in another program (Database currently in use); "
                               "close it first");
    }
    throw std::runtime_error(OneLine(msg));
  }
}

void ReplaceDataFiles(const std::string& dir, std::string_view new_data,
                      std::string_view new_index) {
  const std::string dir_value = DirValue(dir);
  try {
    // The order is prepare, write both new files, then commit. A FileSetError raised after the
    // commit leaves the new pair in place, so nothing is discarded then. Any other failure
    // discards the new files and leaves the old pair.
    PrepareFileSet(dir_value, kDataFileSet);
    WriteNew(FileSetPath(dir_value, kDataFileMembers[0].new_name), new_data);
    WriteNew(FileSetPath(dir_value, kDataFileMembers[1].new_name), new_index);
    CommitFileSet(dir_value, kDataFileSet);
  } catch (const FileSetError& e) {
    if (!e.committed()) DiscardFileSet(dir_value, kDataFileSet);
    throw std::runtime_error(OneLine(e.what()));
  } catch (const std::exception& e) {
    DiscardFileSet(dir_value, kDataFileSet);
    throw std::runtime_error(std::string(e.what()) + "; the notebook is unchanged");
  }
}

bool BuildCompacted(std::string_view data, std::string_view index, std::string* new_data,
                    std::string* new_index, int32_t* pages, std::string* err,
                    const std::function<void(int64_t, int64_t)>& progress) {
  size_t pos = 0;
  std::string_view header;
  if (!NextLine(data, &pos, &header)) {
    *err = "the data file is empty";
    return false;
  }
  // The file header line is copied as it is; Last may be rewritten at the end.
  new_data->assign(data.substr(0, pos));
  const size_t entries = index.size() / kIndexEntrySize;
  // The new index has as many whole entries as the old one, all zero, so entries that are 0 or
  // unused stay 0. A trailing partial entry is dropped.
  new_index->assign(entries * kIndexEntrySize, '\0');
  *pages = 0;
  int32_t highest = 0;
  for (size_t n = 1; n < entries; ++n) {
    if (progress && n % 256 == 0) progress(static_cast<int64_t>(n), static_cast<int64_t>(entries));
    const auto* bytes = reinterpret_cast<const unsigned char*>(index.data() + n * kIndexEntrySize);
    int64_t p = DecodeIndexEntry(bytes);
    // Only copies named by an entry are carried over, so stale and deleted copies are dropped.
    if (p == 0) continue;
    RecordCopy copy;
    size_t end = 0;
    std::string why;
    // The check has already passed, so this mainly guards positions outside the file and copies
    // that do not match their page.
    if (p < 1 || static_cast<size_t>(p) > data.size() ||
        !ParseRecordCopy(data, static_cast<size_t>(p - 1), &copy, &end, &why) ||
        copy.header.key != static_cast<int32_t>(n) ||
        (copy.header.status != kStatusActive && copy.header.status != kStatusProtected)) {
      *err = "page " + std::to_string(n) + " cannot be read" + (why.empty() ? "" : ": " + why);
      return false;
    }
    // Copies are packed one after another from the end of the header. With a 27-byte header line
    // (25 characters plus CR LF), the first kept copy gets position 28.
    int64_t new_position = static_cast<int64_t>(new_data->size()) + 1;
    if (new_position > kMaxDataFileSize) {
      *err = "the compacted data file would not fit into 16,777,215 bytes";
      return false;
    }
    unsigned char entry[kIndexEntrySize];
    EncodeIndexEntry(new_position, entry);
    new_index->replace(n * kIndexEntrySize, kIndexEntrySize, reinterpret_cast<char*>(entry),
                       kIndexEntrySize);
    new_data->append(data.substr(static_cast<size_t>(p - 1), end - static_cast<size_t>(p - 1)));
    ++*pages;
    // n only grows, so highest ends as the last page that has a copy.
    highest = static_cast<int32_t>(n);
  }
  if (progress) progress(static_cast<int64_t>(entries), static_cast<int64_t>(entries));
  // A store cut short before the file header was written leaves a page above Last: Last is
  // raised to it, so that the page counts as given out.
  FileHeader fh;
  std::string why;
  std::string_view line = header;
  // If the header does not parse, it stays as copied and Last is not raised.
  if (ParseFileHeader(line, &fh, &why) && highest > fh.last) {
    fh.last = highest;
    new_data->replace(0, kFileHeaderLength, FormatFileHeader(fh));
  }
  return true;
}

CompactResult CompactNotebook(const std::string& dir,
                              const std::function<void(int64_t, int64_t)>& progress,
                              const std::function<bool()>& before_change) {
  const std::string dir_value = DirValue(dir);
  const std::string base = QuorBase(dir);
  const std::string data_path = base + std::string(kDataExtension);
  const std::string index_path = base + std::string(kIndexExtension);

  CompactResult result;
  // Opening with the lock finishes or undoes an interrupted replacement first.
  result.finished_interrupted =
      FileExists(data_path) && FileSetChangePending(dir_value);
  // The same lock the window holds while the notebook is open: nobody writes while we work.
  QuorDB db;
  OpenNotebookLocked(&db, dir);
  // The destructor closes the notebook on every exit, including throws, so the lock lasts through
  // ReplaceDataFiles.
  struct Closer {
    QuorDB& db;
    ~Closer() { db.CloseQuor(); }
  } closer{db};

  try {
    result.earlier_versions = db.EarlierVersionCount();
  } catch (const QuorError& e) {
    throw std::runtime_error(OneLine(e.what()));
  }
  std::string data = ReadWholeFile(data_path);
  std::string index = FileExists(index_path) ? ReadWholeFile(index_path) : std::string();

  CheckReport report = CheckNotebookFiles(data, index);
  // Harmless findings do not stop compaction, because compaction drops or mends them.
  if (!report.sound()) {
    throw std::runtime_error("the notebook in " + dir_value +
                             " has faults that compaction cannot mend (see quortool check " + dir +
                             "; quortool repair " + dir + " keeps what can be read); nothing was "
                             "changed");
  }
  std::string new_data, new_index, err;
  if (!BuildCompacted(data, index, &new_data, &new_index, &result.pages, &err, progress)) {
    throw std::runtime_error("cannot compact the notebook in " + dir_value + ": " + err);
  }
  CheckReport after = CheckNotebookFiles(new_data, new_index);
  // A harmless finding here would mean a leftover that compaction should have removed.
  if (!after.sound() || !after.harmless.empty() || after.pages != report.pages) {
    throw std::runtime_error(
        "the compacted notebook did not check sound (" +
        (after.faults.empty() ? after.harmless.empty() ? std::string("pages lost")
                                                       : after.harmless.front()
                              : after.faults.front()) +
        "); nothing was changed");
  }
  result.old_size = static_cast<int64_t>(data.size());
  result.new_size = static_cast<int64_t>(new_data.size());
  // For example, 7 copies holding 4 current pages compact to 4 copies, so 3 are dropped.
  result.dropped = report.copies - after.copies;
  // Cancelling returns the counts and sizes already computed, with both files untouched.
  if (before_change && !before_change()) {
    result.cancelled = true;
    return result;
  }
  ReplaceDataFiles(dir, new_data, new_index);
  return result;
}

}  // namespace quor
