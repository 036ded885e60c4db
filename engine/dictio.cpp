/*
 * Keeps a word index in three files: a word file whose table of hash chain heads is followed by
 * word records, a reference file whose first four bytes give the table size and whose blocks hold
 * further references, and a prefix file whose table heads chains keyed by a word's first two
 * characters. IndexFile serves each file from a private map plus an in-memory tail, writing
 * changes back on Flush or Close. The word functions share one Dictionary, whose arec, brec, cur
 * and cursors carry state between calls; once failed is set they return at once until wopen clears
 * it.
 */
#include "engine/dictio.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace quor {

// ---------------------------------------------------------------------------------------------
// Console

void Console::Diag(const char* format, ...) {
  // Diagnostics appear only in debug mode and never after a fatal message.
  if (!debug || silenced) return;
  char small[512];
  va_list ap;
  va_start(ap, format);
  va_list again;
  // vsnprintf consumes its va_list, so a copy is kept for a second pass when the text does not fit
  // the 512-byte buffer.
  va_copy(again, ap);
  int n = std::vsnprintf(small, sizeof small, format, ap);
  va_end(ap);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    DiagText(std::string_view(small, static_cast<size_t>(n)));
  } else {
    // E.g. a 700-character message needs 701 bytes for vsnprintf's NUL, which pop_back then
    // removes.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    big.pop_back();
    DiagText(big);
  }
  va_end(again);
}

