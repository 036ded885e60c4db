#include "tools/notebook_repair.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "store/file_set.h"
#include "store/notebook_recovery.h"
#include "store/record_format.h"
#include "tools/notebook_check.h"
#include "tools/notebook_compact.h"
#include "tools/quortool.h"

namespace quor {
namespace {

constexpr std::string_view kDamagedSuffix = ".damaged";
// Numbered names for the damaged files tried before giving up: .damaged, .damaged2, ...
constexpr int kMaxDamagedNames = 99;

// A record copy that can be read whole.
struct Found {
  size_t offset = 0;  // 0-based
  RecordHeader header;
  std::string title;
  std::string text;
};

// A line a reader would take for a record header.
bool HeaderLine(std::string_view line, RecordHeader* h) {
  std::string err;
  if (line.size() != kRecordHeaderLength || !ParseHeader(line, h, &err)) return false;
  return (h->status == kStatusActive || h->status == kStatusProtected ||
          h->status == kStatusDeleted) &&
         h->key >= 1 && h->key <= kMaxRecordNumber;
}

// "yyyy-mm-dd hh:mm:ss" of a stored "MMddyyyyhhmmss".
std::string StampShown(const std::string& t) {
  if (t.size() != kStampWidth) return t;
  return t.substr(4, 4) + "-" + t.substr(0, 2) + "-" + t.substr(2, 2) + " " + t.substr(8, 2) +
         ":" + t.substr(10, 2) + ":" + t.substr(12, 2);
}

// Whether one copy, stored as the only page of a notebook, checks sound: the same rules as
// quortool check (dates, digits, encrypted text, no "<BODY>" in a text).
// (The copy is checked as page 1: its own number was checked when its header was read.)
bool CopyChecksSound(const Found& f) {
  RecordHeader h = f.header;
  h.status = kStatusActive;
  h.key = 1;
  h.next_record = 0;
  h.previous_record = 0;
  FileHeader fh;
  fh.last = 1;
  fh.home_key = 1;
  const std::string data = FormatFileHeader(fh) + std::string(kLineEnd) +
                           FormatRecordCopy(h, f.title, f.text);
  std::string index(2 * kIndexEntrySize, '\0');
  unsigned char entry[kIndexEntrySize];
  EncodeIndexEntry(static_cast<int64_t>(kFileHeaderLength + kLineEnd.size()) + 1, entry);
  index.replace(kIndexEntrySize, kIndexEntrySize, reinterpret_cast<const char*>(entry),
                kIndexEntrySize);
  return CheckNotebookFiles(data, index).sound();
}

class Scanner {
 public:
  explicit Scanner(std::string_view data) : data_(data) {}

  // Every copy that can be read whole, in file order; what cannot be read is counted.
  void Run(size_t from) {
    size_t pos = from;
    while (pos < data_.size()) {
      size_t next = 0;
      if (!ReadCopy(pos, &next)) unreadable_ += static_cast<int64_t>(next - pos);
      pos = next;
    }
  }

  const std::vector<Found>& found() const { return found_; }
  // Why the copy at this offset cannot be read, for the report.
  std::string Reason(size_t offset) const {
    auto it = reasons_.find(offset);
    return it == reasons_.end() ? std::string("no record copy begins there") : it->second;
  }
  int32_t highest_key() const { return highest_key_; }
  int64_t unreadable() const { return unreadable_; }

 private:
  // Reads the copy at pos; *next is where the next one may begin.
  bool ReadCopy(size_t pos, size_t* next) {
    size_t at = pos;
    std::string_view line;
    NextLine(data_, &at, &line);
    Found f;
    f.offset = pos;
    if (!HeaderLine(line, &f.header)) {
      if (!line.empty() && line[0] == kRecordMark) reasons_[pos] = "its record header is damaged";
      *next = at;
      return false;
    }
    highest_key_ = std::max(highest_key_, f.header.key);
    auto damaged = [&](size_t resume, std::string why) {
      reasons_[pos] = std::move(why);
      *next = resume;
      return false;
    };
    size_t line_start = at;
    RecordHeader other;
    if (!NextLine(data_, &at, &line)) return damaged(at, std::string(kPastEnd));
    if (HeaderLine(line, &other)) return damaged(line_start, "the copy is cut short");
    f.title.assign(line);
    line_start = at;
    if (!NextLine(data_, &at, &line)) return damaged(at, std::string(kPastEnd));
    if (line.substr(0, kBodyOpen.size()) != kBodyOpen) {
      if (HeaderLine(line, &other)) return damaged(line_start, "the copy is cut short");
      return damaged(at, "Expected <BODY> in record " + std::to_string(f.header.key));
    }
    f.text.assign(line.substr(kBodyOpen.size()));
    for (;;) {
      line_start = at;
      if (!NextLine(data_, &at, &line)) return damaged(at, std::string(kPastEnd));
      if (line == kBodyClose) break;
      if (HeaderLine(line, &other)) return damaged(line_start, "the copy is cut short");
      f.text += kLineEnd;
      f.text += line;
    }
    *next = at;
    if (!CopyChecksSound(f)) {
      reasons_[pos] = "the copy is damaged";
      return false;
    }
    found_.push_back(std::move(f));
    return true;
  }

