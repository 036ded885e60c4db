// The engine's dictionary layer: the three index files of one word index and the operations on
// them (looking words up, adding and removing references, walking the words of a prefix,
// ignoring words), plus the word reader for query text.
//
// Every operation works on one Dictionary, the engine-wide state of a run: the open files, the
// one word record held in memory (`arec`), the one reference block (`brec`) and the cut word
// (`myword`). Nothing here throws. A damaged index (an offset outside its file, a chain that
// loops, a truncated or overlong word, an impossible table size) is a fatal error: the message
// goes to standard error once, `failed` is set, and from then on reads give 0 (so every walk
// ends) and nothing more is written. The caller checks `failed` and ends the run with status 1.

#ifndef QUOR_ENGINE_DICTIO_H_
#define QUOR_ENGINE_DICTIO_H_

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/index_format.h"

namespace quor {

// Where the engine's own texts go: diagnostics (only while `debug` is on) to standard output,
// messages to standard error. With `capture` set both are collected in `out` and `err` instead,
// for tests. After a fatal error everything further is dropped, so the fatal message is last.
struct Console {
  bool debug = false;
  bool capture = false;
  bool silenced = false;
  std::string out;
  std::string err;

  void Diag(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void DiagText(std::string_view text);
  void Error(std::string_view text);
  // Writes the fatal message, one more line end, flushes, and drops everything after it.
  void Fatal(std::string_view text);
};

// One index file. The part that existed when the file was opened is mapped privately: reads
// come from the map, and writes change the map and mark their pages. Bytes appended during the
// run are kept in memory. Flush writes the appended bytes behind the old end first and then the
// marked pages, so an interrupted flush leaves at worst unreachable bytes at the end. With
// `direct` every read and write is a system call at its offset instead: the plain path, kept
// for comparison in tests.
class IndexFile {
 public:
  IndexFile() = default;
  ~IndexFile();
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  // Opens an existing file for reading and writing. Returns false (errno set) on failure.
  bool Open(const std::string& path, bool direct);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  int64_t Size() const { return size_; }
  // Copies `n` bytes at `offset`; false when they are not all inside the file.
  bool Read(int64_t offset, void* dst, size_t n);
  // A pointer to the `n` bytes at `offset` when they lie in memory in one piece; nullptr
  // otherwise, and always with direct access. Valid until the next Write.
  const unsigned char* Peek(int64_t offset, size_t n) const;
  // Writes `n` bytes at `offset`; past the end the file grows (a gap is filled with zero bytes).
  bool Write(int64_t offset, const void* src, size_t n);
  // Puts the appended bytes into the file. Returns false when the system refused.
  bool Flush();
  // Flushes and closes. Returns false when the flush failed.
  bool Close();

 private:
  int fd_ = -1;
  bool direct_ = false;
  std::string path_;
  unsigned char* map_ = nullptr;
  int64_t map_size_ = 0;             // bytes [0, map_size_) are mapped
  std::vector<unsigned char> dirty_;  // per page of the map: changed since opened
  std::vector<unsigned char> tail_;   // bytes [map_size_, size_)
  int64_t size_ = 0;
};

// The word record held in memory (`arec`).
struct WordRecord {
  char status = 0;
  int32_t hashnext = 0;
  int32_t prefnext = 0;
  int32_t firstblock = 0;
  int32_t firstref = 0;
  char word[kMaxWordLength + 1] = {};
};

// The reference block held in memory (`brec`).
struct RefBlock {
  int32_t next = 0;
  int32_t refs[kBlockSlots] = {};
};

// Words met during a run, by word: the offset of the first record of its hash chain that holds
// it, and the number of free reference slots in the blocks behind its head block when known
// (-1 unknown). When the head block is full and that number is 0, a new reference goes straight
// into a new block, where a walk of the whole chain would find no free slot. Open addressing
// over 64-bit hashes of the words; a hash match is confirmed by the caller.
class WordTable {
 public:
  struct Entry {
    uint64_t hash = 0;
    int32_t id = 0;  // 0: empty slot
    int32_t free_behind_head = -1;
  };
  static uint64_t Hash(const char* word) {
    uint64_t h = 14695981039346656037ull;
    for (; *word != '\0'; ++word) h = (h ^ static_cast<unsigned char>(*word)) * 1099511628211ull;
    return h;
  }
  // The entry of a word with hash `h` for which same_word(id) holds, or nullptr.
  template <class SameWord>
  Entry* Find(uint64_t h, SameWord same_word) {
    if (slots_.empty()) return nullptr;
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      Entry& e = slots_[i];
      if (e.id == 0) return nullptr;
      if (e.hash == h && same_word(e.id)) return &e;
    }
  }
  // Adds an entry (the word must not be in the table); pointers to entries become invalid.
  Entry* Insert(uint64_t h, int32_t id) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    ++used_;
    return Place(slots_, mask_, Entry{h, id, -1});
  }
  void Clear() {
    slots_.clear();
    used_ = 0;
    mask_ = 0;
  }