void Console::DiagText(std::string_view text) {
  if (!debug || silenced) return;
  if (capture) {
    out.append(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}

void Console::Error(std::string_view text) {
  if (silenced) return;
  if (capture) {
    err.append(text);
  } else {
    // Flushing stdout first keeps the error after any answer text already printed.
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
}

void Console::Fatal(std::string_view text) {
  if (silenced) return;
  Error(text);
  Error("\n");
  if (!capture) std::fflush(stderr);
  // Every later error and diagnostic is dropped once a fatal message has been given.
  silenced = true;
}

// ---------------------------------------------------------------------------------------------
// IndexFile

namespace {
constexpr int64_t kPage = 4096;  // the unit in which changed parts of a map are written back
}  // namespace

IndexFile::~IndexFile() { Close(); }

bool IndexFile::Open(const std::string& path, bool direct) {
  Close();
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // An index the user may only read (a read-only notebook) still answers searches; a change
  // then fails when it is written back.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return false;
  struct stat st;
  // Only regular files are accepted; anything else fails with errno set to EINVAL.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  fd_ = fd;
  path_ = path;
  direct_ = direct;
  size_ = st.st_size;
  map_size_ = 0;
  tail_.clear();
  dirty_.clear();
  // An empty file is not mapped, so all its bytes later live in tail_. MAP_PRIVATE keeps changes
  // in memory; only Flush puts them into the file.
  if (!direct_ && size_ > 0) {
    void* m =
        ::mmap(nullptr, static_cast<size_t>(size_), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd_, 0);
    if (m == MAP_FAILED) {
      direct_ = true;  // some file systems cannot map; the plain path gives the same bytes
    } else {
      map_ = static_cast<unsigned char*>(m);
      map_size_ = size_;
    }
  }
  return true;
}

bool IndexFile::Read(int64_t offset, void* dst, size_t n) {
  // Written as offset > size_ - n so the check cannot overflow; e.g. size_ 100, offset 98, n 4
  // fails because 98 > 96.
  if (offset < 0 || n > static_cast<size_t>(INT64_MAX) ||
      offset > size_ - static_cast<int64_t>(n)) {
    return false;
  }
  auto* out = static_cast<unsigned char*>(dst);
  if (direct_) {
    size_t done = 0;
    while (done < n) {
      // EINTR is retried; a zero return means end of file and counts as failure.
      ssize_t got = ::pread(fd_, out + done, n - done, offset + static_cast<int64_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }
  int64_t end = offset + static_cast<int64_t>(n);
  // A range may span map and tail: bytes below map_size_ come from the map, the rest from tail_ at
  // offset - map_size_, since tail_ begins where the map ends.
  if (offset < map_size_) {
    int64_t upto = std::min(end, map_size_);
    std::memcpy(out, map_ + offset, static_cast<size_t>(upto - offset));
    out += upto - offset;
    offset = upto;
  }
  if (offset < end) {
    std::memcpy(out, tail_.data() + (offset - map_size_), static_cast<size_t>(end - offset));
  }
  return true;
}

// Gives a pointer only when the whole range lies in the map or wholly in the tail; straddling
// ranges and direct files give nullptr, and the caller then copies with Read. A pointer into tail_
// holds only until a Write grows the file, because resizing tail_ may move its bytes.
const unsigned char* IndexFile::Peek(int64_t offset, size_t n) const {
  if (direct_ || offset < 0 || offset > size_ - static_cast<int64_t>(n)) return nullptr;
  int64_t end = offset + static_cast<int64_t>(n);
  if (end <= map_size_) return map_ + offset;
  if (offset >= map_size_) return tail_.data() + (offset - map_size_);
  return nullptr;
}

bool IndexFile::Write(int64_t offset, const void* src, size_t n) {
  // There is no size check: writing past the end extends the file, with any gap filled with zero
  // bytes.
  if (fd_ < 0 || offset < 0) return false;
  const auto* in = static_cast<const unsigned char*>(src);
  int64_t end = offset + static_cast<int64_t>(n);
  if (direct_) {
    size_t done = 0;
    while (done < n) {
      ssize_t put = ::pwrite(fd_, in + done, n - done, offset + static_cast<int64_t>(done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += static_cast<size_t>(put);
    }
    size_ = std::max(size_, end);
    return true;
  }
  // E.g. map_size_ 8192 and a 4-byte write at 8200 make an empty tail_ 12 bytes long, its first 8
  // bytes zero.
  if (end > size_) {
    tail_.resize(static_cast<size_t>(end - map_size_), 0);
    size_ = end;
  }
  if (offset < map_size_) {
    int64_t upto = std::min(end, map_size_);
    // dirty_ is sized on the first write into the map, one flag per 4096-byte page; e.g. 10 bytes
    // written at 4090 mark pages 0 and 1.
    if (dirty_.empty()) dirty_.assign(static_cast<size_t>((map_size_ + kPage - 1) / kPage), 0);
    for (int64_t page = offset / kPage; page <= (upto - 1) / kPage; ++page) {
      dirty_[static_cast<size_t>(page)] = 1;
    }
    std::memcpy(map_ + offset, in, static_cast<size_t>(upto - offset));
    in += upto - offset;
    offset = upto;
  }
  if (offset < end) {
    std::memcpy(tail_.data() + (offset - map_size_), in, static_cast<size_t>(end - offset));
  }
  return true;
}

namespace {

bool WriteAllAt(int fd, const unsigned char* data, size_t n, int64_t offset) {
  size_t done = 0;
  while (done < n) {
    ssize_t put = ::pwrite(fd, data + done, n - done, offset + static_cast<int64_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

bool IndexFile::Flush() {
  // Direct files already hold every write.
  if (fd_ < 0 || direct_) return true;
  // New records and blocks first, then the pages that point to them.
  if (!tail_.empty() && !WriteAllAt(fd_, tail_.data(), tail_.size(), map_size_)) return false;
  const auto pages = static_cast<int64_t>(dirty_.size());
  // Each run of adjacent dirty pages goes out in one write, the last page cut at map_size_. The
  // flags stay set, so every Flush rewrites all pages changed since Open.
  for (int64_t first = 0; first < pages;) {
    if (!dirty_[static_cast<size_t>(first)]) {
      ++first;
      continue;
    }
    int64_t last = first;
    while (last + 1 < pages && dirty_[static_cast<size_t>(last + 1)]) ++last;
    int64_t begin = first * kPage;
    int64_t end = std::min(map_size_, (last + 1) * kPage);
    if (!WriteAllAt(fd_, map_ + begin, static_cast<size_t>(end - begin), begin)) return false;
    first = last + 1;
  }
  return true;
}

bool IndexFile::Close() {
  // Flushes before unmapping, reports false if flushing or closing failed, and resets the fields
  // so the object can be opened again.
  if (fd_ < 0) return true;
  bool ok = Flush();
  if (map_ != nullptr) ::munmap(map_, static_cast<size_t>(map_size_));
  map_ = nullptr;
  map_size_ = 0;
  dirty_.clear();
  tail_.clear();
  tail_.shrink_to_fit();
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  size_ = 0;
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Characters, hash and prefix

bool isalpha1252(unsigned char c) {
  // Letters are the ASCII ones plus every byte from 192 up except 215 and 247.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 192 && c != 215 && c != 247);
}

bool isalnum1252(unsigned char c) { return (c >= '0' && c <= '9') || isalpha1252(c); }

uint32_t hash2(const char* word) {
  // Characters count as signed bytes; the sum wraps at 32 bits.
  auto sc = [](char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))); };
  if (word[0] == '\0') return 0;
  uint32_t h = sc(word[0]);
  for (int k = 1;; k += 2) {
    if (word[k] == '\0') break;
    h += 256u * sc(word[k]);
    if (word[k + 1] == '\0') break;
    h = 2u * h + sc(word[k + 1]);
  }
  return h;
}

int letsub(unsigned char c) {
  // Uppercase letters give 1 to 26, digits 27 to 36, lowercase letters 33 to 58 and any other byte
  // 0.
  if (c >= 'A' && c <= 'Z') return c - 64;
  if (c >= 'a' && c <= 'z') return c - 64;
  if (c >= '0' && c <= '9') return c - 21;
  return 0;
}

int prefix(const char* word) {
  unsigned char first = static_cast<unsigned char>(word[0]);
  // The second byte is not read when the first is the NUL, so an empty word stays in bounds and is
  // chain 0; a one-character word adds 0. E.g. PL gives 16 * kPrefixLetters + 12.
  unsigned char second = first == 0 ? 0 : static_cast<unsigned char>(word[1]);
  return kPrefixLetters * letsub(first) + letsub(second);
}

std::string addextension(std::string_view name, std::string_view extension) {
  std::string out(name);
  // A name ending in a double quote loses its first and last characters before the extension is
  // added, whatever the first one is; a lone quote becomes empty. E.g. "a b" with extension .x
  // gives a b.x.
  if (!out.empty() && out.back() == '"') {
    out = out.size() >= 2 ? out.substr(1, out.size() - 2) : std::string();
  }
  out.append(extension);
  return out;
}

void savewd(const char* word, char* out) {
  // Copies at most kMaxWordLength characters and always ends with a NUL, so out needs
  // kMaxWordLength + 1 bytes; longer words are cut.
  int n = 0;
  while (n < kMaxWordLength && word[n] != '\0') {
    out[n] = word[n];
    ++n;
  }
  out[n] = '\0';
}

// ---------------------------------------------------------------------------------------------
// Record access

namespace {

int32_t Get4(const unsigned char* p) {
  // Integer fields are stored as four bytes, most significant first.
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) |
                              (uint32_t{p[2]} << 8) | uint32_t{p[3]});
}

void Put4(unsigned char* p, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

void Fatal(Dictionary& d, const std::string& text) {
  // Only the first fatal error is reported: failed is set before the message, and the file
  // operations below check it.
  if (d.failed) return;
  d.failed = true;
  d.con->Fatal(text);
}

void Damaged(Dictionary& d, const IndexFile& f, const std::string& what) {
  Fatal(d, "ERROR: Damaged word index file " + f.Path() + ": " + what + "\n");
}

void SeekError(Dictionary& d, int64_t offset) {
  Fatal(d, "Seek error on data file, offset " + std::to_string(offset) + "\n");
}

// Upper bounds on chain lengths: a chain with more links than records or blocks loops.
int64_t RecordBound(const Dictionary& d) {
  // Records follow the table of 4-byte chain heads and none is shorter than kMinWordRecordSize, so
  // a walk taking more steps than this must revisit a record.
  return (d.afile.Size() - 4LL * d.hashsize) / kMinWordRecordSize + 1;
}
int64_t BlockBound(const Dictionary& d) {
  // Likewise for blocks of kBlockSize bytes after the header.
  return (d.bfile.Size() - kReferenceFileHeader) / kBlockSize + 1;
}

// readA: the word record at `offset` into arec.
bool readA(Dictionary& d, int32_t offset) {
  // The offset is checked before reading: it must lie past the hash table and leave room for a
  // minimal record. Up to kWordOffset + kMaxWordLength + 1 bytes are read, fewer at the end of the
  // file. On failure arec and cur keep their earlier values; on success cur names the record now
  // in arec.
  if (d.failed) return false;
  if (offset < 0) {
    SeekError(d, offset);
    return false;
  }
  int64_t size = d.afile.Size();
  // The sum is taken in 64 bits so an offset near INT32_MAX cannot overflow.
  if (offset < 4LL * d.hashsize || offset + int64_t{kMinWordRecordSize} > size) {
    Damaged(d, d.afile, "word record offset " + std::to_string(offset) + " is outside the records");
    return false;
  }
  unsigned char buf[kWordOffset + kMaxWordLength + 1];
  auto avail = static_cast<size_t>(std::min<int64_t>(sizeof buf, size - offset));
  if (!d.afile.Read(offset, buf, avail)) {
    Damaged(d, d.afile, "cannot read offset " + std::to_string(offset));
    return false;
  }
  const unsigned char* w = buf + kWordOffset;
  size_t wavail = avail - kWordOffset;
  const void* nul = std::memchr(w, 0, wavail);
  if (nul == nullptr) {
    std::string so_far(reinterpret_cast<const char*>(w), std::min<size_t>(wavail, kMaxWordLength));
    // With no NUL, fewer than kMaxWordLength + 1 word bytes left means the file ended mid word,
    // else the word overruns its maximum; e.g. a file ending two bytes into WORD reports (WO).
    if (wavail < kMaxWordLength + 1) {
      Fatal(d, "ERROR: End of file reading dictionary word (" + so_far + ")\n");
    } else {
      Damaged(d, d.afile, "the word at offset " + std::to_string(offset) +
                              " is longer than 25 characters (" + so_far + ")");
    }
    return false;
  }
  size_t len = static_cast<size_t>(static_cast<const unsigned char*>(nul) - w);
  d.arec.status = static_cast<char>(buf[kStatusOffset]);
  d.arec.hashnext = Get4(buf + kHashNextOffset);
  d.arec.prefnext = Get4(buf + kPrefNextOffset);
  d.arec.firstblock = Get4(buf + kFirstBlockOffset);
  d.arec.firstref = Get4(buf + kFirstRefOffset);
  std::memcpy(d.arec.word, w, len + 1);
  d.cur = offset;
  return true;
}

// writeA: arec at `offset` of the word file.
void writeA(Dictionary& d, int64_t offset) {
  // Only the fixed fields and the word with its NUL are written, so the record's size follows the
  // word's length.
  if (d.failed) return;
  unsigned char buf[kWordOffset + kMaxWordLength + 1];
  buf[kStatusOffset] = static_cast<unsigned char>(d.arec.status);
  Put4(buf + kHashNextOffset, d.arec.hashnext);
  Put4(buf + kPrefNextOffset, d.arec.prefnext);
  Put4(buf + kFirstBlockOffset, d.arec.firstblock);
  Put4(buf + kFirstRefOffset, d.arec.firstref);
  size_t len = std::strlen(d.arec.word);
  std::memcpy(buf + kWordOffset, d.arec.word, len + 1);
  d.afile.Write(offset, buf, kWordOffset + len + 1);
}

// readB: the block at `offset` into brec.
bool readB(Dictionary& d, int32_t offset) {
  if (d.failed) return false;
  if (offset < 0) {
    SeekError(d, offset);
    return false;
  }
  unsigned char buf[kBlockSize];
  // No block lies in the header. Mapped blocks are decoded in place; otherwise Read copies them
  // and fails for any block not wholly inside the file.
  const unsigned char* p =
      offset < kReferenceFileHeader ? nullptr : d.bfile.Peek(offset, kBlockSize);
  if (p == nullptr) {
    if (offset < kReferenceFileHeader || !d.bfile.Read(offset, buf, kBlockSize)) {
      Damaged(d, d.bfile, "block offset " + std::to_string(offset) + " is outside the blocks");
      return false;
    }
    p = buf;
  }
  d.brec.next = Get4(p);
  for (int s = 0; s < kBlockSlots; ++s) d.brec.refs[s] = Get4(p + 4 + 4 * s);
  return true;
}

void writeB(Dictionary& d, int64_t offset) {
  if (d.failed) return;
  unsigned char buf[kBlockSize];
  Put4(buf, d.brec.next);
  for (int s = 0; s < kBlockSlots; ++s) Put4(buf + 4 + 4 * s, d.brec.refs[s]);
  d.bfile.Write(offset, buf, kBlockSize);
}

// write4 of one integer field.
void WriteField(Dictionary& d, IndexFile& f, int64_t offset, int32_t value) {
  if (d.failed) return;
  unsigned char buf[4];
  Put4(buf, value);
  f.Write(offset, buf, 4);
}

// rhtbl: entry k of a table; an entry beyond the end of a short prefix file is an empty chain.
int32_t rhtbl(Dictionary& d, IndexFile& f, int64_t k) {
  if (d.failed) return 0;
  unsigned char buf[4];
  if (!f.Read(4 * k, buf, 4)) return 0;
  return Get4(buf);
}

void whtbl(Dictionary& d, IndexFile& f, int64_t k, int32_t value) {
  WriteField(d, f, 4 * k, value);
}

// wrn1: the firstref field of the record at `id`.
void wrn1(Dictionary& d, int32_t id, int32_t value) {
  WriteField(d, d.afile, int64_t{id} + kFirstRefOffset, value);
}

int64_t HashChain(const Dictionary& d, const char* word) {
  // wopen keeps hashsize at 1 or more, so the remainder is defined; e.g. AB (16961) with 7 chains
  // lies on chain 0.
  return static_cast<int64_t>(hash2(word) % static_cast<uint32_t>(d.hashsize));
}

// The record at `offset` in memory when it is plainly sound (inside the records, its word ended
// by a NUL in time); nullptr sends the caller to readA, which checks and reports everything.
const unsigned char* PeekRecord(const Dictionary& d, int32_t offset) {
  // Direct files and offsets inside the table never qualify; a record cut by the end of the file
  // or a word with no NUL within kMaxWordLength + 1 bytes gives nullptr as well.
  if (d.direct || offset < 4LL * d.hashsize) return nullptr;
  int64_t avail = std::min<int64_t>(kWordOffset + kMaxWordLength + 1, d.afile.Size() - offset);
  if (avail < kMinWordRecordSize) return nullptr;
  const unsigned char* p = d.afile.Peek(offset, static_cast<size_t>(avail));
  if (p == nullptr || std::memchr(p + kWordOffset, 0, static_cast<size_t>(avail - kWordOffset)) == nullptr) {
    return nullptr;
  }
  return p;
}

// Follows a hash chain from `offset` looking for myword. Records that do not match are
// compared where they lie; the match is read into arec.
int32_t wlook2(Dictionary& d, int32_t offset) {
  // Returns the record's offset, -1 for a word whose status is kStatusIgnored, or 0 when the chain
  // ends or an error was reported.
  const int64_t bound = RecordBound(d);
  int64_t steps = 0;
  while (offset != 0) {
    const unsigned char* p = PeekRecord(d, offset);
    if (p != nullptr &&
        std::strcmp(reinterpret_cast<const char*>(p + kWordOffset), d.myword) != 0) {
      offset = Get4(p + kHashNextOffset);
    } else {
      if (!readA(d, offset)) return 0;
      if (std::strcmp(d.arec.word, d.myword) == 0) {
        // For an ignored word cur still names its record, which wadd returns.
        return d.arec.status == kStatusIgnored ? -1 : offset;
      }
      offset = d.arec.hashnext;
    }
    // Counting steps against RecordBound turns a looping chain into a fatal error instead of an
    // endless walk.
    if (++steps > bound) {
      Damaged(d, d.afile, "a hash chain loops");
      return 0;
    }
  }
  return 0;
}


// Whether the record at `id` holds `word` (for a hash match in the word table).
bool RecordHolds(Dictionary& d, int32_t id, const char* word) {
  const unsigned char* p = PeekRecord(d, id);
  if (p != nullptr) return std::strcmp(reinterpret_cast<const char*>(p + kWordOffset), word) == 0;
  return readA(d, id) && std::strcmp(d.arec.word, word) == 0;
}

WordTable::Entry* FindWord(Dictionary& d, const char* word, uint64_t h) {
  return d.words.Find(h, [&](int32_t id) { return RecordHolds(d, id, word); });
}

// Reads hash chain `chain` from `head` to its end into the word table, keeping for each word
// the first record that holds it.
void LoadChain(Dictionary& d, int64_t chain, int32_t head) {
  // Records whose word belongs to another chain are passed over, and the chain is marked loaded
  // only when the walk ends without error.
  const int64_t bound = RecordBound(d);
  int64_t steps = 0;
  char word[kMaxWordLength + 1];
  for (int32_t offset = head; offset != 0;) {
    int32_t next;
    const unsigned char* p = PeekRecord(d, offset);
    if (p != nullptr) {
      // PeekRecord and readA both ensure a NUL within kMaxWordLength + 1 bytes, so the copy fits
      // word.
      std::strcpy(word, reinterpret_cast<const char*>(p + kWordOffset));
      next = Get4(p + kHashNextOffset);
    } else {
      if (!readA(d, offset)) return;
      std::strcpy(word, d.arec.word);
      next = d.arec.hashnext;
    }
    if (HashChain(d, word) == chain) {
      uint64_t h = WordTable::Hash(word);
      // Keeping only the first holder matches wlook2, which stops at the first record with the
      // word.
      if (FindWord(d, word, h) == nullptr) d.words.Insert(h, offset);
      if (d.failed) return;
    }
    offset = next;
    if (++steps > bound) {
      Damaged(d, d.afile, "a hash chain loops");
      return;
    }
  }
  d.chain_loaded[static_cast<size_t>(chain)] = 1;
}

// wlook2 through the word table: the same result, the chain walked at most once per run.
int32_t CachedLook(Dictionary& d, int64_t chain, int32_t head) {
  d.cur_entry = nullptr;
  // chain_loaded is sized from hashsize on first use, after wopen has set it. Words that wadd
  // creates later enter the table there, so a loaded chain needs no reload.
  if (d.chain_loaded.empty()) d.chain_loaded.assign(static_cast<size_t>(d.hashsize), 0);
  if (!d.chain_loaded[static_cast<size_t>(chain)]) {
    LoadChain(d, chain, head);
    if (d.failed) return 0;
  }
  WordTable::Entry* e = FindWord(d, d.myword, WordTable::Hash(d.myword));
  if (e == nullptr) return 0;
  const int32_t id = e->id;
  // The record is still read so that arec and cur hold it just as after wlook2.
  if (!readA(d, id)) return 0;
  d.cur_entry = e;
  return d.arec.status == kStatusIgnored ? -1 : id;
}

// The word table entry of the word held in arec, when there is one.
WordTable::Entry* CurEntry(Dictionary& d, int32_t id) {
  // Direct mode has no table, and an entry of another record is not returned, so counts change
  // only for the record just looked up or added.
  if (d.direct || d.cur_entry == nullptr || d.cur_entry->id != id) return nullptr;
  return d.cur_entry;
}

// Looks myword up in hash chain `chain` starting at `head`.
int32_t Look(Dictionary& d, int64_t chain, int32_t head) {
  return d.direct ? wlook2(d, head) : CachedLook(d, chain, head);
}

bool OffsetRoom(Dictionary& d, const IndexFile& f, int64_t end) {
  // Offsets are stored in 32 bits, so no file may grow past INT32_MAX bytes.
  if (end <= INT32_MAX) return true;
  Fatal(d, "ERROR: Word index file " + f.Path() + " is full (2 GB)\n");
  return false;
}

// addrn: `ref` into the first free slot of the word's block chain, or a new head block.
void addrn(Dictionary& d, int32_t id, int32_t ref) {
  // The head block is tried first. If it is full, the blocks behind it are walked unless the table
  // entry knows they hold no free slot (free_behind_head 0); a negative count is never changed
  // here, so such a word is walked every time. With no free slot a new block becomes the head,
  // linked to the old one.
  const int32_t head = d.arec.firstblock;
  int32_t offset = head;
  if (offset != 0) {
    if (!readB(d, offset)) return;
    for (int s = 0; s < kBlockSlots; ++s) {
      if (d.brec.refs[s] == 0) {
        d.brec.refs[s] = ref;
        writeB(d, offset);
        return;
      }
    }
    offset = d.brec.next;
  }
  WordTable::Entry* known = CurEntry(d, id);
  if (known == nullptr || known->free_behind_head != 0) {
    const int64_t bound = BlockBound(d);
    int64_t steps = 0;
    while (offset != 0) {
      if (++steps > bound) {
        Damaged(d, d.bfile, "a block chain loops");
        return;
      }
      if (!readB(d, offset)) return;
      for (int s = 0; s < kBlockSlots; ++s) {
        if (d.brec.refs[s] == 0) {
          d.brec.refs[s] = ref;
          writeB(d, offset);
          if (known != nullptr && known->free_behind_head > 0) --known->free_behind_head;
          return;
        }
      }
      offset = d.brec.next;
    }
  }
  // E.g. a full head and free_behind_head 0: no block beyond the head is read, and a block is
  // appended at the current end of the reference file.
  int64_t end = d.bfile.Size();
  if (!OffsetRoom(d, d.bfile, end + kBlockSize)) return;
  d.brec.next = head;
  d.brec.refs[0] = ref;
  for (int s = 1; s < kBlockSlots; ++s) d.brec.refs[s] = 0;
  writeB(d, end);
  // firstblock changes both in the file and in arec, keeping arec in step for further calls on the
  // same word.
  WriteField(d, d.afile, int64_t{id} + kFirstBlockOffset, static_cast<int32_t>(end));
  d.arec.firstblock = static_cast<int32_t>(end);
  // Every block behind the new head is full: the walk above found no free slot, or none was
  // known to exist.
  if (known != nullptr) known->free_behind_head = 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Dictionary operations

int wopen(Dictionary& d, const std::string& name, std::string* errtext) {
  // Names longer than 124 characters are refused before anything is opened.
  if (name.size() > 124) {
    *errtext = "File name " + name + " is too long";
    return kOpenFailed;
  }
  // Clearing failed, cur and the word table lets a reopened Dictionary start with no cached
  // chains.
  d.failed = false;
  d.cur = 0;
  d.chain_loaded.clear();
  d.words.Clear();
  d.cur_entry = nullptr;
  struct Part {
    IndexFile* file;
    const char* ext;
  };
  for (Part p : {Part{&d.afile, kWordFileExtension}, Part{&d.bfile, kReferenceFileExtension},
                 Part{&d.cfile, kPrefixFileExtension}}) {
    std::string path = addextension(name, p.ext);
    // A failure leaves files opened before it open; wclose or the next wopen closes them.
    if (!p.file->Open(path, d.direct)) {
      *errtext = "Cannot open file " + path;
      return kOpenFailed;
    }
  }
  unsigned char buf[4];
  // A reference file shorter than four bytes reads as size 0. The size must be at least 1 and its
  // table must fit in the word file; e.g. 2147483647 entries need about 8 GB. On damage hashsize
  // is 1, so HashChain never divides by zero.
  int64_t n = d.bfile.Read(0, buf, 4) ? Get4(buf) : 0;
  if (n < 1 || 4 * n > d.afile.Size()) {
    d.hashsize = 1;
    Damaged(d, d.bfile, "the hash table size " + std::to_string(n) + " does not fit the word file");
    return kOpenDamaged;
  }
  d.hashsize = static_cast<int32_t>(n);
  return kOpened;
}

void wclose(Dictionary& d) {
  // All three files are closed even when one fails, and one message covers any failure; with no
  // console nothing is reported.
  bool ok = d.afile.Close();
  ok = d.bfile.Close() && ok;
  ok = d.cfile.Close() && ok;
  if (!ok && d.con != nullptr) Fatal(d, "ERROR: Cannot write the word index files\n");
  d.cur = 0;
}

int32_t wlook(Dictionary& d, const char* word) {
  if (d.failed) return 0;
  // The word is cut to kMaxWordLength characters before hashing, so longer words match on their
  // first kMaxWordLength characters.
  savewd(word, d.myword);
  const int64_t chain = HashChain(d, d.myword);
  return Look(d, chain, rhtbl(d, d.afile, chain));
}

int32_t wadd(Dictionary& d, const char* word, int32_t ref) {
  // Adds ref to the word, creating the record when the word is new; a ref of 0 or less only finds
  // or creates it.
  if (d.failed) return 0;
  savewd(word, d.myword);
  const int64_t chain = HashChain(d, d.myword);
  const int32_t head = rhtbl(d, d.afile, chain);
  const int32_t found = Look(d, chain, head);
  if (d.failed) return 0;
  // Ignored words keep no references: the ref is dropped and the record's offset returned.
  if (found == -1) return d.cur;
  if (found > 0) {
    if (ref <= 0) return found;
    // The first reference lives in the record itself, the rest in blocks; a firstref cleared by
    // wsub is refilled first.
    if (d.arec.firstref == 0) {
      d.arec.firstref = ref;
      wrn1(d, found, ref);
    } else {
      addrn(d, found, ref);
    }
    return found;
  }
  const int pchain = prefix(d.myword);
  const int32_t phead = rhtbl(d, d.cfile, pchain);
  // New records are appended and put at the head of both their hash chain and their prefix chain;
  // the room check counts a word of full length.
  const int64_t end = d.afile.Size();
  if (!OffsetRoom(d, d.afile, end + kMinWordRecordSize + kMaxWordLength)) return 0;
  d.arec.status = kStatusInUse;
  d.arec.hashnext = head;
  d.arec.prefnext = phead;
  d.arec.firstblock = 0;
  d.arec.firstref = ref;
  std::memcpy(d.arec.word, d.myword, sizeof d.myword);
  writeA(d, end);
  const auto id = static_cast<int32_t>(end);
  whtbl(d, d.afile, chain, id);
  whtbl(d, d.cfile, pchain, id);
  d.cur = id;
  // The new word enters the word table at once, so its chain need not be reloaded; it has no
  // blocks, so free_behind_head is 0.
  if (!d.direct) {
    d.cur_entry = d.words.Insert(WordTable::Hash(d.myword), id);
    d.cur_entry->free_behind_head = 0;  // no blocks yet
  }
  return id;
}

int32_t wref(Dictionary& d, int32_t id, bool first) {
  // Iterates a word's references: first=true starts at id and returns firstref when set; each
  // later call returns the next nonzero block slot, and 0 ends. The cursor lives in wref_next,
  // wref_slot and brec, so a call that reads other blocks between wref calls, such as addrn or
  // wsub, changes what comes next.
  if (d.failed) return 0;
  if (first) {
    // When cur is id, arec is taken to hold that record already and is not read again.
    if (d.cur != id && !readA(d, id)) return 0;
    d.wref_next = d.arec.firstblock;
    // A slot index of kBlockSlots makes the next step read the first block.
    d.wref_slot = kBlockSlots;
    d.wref_steps = 0;
    if (d.arec.firstref != 0) return d.arec.firstref;
  }
  for (;;) {
    if (d.wref_slot >= kBlockSlots) {
      if (d.wref_next == 0) return 0;
      if (++d.wref_steps > BlockBound(d)) {
        Damaged(d, d.bfile, "a block chain loops");
        return 0;
      }
      if (!readB(d, d.wref_next)) return 0;
      d.wref_next = d.brec.next;
      d.wref_slot = 0;
    }
    // Empty slots, such as those left by wsub, are skipped.
    int32_t value = d.brec.refs[d.wref_slot++];
    if (value != 0) return value;
  }
}

int wsub(Dictionary& d, int32_t id, int32_t ref) {
  // Removes one occurrence of ref: the record's firstref first, else the first matching block
  // slot. Returns 1 on success, -2 when ref is absent or on error.
  if (d.failed) return -2;
  if (d.cur != id && !readA(d, id)) return -2;
  if (d.arec.firstref == ref) {
    d.arec.firstref = 0;
    wrn1(d, id, 0);
    return 1;
  }
  int32_t offset = d.arec.firstblock;
  const int64_t bound = BlockBound(d);
  int64_t steps = 0;
  while (offset != 0) {
    if (!readB(d, offset)) return -2;
    for (int s = 0; s < kBlockSlots; ++s) {
      if (d.brec.refs[s] == ref) {
        d.brec.refs[s] = 0;
        writeB(d, offset);
        WordTable::Entry* known = CurEntry(d, id);
        // Only a slot freed behind the head counts, since addrn checks the head itself; a ref of 0
        // frees nothing.
        if (known != nullptr && known->free_behind_head >= 0 && ref != 0 &&
            offset != d.arec.firstblock) {
          ++known->free_behind_head;
        }
        return 1;
      }
    }
    offset = d.brec.next;
    if (++steps > bound) {
      Damaged(d, d.bfile, "a block chain loops");
      return -2;
    }
  }
  return -2;
}

int32_t wplook(Dictionary& d, const char* pre, int len, char* matched, bool first) {
  // Iterates the words whose first len characters equal pre's: first=true starts at the prefix
  // chain of pre's first two characters, later calls continue at wplook_next. matched receives the
  // whole word. Returns the offset, -1 for an ignored word or 0 at the end; wplook_steps spans
  // calls, so a looping chain is caught across them.
  if (d.failed) return 0;
  int32_t offset;
  if (first) {
    offset = rhtbl(d, d.cfile, prefix(pre));
    d.wplook_steps = 0;
  } else {
    offset = d.wplook_next;
  }
  while (offset != 0) {
    if (++d.wplook_steps > RecordBound(d)) {
      Damaged(d, d.afile, "a prefix chain loops");
      break;
    }
    if (!readA(d, offset)) break;
    if (std::strncmp(d.arec.word, pre, static_cast<size_t>(len)) == 0) {
      std::memcpy(matched, d.arec.word, std::strlen(d.arec.word) + 1);
      d.wplook_next = d.arec.prefnext;
      return d.arec.status == kStatusIgnored ? -1 : offset;
    }
    offset = d.arec.prefnext;
  }
  // The end, or an error, leaves wplook_next 0, so a further call with first false returns 0 at
  // once.
  d.wplook_next = 0;
  return 0;
}

int wstatus(Dictionary& d, const char* word, char status) {
  // Sets a word's status; an ignored word also loses all references, its blocks unlinked but left
  // in the file. A word already ignored is still found, as wlook gives -1 rather than 0 and cur
  // names its record. Returns 1, or -2 when the word is absent.
  if (wlook(d, word) == 0 || d.failed) return -2;
  const int32_t id = d.cur;
  d.arec.status = status;
  if (status == kStatusIgnored) {
    d.arec.firstblock = 0;
    d.arec.firstref = 0;
    if (WordTable::Entry* known = CurEntry(d, id)) known->free_behind_head = 0;
  }
  writeA(d, id);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Word reader

const char* oneword(const char* p, char* buffer) {
  // Reads the next word of p into buffer with ASCII letters upper-cased and returns the position
  // after it; buffer is empty at the end of the text. A comma between digits is dropped (1,000
  // gives 1000), a point or colon before a digit is kept (3.5), slashes and underscores are kept,
  // a closing 's ends the word and is dropped (JOHN'S gives JOHN), and other apostrophes vanish
  // (DON'T gives DONT).
  auto at = [&p](int i) { return static_cast<unsigned char>(p[i]); };
  auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  buffer[0] = '\0';
  while (*p == ' ') ++p;
  while (!isalnum1252(at(0))) {
    if (*p == '\0') return p;
    // Outside a word, an underscore starts a run skipped up to a [ or > character, which the ++p
    // below then passes.
    if (*p == '_') {
      while (*p != '\0' && *p != '[' && *p != '>') ++p;
      if (*p == '\0') return p;
    }
    ++p;
  }
  int n = 0;
  for (;;) {
    unsigned char c = at(0);
    if (isalnum1252(c)) {
      buffer[n++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
      ++p;
    } else if (c == ',' && digit(at(1))) {
      ++p;
      continue;
    } else if ((c == '.' || c == ':') && digit(at(1))) {
      buffer[n++] = static_cast<char>(c);
      ++p;
    } else if (c == '/' || c == '_') {
      buffer[n++] = static_cast<char>(c);
      ++p;
    } else if (c == '\'') {
      if ((at(1) == 's' || at(1) == 'S') && !isalnum1252(at(2))) {
        p += 2;
        break;
      }
      ++p;
      continue;
    } else {
      break;
    }
    // After kMaxWordLength characters the rest of the word, up to a space, is skipped so it cannot
    // start the next word.
    if (n == kMaxWordLength) {
      while (*p != '\0' && *p != ' ') ++p;
      break;
    }
  }
  buffer[n] = '\0';
  return p;
}

}  // namespace quor