  std::string_view data_;
  std::vector<Found> found_;
  std::unordered_map<size_t, std::string> reasons_;
  int32_t highest_key_ = 0;
  int64_t unreadable_ = 0;
};

// Cuts chain links that do not agree both ways or lead to pages not kept, then loops.
void MendChains(std::map<int32_t, Found>* pages, std::vector<std::string>* changes) {
  std::map<int32_t, RecordHeader> before;
  for (const auto& [key, f] : *pages) before[key] = f.header;
  // A page attached by a store cut short: the links run previous <-> attached -> next, and only
  // the next page's previous link still names the previous page. It is made to name the
  // attached page.
  for (const auto& [key, h] : before) {
    auto prev = before.find(h.previous_record);
    auto next = before.find(h.next_record);
    if (h.previous_record <= 0 || h.next_record <= 0 || prev == before.end() ||
        next == before.end() || prev->second.next_record != key ||
        next->second.previous_record != h.previous_record || next->first == key) {
      continue;
    }
    changes->push_back("page " + std::to_string(next->first) + ": its link to previous page " +
                       std::to_string(h.previous_record) + " now names page " +
                       std::to_string(key) + ", attached before it");
    next->second.previous_record = key;
    (*pages)[next->first].header.previous_record = key;
  }
  for (auto& [key, f] : *pages) {
    RecordHeader& h = f.header;
    const RecordHeader& was = before[key];
    if (was.next_record > 0) {
      auto it = before.find(was.next_record);
      if (it == before.end() || it->second.previous_record != key) {
        changes->push_back("page " + std::to_string(key) + ": its link to next page " +
                           std::to_string(was.next_record) + " was cut");
        h.next_record = 0;
      }
    }
    if (was.previous_record > 0) {
      auto it = before.find(was.previous_record);
      if (it == before.end() || it->second.next_record != key) {
        changes->push_back("page " + std::to_string(key) + ": its link to previous page " +
                           std::to_string(was.previous_record) + " was cut");
        h.previous_record = 0;
      }
    }
  }
  // Every chain followed along its next links; one that comes back to itself is cut there.
  std::unordered_set<int32_t> done;
  for (auto& [start, f] : *pages) {
    std::unordered_set<int32_t> walk;
    int32_t k = start;
    while (k > 0 && !done.count(k)) {
      walk.insert(k);
      done.insert(k);
      Found& at = (*pages)[k];
      const int32_t n = at.header.next_record;
      if (n > 0 && walk.count(n)) {
        changes->push_back("page " + std::to_string(k) + ": its link to next page " +
                           std::to_string(n) + " closed a loop and was cut");
        at.header.next_record = 0;
        (*pages)[n].header.previous_record = 0;
        break;
      }
      k = n;
    }
  }
}

// Takes the notebook's lock (the one the window holds) for as long as the object lives.
class NotebookLock {
 public:
  explicit NotebookLock(const std::string& dir_value) {
    const std::string path = QuorBase(dir_value) + std::string(kLockExtension);
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      close(fd_);
      if (err == EWOULDBLOCK) {
        throw std::runtime_error("the notebook in " + dir_value +
                                 " is open in another program (Database currently in use); "
                                 "close it first");
      }
      throw std::runtime_error("cannot lock " + path + ": " + std::strerror(err));
    }
  }
  ~NotebookLock() { close(fd_); }
  NotebookLock(const NotebookLock&) = delete;
  NotebookLock& operator=(const NotebookLock&) = delete;