 private:
  static Entry* Place(std::vector<Entry>& slots, size_t mask, const Entry& entry) {
    size_t i = entry.hash & mask;
    while (slots[i].id != 0) i = (i + 1) & mask;
    slots[i] = entry;
    return &slots[i];
  }
  void Grow() {
    std::vector<Entry> bigger(slots_.empty() ? 1024 : 2 * slots_.size());
    size_t mask = bigger.size() - 1;
    for (const Entry& e : slots_) {
      if (e.id != 0) Place(bigger, mask, e);
    }
    slots_.swap(bigger);
    mask_ = mask;
  }
  std::vector<Entry> slots_;
  size_t used_ = 0;
  size_t mask_ = 0;
};

// `wopen` results.
inline constexpr int kOpened = 1;
inline constexpr int kOpenFailed = -2;
inline constexpr int kOpenDamaged = -3;  // fatal: the message is on standard error

// The open dictionary and the engine-wide buffers of the dictionary layer (`dict`).
struct Dictionary {
  IndexFile afile;  // word file
  IndexFile bfile;  // reference file
  IndexFile cfile;  // prefix file
  int32_t cur = 0;  // offset of the record held in arec, 0 when none
  int32_t hashsize = 0;
  WordRecord arec;
  RefBlock brec;
  char myword[kMaxWordLength + 1] = {};

  Console* con = nullptr;  // set by wopen's caller; never null while open
  bool failed = false;     // a fatal error has been reported
  bool direct = false;     // plain file access and no shortcuts (comparison path)

  // wref's position: the next block to read and the slot within brec.
  int32_t wref_next = 0;
  int wref_slot = kBlockSlots;
  int64_t wref_steps = 0;
  // wplook's continuation point.
  int32_t wplook_next = 0;
  int64_t wplook_steps = 0;

  // Shortcuts of the mapped path (never used when `direct`): the words of the hash chains read
  // in full during this run and the words added since, so that a lookup finds its record
  // without walking the chain again; `cur_entry` is the entry of the word last looked up.
  std::vector<char> chain_loaded;
  WordTable words;
  WordTable::Entry* cur_entry = nullptr;
};

// The letter and alphanumeric classes of the engine: ASCII letters and the Windows-1252 letters
// from 192 to 255 without 215 and 247; digits 0-9.
bool isalpha1252(unsigned char c);
bool isalnum1252(unsigned char c);

// The hash of a word (already cut to 25 bytes) before the modulo, as an unsigned number.
uint32_t hash2(const char* word);
// 1-26 for A-Z, 33-58 for a-z, 27-36 for 0-9, else 0.
int letsub(unsigned char c);
// The prefix chain number of a word: 37 * letsub(first) + letsub(second).
int prefix(const char* word);
// A file name from an argument: a last character '"' drops the first and last character; then
// the extension is appended.
std::string addextension(std::string_view name, std::string_view extension);
// Copies at most 25 bytes of `word` into `out` and ends it with NUL.
void savewd(const char* word, char* out);

// Opens the three index files of `name`. Returns kOpened; kOpenFailed with *errtext set to
// "File name %s is too long" or "Cannot open file %s"; or kOpenDamaged when the hash table size
// does not fit the files (fatal message written). `dict.con` must be set.
int wopen(Dictionary& dict, const std::string& name, std::string* errtext);
// Closes the three files, writing back what changed (also after a fatal error: everything
// written before it stays). A failed write-back is a fatal error. Safe to call twice.
void wclose(Dictionary& dict);

// The word id of `word`, 0 when it is not in the dictionary, -1 when it is ignored.
int32_t wlook(Dictionary& dict, const char* word);
// Adds `ref` to `word`, entering the word when new; returns its id (also for an ignored word,
// which keeps no references).
int32_t wadd(Dictionary& dict, const char* word, int32_t ref);
// The references of word `id`: first call with `first` set, then without until it gives 0.
int32_t wref(Dictionary& dict, int32_t id, bool first);
// Removes one occurrence of `ref` from word `id`: 1, or -2 when it was not there.
int wsub(Dictionary& dict, int32_t id, int32_t ref);
// The words that begin with the first `len` bytes of `pre`: first call with `first` set; copies
// the matched word to `matched` (26 bytes) and returns its id, -1 for an ignored word, 0 at the
// end of the chain.
int32_t wplook(Dictionary& dict, const char* pre, int len, char* matched, bool first);
// Sets the status letter of `word` ('I' also drops its references): 1, or -2 when not found.
int wstatus(Dictionary& dict, const char* word, char status);

// Reads one word of query text at `p` into `buffer` (26 bytes, empty when there is no word left)
// and returns the position after it.
const char* oneword(const char* p, char* buffer);

}  // namespace quor

#endif  // QUOR_ENGINE_DICTIO_H_
