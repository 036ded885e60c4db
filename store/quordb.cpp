#include "store/quordb.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unordered_set>

#include "store/file_io.h"
#include "store/file_set.h"
#include "store/notebook_recovery.h"

namespace quor {
namespace {

constexpr size_t kReadChunk = 64 * 1024;
// A record's header and title nearly always lie in its first few kilobytes: reading lists of
// titles (search results, marked pages) then moves little more than the titles.
constexpr size_t kFirstReadChunk = 4 * 1024;
constexpr std::string_view kNotOpen = "Quorvane database is not open.";
constexpr std::string_view kNoCurrentRecord = "No current record.";
constexpr std::string_view kProtectedMessage = "This record is protected and cannot be changed.";
constexpr std::string_view kDeletedMessage = "This page has been deleted.";
constexpr std::string_view kNoSuchPage = "No such page";
constexpr std::string_view kBadPosition = "Bad record number";

// Reads lines from a position of a file, a chunk at a time, as the record reader of
// record_format.h splits them (a line ends at CR, an LF right after it belongs to the line end).
class LineReader {
 public:
  LineReader(int fd, int64_t offset) : fd_(fd), offset_(offset) {}

  // False at the end of the file or on a read error (error() tells which).
  bool Next(std::string* line) {
    for (;;) {
      size_t cr = buf_.find('\r', pos_);
      if (cr != std::string::npos && (cr + 1 < buf_.size() || eof_)) {
        line->assign(buf_, pos_, cr - pos_);
        pos_ = cr + 1;
        if (pos_ < buf_.size() && buf_[pos_] == '\n') ++pos_;
        return true;
      }
      if (eof_) {
        if (pos_ >= buf_.size()) return false;
        line->assign(buf_, pos_, std::string::npos);
        pos_ = buf_.size();
        return true;
      }
      if (!Fill()) return false;
    }
  }
  int error() const { return error_; }

 private:
  bool Fill() {
    buf_.erase(0, pos_);
    pos_ = 0;
    // Nothing of a notebook lies past the last 24-bit position: a longer (damaged) file ends
    // there for the reader, so no page can grow without bound in memory.
    if (offset_ >= kMaxDataFileSize) {
      eof_ = true;
      return true;
    }
    std::string chunk;
    const size_t chunk_size = filled_ ? kReadChunk : kFirstReadChunk;
    filled_ = true;
    const size_t want =
        static_cast<size_t>(std::min<int64_t>(chunk_size, kMaxDataFileSize - offset_));
    error_ = ReadAt(fd_, offset_, want, &chunk);
    if (error_ != 0) return false;
    if (chunk.empty()) eof_ = true;
    offset_ += static_cast<int64_t>(chunk.size());
    buf_ += chunk;
    return true;
  }