 private:
  int fd_ = -1;
};

// Keeps the damaged file under a free name beside it (a second name for the same file, or a copy
// where the file system has no such names). Returns the name.
std::string KeepDamaged(const std::string& path) {
  for (int n = 1; n <= kMaxDamagedNames; ++n) {
    const std::string kept =
        path + std::string(kDamagedSuffix) + (n == 1 ? std::string() : std::to_string(n));
    if (FileExists(kept)) continue;
    if (link(path.c_str(), kept.c_str()) == 0) return kept;
    if (errno == EEXIST) continue;
    // No hard links here: a copy, on disk before the original is replaced.
    const std::string bytes = ReadWholeFile(path);
    int fd = open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + kept + ": " + std::strerror(errno));
    size_t done = 0;
    int err = 0;
    while (done < bytes.size() && err == 0) {
      ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) err = w < 0 ? errno : EIO;
      else done += static_cast<size_t>(w);
    }
    if (err == 0 && fsync(fd) != 0) err = errno;
    close(fd);
    if (err != 0) {
      unlink(kept.c_str());
      throw std::runtime_error("cannot write " + kept + ": " + std::strerror(err));
    }
    return kept;
  }
  throw std::runtime_error("no free name to keep " + path + " under");
}

}  // namespace

bool BuildRepaired(std::string_view data, std::optional<std::string_view> index,
                   std::string* new_data, std::string* new_index, RepairReport* report,
                   std::string* err) {
  *report = RepairReport{};
  // The file header, when it can be read; otherwise a new one.
  size_t pos = 0;
  std::string_view first;
  FileHeader fh;
  bool header_ok = false;
  {
    size_t at = 0;
    std::string why;
    if (NextLine(data, &at, &first) && ParseFileHeader(first, &fh, &why)) {
      header_ok = true;
      pos = at;
    } else {
      fh = FileHeader{};
      RecordHeader h;
      // A first line that is a record header belongs to the pages; anything else is dropped.
      if (!(NextLine(data, &pos, &first) && HeaderLine(first, &h))) {
        report->unreadable_bytes += static_cast<int64_t>(pos);
      } else {
        pos = 0;
      }
      report->changes.push_back("the file header could not be read and was made anew");
    }
  }
  Scanner scan(data);
  scan.Run(pos);
  report->unreadable_bytes += scan.unreadable();

  std::unordered_map<size_t, size_t> at_offset;
  std::map<int32_t, std::vector<size_t>> by_key;  // in file order
  for (size_t i = 0; i < scan.found().size(); ++i) {
    at_offset[scan.found()[i].offset] = i;
    by_key[scan.found()[i].header.key].push_back(i);
  }
  auto last_current_copy = [&](int32_t key) -> const Found* {
    auto it = by_key.find(key);
    if (it == by_key.end()) return nullptr;
    for (auto i = it->second.rbegin(); i != it->second.rend(); ++i) {
      const Found& f = scan.found()[*i];
      if (f.header.status != kStatusDeleted) return &f;
    }
    return nullptr;
  };
  auto last_before = [&](int32_t key, size_t offset) -> const Found* {
    auto it = by_key.find(key);
    if (it == by_key.end()) return nullptr;
    for (auto i = it->second.rbegin(); i != it->second.rend(); ++i) {
      const Found& f = scan.found()[*i];
      if (f.offset < offset) return &f;
    }
    return nullptr;
  };

  std::map<int32_t, Found> pages;
  const size_t entries = index ? index->size() / kIndexEntrySize : 0;
  for (size_t n = 1; n < entries && n <= static_cast<size_t>(kMaxRecordNumber); ++n) {
    const int64_t p = DecodeIndexEntry(
        reinterpret_cast<const unsigned char*>(index->data() + n * kIndexEntrySize));
    if (p == 0) continue;  // deleted, or never given out
    const int32_t key = static_cast<int32_t>(n);
    const size_t offset = static_cast<size_t>(p - 1);
    auto it = at_offset.find(offset);
    if (it != at_offset.end()) {
      const Found& f = scan.found()[it->second];
      if (f.header.key == key && f.header.status != kStatusDeleted) {
        pages[key] = f;
        continue;
      }
    }
    const std::string why = offset >= data.size()
                                ? "its copy lay past the end of the data file"
                                : "its newest copy cannot be read (" + scan.Reason(offset) + ")";
    const Found* older = last_current_copy(key);
    if (older == nullptr) older = last_before(key, offset);
    if (older == nullptr) {
      report->lost.push_back("page " + std::to_string(key) + ": " + why +
                             ", and no older copy can be read");
      continue;
    }
    Found kept = *older;
    kept.header.status = older->header.status == kStatusProtected ? kStatusProtected
                                                                   : kStatusActive;
    pages[key] = kept;
    report->older.push_back("page " + std::to_string(key) + ": " + why + "; the copy stored " +
                            StampShown(older->header.modified) + " is kept");
  }
  // Pages whose entries the index does not reach: their last readable current copy.
  for (const auto& [key, copies] : by_key) {
    if (static_cast<size_t>(key) < entries) continue;
    const Found* f = last_current_copy(key);
    if (f == nullptr) continue;
    pages[key] = *f;
    report->changes.push_back("page " + std::to_string(key) +
                              ": found without an index entry and kept");
  }
  if (pages.empty()) {
    *err = "not a single page of the notebook can be read";
    return false;
  }

  MendChains(&pages, &report->changes);
  if (!header_ok || pages.find(fh.home_key) == pages.end()) {
    const int32_t home = pages.begin()->first;
    report->changes.push_back(
        (header_ok ? "the home page " + std::to_string(fh.home_key) + " is lost; page "
                   : "page ") +
        std::to_string(home) + " is the home page now");
    fh.home_key = home;
  }
  // Numbers are never given out twice: Last covers every number seen.
  fh.last = std::max({header_ok ? fh.last : 0, scan.highest_key(), pages.rbegin()->first});

  report->kept = static_cast<int32_t>(pages.size());
  *new_data = FormatFileHeader(fh) + std::string(kLineEnd);
  new_index->assign(static_cast<size_t>(pages.rbegin()->first + 1) * kIndexEntrySize, '\0');
  for (const auto& [key, f] : pages) {
    unsigned char entry[kIndexEntrySize];
    const int64_t position = static_cast<int64_t>(new_data->size()) + 1;
    EncodeIndexEntry(position, entry);
    new_index->replace(static_cast<size_t>(key) * kIndexEntrySize, kIndexEntrySize,
                       reinterpret_cast<const char*>(entry), kIndexEntrySize);
    *new_data += FormatRecordCopy(f.header, f.title, f.text);
  }
  if (static_cast<int64_t>(new_data->size()) > kMaxDataFileSize) {
    *err = "the pages that can be read do not fit into 16,777,215 bytes";
    return false;
  }
  CheckReport after = CheckNotebookFiles(*new_data, *new_index);
  if (!after.sound() || !after.harmless.empty()) {
    *err = "the repaired notebook did not check sound (" +
           (after.faults.empty() ? after.harmless.front() : after.faults.front()) + ")";
    return false;
  }
  report->damaged = true;
  return true;
}

RepairResult RepairNotebook(const std::string& dir) {
  const std::string dir_value = DirValue(dir);
  const std::string data_path = QuorBase(dir) + std::string(kDataExtension);
  const std::string index_path = QuorBase(dir) + std::string(kIndexExtension);
  if (!FileExists(data_path)) {
    throw std::runtime_error("no notebook in " + dir_value + " (" + data_path +
                             " does not exist)");
  }
  // The lock itself, not the store's open: a damaged file header would stop that.
  NotebookLock lock(dir_value);
  try {
    RecoverNotebook(dir_value);
  } catch (const FileSetError& e) {
    throw std::runtime_error(OneLine(e.what()));
  }
  RepairResult result;
  const std::string data = ReadWholeFile(data_path);
  std::optional<std::string> index;
  if (FileExists(index_path)) index = ReadWholeFile(index_path);
  CheckReport before = index ? CheckNotebookFiles(data, *index)
                             : CheckNotebookFiles(data, std::nullopt);
  if (before.sound()) return result;  // nothing to repair; harmless leftovers are compact's

  std::string new_data, new_index, err;
  if (!BuildRepaired(data, index, &new_data, &new_index, &result.report, &err)) {
    throw std::runtime_error("cannot repair the notebook in " + dir_value + ": " + err +
                             "; nothing was changed");
  }
  result.kept_data = KeepDamaged(data_path);
  if (index) result.kept_index = KeepDamaged(index_path);
  SyncDirectory(dir_value);
  ReplaceDataFiles(dir, new_data, new_index);
  return result;
}

}  // namespace quor