  int fd_;
  int64_t offset_;
  std::string buf_;
  size_t pos_ = 0;
  bool eof_ = false;
  bool filled_ = false;
  int error_ = 0;
};

// Closes a descriptor at the end of a scope.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

void CloseFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

bool Readable(char status) { return status == kStatusActive || status == kStatusProtected; }

}  // namespace

QuorDB::QuorDB() = default;

QuorDB::~QuorDB() {
  if (is_open_) std::fputs("Quorvane database is still open.\n", stderr);
  CloseQuor();
  ForgetSecrets();
}

void QuorDB::RaiseError(std::string message) {
  error_ = message;
  throw QuorError(message);
}

void QuorDB::RaiseReadError(int32_t asked, std::string_view reason) {
  RaiseError("Error reading page " + std::to_string(asked) + "\r\n" + std::string(reason));
}

void QuorDB::RequireOpen() {
  if (!is_open_) RaiseError(std::string(kNotOpen));
}

void QuorDB::ForgetSecrets() {
  WipeString(&password_);
  page_key_.Clear();
  page_key_record_ = 0;
}

// --- Dates and simple fields -------------------------------------------------------------------

double QuorDB::Created() const {
  double v;
  return ParseStamp(created_, &v) ? v : kNoDate;
}

double QuorDB::Modified() const {
  double v;
  return ParseStamp(modified_, &v) ? v : kNoDate;
}

double QuorDB::Reminder() const {
  double v;
  return ParseStamp(reminder_, &v) ? v : kNoDate;
}

void QuorDB::SetReminder(double date) {
  std::string text;
  if (date == kNoDate) {
    text = std::string(kNoDateText);
  } else if (!DateText(date, &text)) {
    RaiseError("Invalid date.");
  }
  std::string old = reminder_;
  reminder_ = text;
  try {
    RewriteHeader();
  } catch (...) {
    reminder_ = old;
    throw;
  }
}

void QuorDB::SetPassword(std::string_view password) {
  if (password == password_) return;
  WipeString(&password_);
  password_.assign(password);
  page_key_.Clear();
}

void QuorDB::SetTitle(std::string_view title) { title_.assign(title.substr(0, title.find('\r'))); }

void QuorDB::SetText(std::string_view text) {
  std::string err;
  if (!TextFitsBody(text, &err)) RaiseError(err);
  text_.assign(text);
  text_is_sealed_ = false;
}

void QuorDB::SetNextRecord(int32_t n) {
  if (n < 0 || n > kMaxRecordNumber) RaiseError("Invalid record number.");
  int32_t old = next_record_;
  next_record_ = n;
  try {
    RewriteHeader();
  } catch (...) {
    next_record_ = old;
    throw;
  }
}

void QuorDB::SetPreviousRecord(int32_t n) {
  if (n < 0 || n > kMaxRecordNumber) RaiseError("Invalid record number.");
  int32_t old = previous_record_;
  previous_record_ = n;
  try {
    RewriteHeader();
  } catch (...) {
    previous_record_ = old;
    throw;
  }
}

// --- Opening and closing -----------------------------------------------------------------------

// Without the lock: the data file and the index as one consistent pair, waiting a little while a
// replacement is under way. Returns the reason of a failure, empty on success (files open).
std::string QuorDB::OpenPairConsistently(const std::string& dir) {
  const std::vector<std::string> names = {std::string(kDataFileMembers[0].target),
                                          std::string(kDataFileMembers[1].target)};
  for (int attempt = 0;; ++attempt) {
    std::vector<int> fds;
    std::string failed;
    const int rc = OpenFileSetConsistently(dir, names, &fds, &failed);
    if (rc == 0) {
      data_fd_ = fds[0];
      index_fd_ = fds[1];
      return "";
    }
    // A missing index is made empty as usual, once the data file opened.
    if (rc == ENOENT && failed == index_path_) return "";
    if (rc != kFileSetBusy) return ErrorText(rc);
    if (attempt + 1 >= kBusyAttempts) return std::string(kNotebookBeingChanged);
    ::usleep(kBusyWaitMicroseconds);
  }
}

void QuorDB::OpenQuor(const std::string& QuorName, bool DoLock, OpenMode mode) {
  if (is_open_ || lock_fd_ >= 0) CloseQuor();
  is_open_ = false;
  const bool read_only = mode == OpenMode::kReadOnly;
  data_path_ = QuorName + std::string(kDataExtension);
  index_path_ = QuorName + std::string(kIndexExtension);
  std::string reason;
  FileHeader header;

  if (DoLock) {
    // flock locks belong to the open file, so a second open in this same process is refused as
    // well; O_CLOEXEC keeps the engine and the scanner from inheriting the lock.
    // flock needs no write access, so a read-only open still keeps out a second window.
    const std::string lock_path = QuorName + std::string(kLockExtension);
    lock_fd_ = read_only ? ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC)
                         : ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock_fd_ < 0) {
      // No lock file in a notebook that cannot be written: no window has it open for writing.
      if (!(read_only && errno == ENOENT)) reason = ErrorText(errno);
    } else if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
      reason = errno == EWOULDBLOCK ? "Database currently in use" : ErrorText(errno);
      CloseFd(&lock_fd_);
    } else if (read_only) {
      // The file stays as it is.
    } else if (std::string now; ReadAt(lock_fd_, 0, 16, &now) == 0 && now == kLockFileContent) {
      // Already says "1": left as it is, which spares a metadata write at every start.
    } else if (::ftruncate(lock_fd_, 0) != 0 || WriteAllAt(lock_fd_, 0, kLockFileContent) != 0) {
      reason = ErrorText(errno ? errno : EIO);
      CloseFd(&lock_fd_);
    }
  }

  // An interrupted replacement of the data file and its index (or of the word index) is finished
  // or undone before anything is read: the lock's holder does it, and a reader without the lock
  // does it when nobody holds the lock, else it opens a consistent pair or waits for one.
  std::string dir;
  const bool notebook = NotebookDirOf(QuorName, &dir);
  // A notebook open read-only cannot be mended: it is read as the interrupted replacement will
  // leave it once finished, through the consistent open.
  if (reason.empty() && notebook && !read_only) {
    try {
      if (lock_fd_ >= 0) {
        RecoverNotebook(dir);
      } else {
        RecoverNotebookUnlessLocked(dir);
      }
    } catch (const FileSetError& e) {
      // Without the lock the notebook may be one we may only read: the consistent open decides.
      if (lock_fd_ >= 0) reason = e.what();
    }
  }
  if (reason.empty() && notebook && (!DoLock || read_only)) reason = OpenPairConsistently(dir);

  if (reason.empty() && data_fd_ < 0) {
    data_fd_ = ::open(data_path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (data_fd_ < 0) reason = ErrorText(errno);
  }
  if (reason.empty()) {
    LineReader reader(data_fd_, 0);
    std::string line;
    if (!reader.Next(&line)) {
      reason = reader.error() ? ErrorText(reader.error()) : std::string(kPastEnd);
    } else if (line.empty() || line[0] != kFileHeaderMark) {
      reason = std::string(kInvalidFormat);
    } else if (!ParseFileHeader(line, &header, &reason)) {
      if (reason.empty()) reason = std::string(kInvalidFormat);
    }
  }

  if (reason.empty() && index_fd_ < 0) {
    index_fd_ = read_only ? ::open(index_path_.c_str(), O_RDONLY | O_CLOEXEC)
                          : ::open(index_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (index_fd_ < 0) reason = ErrorText(errno);
  }

  if (!reason.empty()) {
    CloseFd(&data_fd_);
    CloseFd(&index_fd_);
    // A lock taken for a failed open is released, so that the caller may try again.
    CloseFd(&lock_fd_);
    RaiseError("Error opening Quorvane database\r\n" + data_path_ + "\r\n" + reason);
  }

  header_a_ = header.header_a;
  header_b_ = header.header_b;
  last_ = header.last;
  header_c_ = header.header_c;
  header_d_ = header.header_d;
  home_key_ = header.home_key;
  read_only_ = read_only;
  is_open_ = true;
}

void QuorDB::CloseQuor() {
  is_open_ = false;
  read_only_ = false;
  key_ = 0;
  CloseFd(&data_fd_);
  CloseFd(&index_fd_);
  CloseFd(&lock_fd_);
  ForgetSecrets();
}

// --- Reading -----------------------------------------------------------------------------------

int64_t QuorDB::GetIndex(int32_t n) const {
  if (index_fd_ < 0 || n <= 0 || n > kMaxRecordNumber) return 0;
  std::string bytes;
  if (ReadAt(index_fd_, int64_t{n} * kIndexEntrySize, kIndexEntrySize, &bytes) != 0 ||
      bytes.size() != static_cast<size_t>(kIndexEntrySize))
    return 0;
  return DecodeIndexEntry(reinterpret_cast<const unsigned char*>(bytes.data()));
}

bool QuorDB::Exists(int32_t Key) const { return is_open_ && GetIndex(Key) != 0; }

bool QuorDB::ReadHeaderAt(int64_t position, RecordHeader* out, std::string* err) {
  if (position < 1) {
    *err = std::string(kBadPosition);
    return false;
  }
  LineReader reader(data_fd_, position - 1);
  std::string line;
  if (!reader.Next(&line)) {
    *err = reader.error() ? ErrorText(reader.error()) : std::string(kPastEnd);
    return false;
  }
  return ParseHeader(line, out, err);
}

void QuorDB::ReadCopy(int32_t asked, bool whole) {
  if (!is_open_) RaiseReadError(asked, kNotOpen);
  const int64_t position = GetIndex(asked);
  if (whole && position == 0) RaiseReadError(asked, kNoSuchPage);
  if (position < 1) RaiseReadError(asked, kBadPosition);

  LineReader reader(data_fd_, position - 1);
  std::string line;
  auto next = [&]() {
    if (!reader.Next(&line))
      RaiseReadError(asked, reader.error() ? ErrorText(reader.error()) : std::string(kPastEnd));
  };
  next();
  RecordHeader h;
  std::string err;
  if (!ParseHeader(line, &h, &err)) RaiseReadError(asked, err);
  status_ = h.status;
  key_ = h.key;
  stored_cipher_ = h.cipher;
  encrypted_ = h.encrypted();
  form_ = h.form;
  created_ = h.created;
  reminder_ = h.reminder;
  modified_ = h.modified;
  next_record_ = h.next_record;
  previous_record_ = h.previous_record;
  text_is_sealed_ = false;
  sealed_body_.clear();
  if (page_key_record_ != key_) {
    page_key_.Clear();
    page_key_record_ = 0;
  }
  if (h.key != asked) {
    RaiseReadError(asked, "Read record " + std::to_string(asked) + " but header says it is " +
                              std::to_string(h.key));
  }
  if (!Readable(h.status)) {
    RaiseReadError(asked, "Record " + std::to_string(asked) +
                              " has invalid status: " + std::string(1, h.status));
  }
  next();
  title_ = line;
  text_.clear();
  if (!whole) return;

  next();
  if (line.compare(0, kBodyOpen.size(), kBodyOpen) != 0)
    RaiseReadError(asked, "Expected <BODY> in record " + std::to_string(asked));
  std::string text = line.substr(kBodyOpen.size());
  for (;;) {
    next();
    if (line == kBodyClose) break;
    text += kLineEnd;
    text += line;
  }
  text_ = std::move(text);
  if (encrypted_) {
    sealed_body_ = text_;
    text_is_sealed_ = true;
  }
}

void QuorDB::SeekQuor(int32_t Key) { ReadCopy(Key, true); }

void QuorDB::SeekTitle(int32_t Key) { ReadCopy(Key, false); }

void QuorDB::MoveHome() {
  if (home_key_ <= 0) RaiseError("No Home Page.");
  SeekQuor(home_key_);
}

void QuorDB::Decrypt(std::string_view Password) {
  SetPassword(Password);
  if (password_.empty() || !encrypted_ || (sealed_body_.empty() && !text_is_sealed_)) return;
  if (stored_cipher_ == kCipherSealed - '0') {
    std::string clear;
    switch (OpenSealed(sealed_body_, password_, &page_key_, &clear)) {
      case OpenResult::kOk:
        text_ = std::move(clear);
        text_is_sealed_ = false;
        page_key_record_ = key_;
        return;
      case OpenResult::kWrongPassword:
        // The wrong password is not kept: storing the page later must not seal it under it.
        ForgetSecrets();
        text_ = sealed_body_;
        text_is_sealed_ = true;
        RaiseError(std::string(kWrongPassword));
      case OpenResult::kDamaged:
        ForgetSecrets();
        RaiseError(std::string(kEncryptedTextDamaged));
      case OpenResult::kNoMemory:
        RaiseError("Not enough memory to open the encrypted page.");
    }
  }
  // The old XOR form cannot tell a wrong password; it gives a meaningless text.
  std::string raw;
  if (!FromHex(sealed_body_, &raw)) RaiseError(std::string(kEncryptedTextDamaged));
  std::string key = MakeKey(password_);
  text_ = XorText(raw, key);
  WipeString(&key);
  text_is_sealed_ = false;
}

void QuorDB::Decrypt(std::string_view Password, std::string_view OldPassword) {
  if (OldPassword.empty() || OldPassword == Password || !encrypted_ ||
      (sealed_body_.empty() && !text_is_sealed_)) {
    Decrypt(Password);
    return;
  }
  if (stored_cipher_ == kCipherSealed - '0') {
    try {
      Decrypt(Password);
      return;
    } catch (const QuorError&) {
      if (error_ != kWrongPassword) throw;
    }
  }
  Decrypt(OldPassword);
  SetPassword(Password);
}

// --- Writing -----------------------------------------------------------------------------------

int64_t QuorDB::DataSize() {
  struct stat st;
  if (::fstat(data_fd_, &st) != 0)
    RaiseError("Error writing Quorvane database\r\n" + data_path_ + "\r\n" + ErrorText(errno));
  return st.st_size;
}

int QuorDB::OpenForWriting() {
  // Every change comes through here before it touches a file.
  if (read_only_) RaiseError(std::string(kReadOnlyNotebook));
  int fd = ::open(data_path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0)
    RaiseError("Error writing Quorvane database\r\n" + data_path_ + "\r\n" + ErrorText(errno));
  return fd;
}

void QuorDB::WriteAt(int fd, int64_t position, std::string_view bytes, std::string_view what) {
  int err = WriteAllAt(fd, position - 1, bytes);
  if (err != 0)
    RaiseError("Error writing Quorvane database\r\n" + std::string(what) + "\r\n" + ErrorText(err));
}

void QuorDB::Sync(int fd, std::string_view what) {
  int err = SyncData(fd);
  if (err != 0)
    RaiseError("Error writing Quorvane database\r\n" + std::string(what) + "\r\n" + ErrorText(err));
}

void QuorDB::PutIndex(int32_t n, int64_t position) {
  unsigned char bytes[kIndexEntrySize];
  EncodeIndexEntry(position, bytes);
  WriteAt(index_fd_, int64_t{n} * kIndexEntrySize + 1,
          std::string_view(reinterpret_cast<const char*>(bytes), kIndexEntrySize), index_path_);
}

RecordHeader QuorDB::CurrentHeader(char status) const {
  RecordHeader h;
  h.status = status;
  h.key = key_;
  h.cipher = stored_cipher_;
  h.form = form_;
  h.created = created_;
  h.reminder = reminder_;
  h.modified = modified_;
  h.next_record = next_record_;
  h.previous_record = previous_record_;
  return h;
}

void QuorDB::ResetForNew() {
  key_ = 0;
  status_ = kStatusNew;
  form_ = 0;
  encrypted_ = false;
  stored_cipher_ = 0;
  text_is_sealed_ = false;
  sealed_body_.clear();
  if (!DateText(NowValue(), &created_)) created_ = std::string(kNoDateText);
  reminder_ = std::string(kNoDateText);
  title_.clear();
  text_.clear();
  page_key_.Clear();
  page_key_record_ = 0;
}

void QuorDB::AddNew() {
  next_record_ = 0;
  previous_record_ = 0;
  ResetForNew();
}

void QuorDB::Attach() {
  if (key_ <= 0) RaiseError(std::string(kNoCurrentRecord));
  previous_record_ = key_;
  ResetForNew();
}

void QuorDB::Edit() {
  // A deleted page stays deleted: storing it would need the index entry it no longer has.
  if (status_ == kStatusProtected || status_ == kStatusNew || status_ == kStatusDeleted) return;
  status_ = kStatusEditing;
}

void QuorDB::Update() {
  switch (status_) {
    case kStatusProtected:
      RaiseError(std::string(kProtectedMessage));
    case kStatusNew:
      StoreNew(kStatusActive);
      return;
    case kStatusEditing:
      StoreEdited(kStatusActive);
      return;
    case kStatusActive:
      RaiseError("Update without AddNew or Edit.");
    default:
      return;
  }
}

// The body as it goes to disk and the digit for column 9. Raises before anything is written.
std::string QuorDB::BodyToStore(int* cipher) {
  if (encrypted_) {
    if (text_is_sealed_) {
      // Never opened with its password: the stored form goes back unchanged.
      *cipher = stored_cipher_;
      return text_;
    }
    if (password_.empty()) RaiseError(std::string(kNoPassword));
    if (!page_key_.valid() || page_key_record_ != key_) {
      if (!page_key_.DeriveNew(password_)) RaiseError("Not enough memory to encrypt the page.");
      page_key_record_ = key_;
    }
    *cipher = kCipherSealed - '0';
    return SealText(text_, page_key_);
  }
  if (text_is_sealed_) RaiseError(std::string(kTextStillSealed));
  *cipher = 0;
  return text_;
}

void QuorDB::CheckAppend(int64_t size, size_t bytes) {
  if (size + static_cast<int64_t>(bytes) > kMaxDataFileSize) RaiseError(std::string(kDataFileFull));
}

// The copy of the page in memory as record `key` with `status`, stamped now; the stamp goes to
// `modified`.
std::string QuorDB::RecordCopy(char status, int32_t key, int cipher, const std::string& body,
                               std::string* modified) const {
  if (!StampText(NowValue(), modified)) *modified = "00000000000000";
  RecordHeader h = CurrentHeader(status);
  h.key = key;
  h.cipher = cipher;
  h.modified = *modified;
  return FormatRecordCopy(h, title_, body);
}

// Writes a record copy at the end of the data file (`size` bytes long) and points index entry n
// at it, each flushed to disk before the next.
void QuorDB::AppendCopy(int fd, int64_t size, int32_t n, const std::string& bytes) {
  WriteAt(fd, size + 1, bytes, data_path_);
  Sync(fd, data_path_);
  PutIndex(n, size + 1);
  Sync(index_fd_, index_path_);
}

void QuorDB::StoreNew(char status) {
  RequireOpen();
  // A number whose index entry is already set was given out by a store that was cut short
  // before the file header was written; it is skipped, never overwritten.
  int32_t n = last_ + 1;
  while (n <= kMaxRecordNumber && GetIndex(n) != 0) ++n;
  if (n > kMaxRecordNumber || n <= 0) RaiseError(std::string(kNoRecordNumbersLeft));

  // Neighbours that cannot be read (a damaged or missing page) are left alone.
  auto neighbour = [&](int32_t record) -> int64_t {
    if (record <= 0) return 0;
    int64_t pos = GetIndex(record);
    RecordHeader h;
    std::string err;
    if (pos == 0 || !ReadHeaderAt(pos, &h, &err) || h.key != record || !Readable(h.status))
      return 0;
    return pos;
  };
  const int64_t prev_pos = neighbour(previous_record_);
  const int64_t next_pos = neighbour(next_record_);

  const int32_t old_key = key_;
  key_ = n;  // the page key (if any) is derived for this record
  int cipher = 0;
  std::string body;
  try {
    body = BodyToStore(&cipher);
  } catch (...) {
    key_ = old_key;
    throw;
  }
  key_ = old_key;
  std::string modified;
  const std::string bytes = RecordCopy(status, n, cipher, body, &modified);
  const int64_t size = DataSize();
  CheckAppend(size, bytes.size());

  const int fd = OpenForWriting();
  FdCloser closer(fd);
  AppendCopy(fd, size, n, bytes);
  FileHeader fh{header_a_, header_b_, n, header_c_, header_d_, home_key_};
  WriteAt(fd, 1, FormatFileHeader(fh), data_path_);
  Sync(fd, data_path_);

  // The page is stored; the neighbours' links follow.
  last_ = n;
  key_ = n;
  status_ = status;
  modified_ = modified;
  stored_cipher_ = cipher;
  sealed_body_ = cipher != 0 ? body : std::string();
  if (prev_pos > 0) {
    WriteAt(fd, prev_pos + static_cast<int64_t>(kNextOffset), SixDigits(n), data_path_);
    Sync(fd, data_path_);
  }
  if (next_pos > 0) {
    WriteAt(fd, next_pos + static_cast<int64_t>(kPreviousOffset), SixDigits(n), data_path_);
    Sync(fd, data_path_);
  }
}

void QuorDB::StoreEdited(char status) {
  RequireOpen();
  const int64_t old_pos = GetIndex(key_);
  if (old_pos == 0) RaiseReadError(key_, kNoSuchPage);
  RecordHeader old;
  std::string err;
  if (!ReadHeaderAt(old_pos, &old, &err)) RaiseReadError(key_, err);
  if (old.key != key_ || !Readable(old.status)) RaiseError(std::string(kDeletedMessage));

  int cipher = 0;
  const std::string body = BodyToStore(&cipher);
  std::string modified;
  const std::string bytes = RecordCopy(status, key_, cipher, body, &modified);
  const int64_t size = DataSize();
  CheckAppend(size, bytes.size());

  // New copy, then the index entry, and only then the old copy marked "D": a crash at any point
  // leaves the page readable as it was or as it became.
  const int fd = OpenForWriting();
  FdCloser closer(fd);
  AppendCopy(fd, size, key_, bytes);
  status_ = status;
  modified_ = modified;
  stored_cipher_ = cipher;
  sealed_body_ = cipher != 0 ? body : std::string();
  WriteAt(fd, old_pos + static_cast<int64_t>(kStatusOffset), std::string(1, kStatusDeleted),
          data_path_);
  Sync(fd, data_path_);
}

void QuorDB::Delete() {
  if (status_ == kStatusProtected) RaiseError(std::string(kProtectedMessage));
  RemoveRecord();
  status_ = kStatusDeleted;
}

void QuorDB::RemoveRecord() {
  RequireOpen();
  if (key_ <= 0) RaiseError(std::string(kNoCurrentRecord));
  const int64_t pos = GetIndex(key_);
  RecordHeader own;
  std::string err;
  if (pos == 0 || status_ == kStatusDeleted) RaiseError(std::string(kDeletedMessage));
  if (!ReadHeaderAt(pos, &own, &err)) RaiseReadError(key_, err);
  if (own.key != key_ || !Readable(own.status)) RaiseError(std::string(kDeletedMessage));

  auto neighbour = [&](int32_t record) -> int64_t {
    if (record <= 0) return 0;
    int64_t p = GetIndex(record);
    RecordHeader h;
    std::string e;
    if (p == 0 || !ReadHeaderAt(p, &h, &e) || h.key != record || !Readable(h.status)) return 0;
    return p;
  };
  const int64_t prev_pos = neighbour(previous_record_);
  const int64_t next_pos = neighbour(next_record_);

  // The index entry goes first: a copy marked "D" that the index still names would read as an
  // error, while an "A" copy that no entry names is never seen.
  const int fd = OpenForWriting();
  FdCloser closer(fd);
  PutIndex(key_, 0);
  Sync(index_fd_, index_path_);
  status_ = kStatusDeleted;
  WriteAt(fd, pos + static_cast<int64_t>(kStatusOffset), std::string(1, kStatusDeleted),
          data_path_);
  Sync(fd, data_path_);
  if (prev_pos > 0) {
    WriteAt(fd, prev_pos + static_cast<int64_t>(kNextOffset), SixDigits(next_record_), data_path_);
    Sync(fd, data_path_);
  }
  if (next_pos > 0) {
    WriteAt(fd, next_pos + static_cast<int64_t>(kPreviousOffset), SixDigits(previous_record_),
            data_path_);
    Sync(fd, data_path_);
  }
}

void QuorDB::Protect() {
  switch (status_) {
    case kStatusProtected:
      return;
    case kStatusDeleted:
      RaiseError(std::string(kDeletedMessage));
    case kStatusNew:
      StoreNew(kStatusProtected);  // stored straight away as protected
      return;
    case kStatusEditing:
      StoreEdited(kStatusProtected);
      return;
    default: {
      const char old = status_;
      status_ = kStatusProtected;
      try {
        RewriteHeader();
      } catch (...) {
        status_ = old;
        throw;
      }
    }
  }
}

void QuorDB::Unprotect() {
  if (status_ != kStatusProtected) RaiseError("This page was not protected.");
  status_ = kStatusActive;
  try {
    RewriteHeader();
  } catch (...) {
    status_ = kStatusProtected;
    throw;
  }
  Edit();
}

// Writes the current record's header over its stored copy. A page being edited is stored as "A"
// (its stored copy is an ordinary one); a new page has no stored copy yet, so the change waits in
// memory until it is stored. Column 9 keeps what the stored body is, whatever the flag in memory.
void QuorDB::RewriteHeader() {
  if (status_ == kStatusNew) return;
  if (status_ == kStatusDeleted) RaiseError(std::string(kDeletedMessage));
  RequireOpen();
  const int64_t pos = GetIndex(key_);
  if (pos == 0) RaiseReadError(key_, kNoSuchPage);
  RecordHeader old;
  std::string err;
  if (!ReadHeaderAt(pos, &old, &err)) RaiseReadError(key_, err);
  if (old.key != key_ || !Readable(old.status)) RaiseError(std::string(kDeletedMessage));
  RecordHeader h = CurrentHeader(status_ == kStatusEditing ? kStatusActive : status_);
  h.cipher = old.cipher;
  const int fd = OpenForWriting();
  FdCloser closer(fd);
  WriteAt(fd, pos, FormatHeader(h), data_path_);
  Sync(fd, data_path_);
}

void QuorDB::SetHomePage() {
  if (key_ <= 0) RaiseError(std::string(kNoCurrentRecord));
  RequireOpen();
  const int fd = OpenForWriting();
  FdCloser closer(fd);
  FileHeader fh{header_a_, header_b_, last_, header_c_, header_d_, key_};
  WriteAt(fd, 1, FormatFileHeader(fh), data_path_);
  Sync(fd, data_path_);
  home_key_ = key_;
}

// Whether `target` is reached from `start` by following next links, or `start` from `target` by
// following previous links. Stops at a link that cannot be read and at a loop already on disk.
bool QuorDB::InChainOf(int32_t start, int32_t target) {
  for (int direction = 0; direction < 2; ++direction) {
    std::unordered_set<int32_t> seen;
    int32_t at = direction == 0 ? start : target;
    const int32_t goal = direction == 0 ? target : start;
    while (at > 0 && seen.insert(at).second) {
      if (at == goal) return true;
      RecordHeader h;
      std::string err;
      const int64_t pos = GetIndex(at);
      if (pos == 0 || !ReadHeaderAt(pos, &h, &err) || h.key != at) break;
      at = direction == 0 ? h.next_record : h.previous_record;
    }
  }
  return false;
}

void QuorDB::SetNext(int32_t Target) {
  if (key_ <= 0) RaiseError(std::string(kNoCurrentRecord));
  RequireOpen();
  const int32_t current = key_;
  auto back_to_current = [&](const std::string& message) {
    try {
      SeekQuor(current);
    } catch (const QuorError&) {
    }
    RaiseError(message);
  };
  if (Target == current) back_to_current(std::string(kChainLoop));
  try {
    SeekQuor(Target);
  } catch (const QuorError& e) {
    back_to_current(e.what());
  }
  if (previous_record_ != 0) back_to_current("Target attached elsewhere.");
  // The target heads its own chain; the current page being in that chain would close a loop.
  if (InChainOf(Target, current)) back_to_current(std::string(kChainLoop));
  previous_record_ = current;
  RewriteHeader();
  SeekQuor(current);
  next_record_ = Target;
  RewriteHeader();
}

void QuorDB::NoNext() {
  if (key_ <= 0) RaiseError(std::string(kNoCurrentRecord));
  if (next_record_ <= 0) RaiseError("No next record.");
  RequireOpen();
  const int32_t current = key_;
  const int32_t next = next_record_;
  bool next_readable = true;
  try {
    SeekQuor(next);
  } catch (const QuorError&) {
    next_readable = false;  // nothing to unlink on that side
  }
  if (next_readable) {
    previous_record_ = 0;
    RewriteHeader();
  }
  SeekQuor(current);
  next_record_ = 0;
  RewriteHeader();
}

}  // namespace quor
