/*
 * Checks a notebook's data file (quor.qdb) and its index file (quor.ix0) and reports faults, which
 * make the notebook unsound, and harmless leftovers, which the store or compaction removes.
 * Checker::Run works on the two files in memory in a fixed order: file header, a scan of every
 * record copy (jumping over lines that belong to no copy), index entries against copies, every
 * live copy against its index entry, home page, and chain links and loops. The scan fills copies_
 * and by_position_. CheckIndex uses them to fill named_, and the later stages read named_.
 * CheckNotebook first repairs what an interrupted replacement left, unless another program holds
 * the lock. It then reads both files as one consistent pair, retrying while a replacement is under
 * way, and adds notes about leftover files. CheckReport caps how many texts it stores.
 */
#include "tools/notebook_check.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "store/page_cipher.h"
#include "store/record_format.h"
#include <unistd.h>

#include "store/file_set.h"
#include "store/notebook_recovery.h"
#include "tools/notebook_compact.h"
#include "tools/quortool.h"

namespace quor {

namespace {

// A sealed body holds at least the salt, the nonce and the authenticator, two digits a byte.
constexpr size_t kMinSealedDigits = 2 * (kSaltSize + kNonceSize + kMacSize);
// Lines quoted in a fault are cut to this many characters.
constexpr size_t kQuoteLength = 60;
// Pages of a loop named in its fault.
constexpr size_t kLoopPagesShown = 10;

// Prefixes each text with "position N: " and passes it to the report either as a fault or as
// harmless.
class Faults {
 public:
  explicit Faults(CheckReport* report) : report_(report) {}
  void Add(std::string text) { report_->AddFault(std::move(text)); }
  void At(int64_t position, const std::string& text) {
    Add("position " + std::to_string(position) + ": " + text);
  }
  void HarmlessAt(int64_t position, const std::string& text) {
    report_->AddHarmless("position " + std::to_string(position) + ": " + text);
  }

 private:
  CheckReport* report_;
};

// A line as it may be shown: printable ASCII kept, other bytes as \xNN, cut to kQuoteLength.
std::string Quote(std::string_view line) {
  // Backslash and double quote are escaped as well, so the quoted text is never ambiguous. A tab
  // becomes \x09. A line of 61 or more characters shows its first 60 and then "...".
  std::string out = "\"";
  for (size_t i = 0; i < line.size() && i < kQuoteLength; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      // "\xNN" is four characters plus the terminating NUL, so 8 bytes is enough.
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  if (line.size() > kQuoteLength) out += "...";
  return out + "\"";
}

bool AllDigits(std::string_view text) {
  // An empty field is not digits, so a missing field can never pass as a number.
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Does no checking of its own; callers must run AllDigits first. "07" gives 7.
int Digits(std::string_view text) {
  int n = 0;
  for (char c : text) n = n * 10 + (c - '0');
  return n;
}

// 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A real calendar date "MMddyyyy" (years 1 to 9999), optionally followed by "hhmmss".
bool RealDate(std::string_view text, bool with_time) {
  // The layout is month, day, year. "02292024" is day 29 of February in a leap year and passes,
  // while "02292023" fails.
  if (text.size() != (with_time ? kStampWidth : kDateWidth) || !AllDigits(text)) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = Digits(text.substr(0, 2));
  int day = Digits(text.substr(2, 2));
  int year = Digits(text.substr(4, 4));
  // The month is checked before it indexes kDays, which keeps the index in 0 to 11.
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  int days = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day > days) return false;
  if (!with_time) return true;
  // The time follows the date as hhmmss at offsets 8, 10 and 12, so "12312024235959" passes and an
  // hour of 24 fails.
  return Digits(text.substr(8, 2)) < 24 && Digits(text.substr(10, 2)) < 60 &&
         Digits(text.substr(12, 2)) < 60;
}

bool UpperHex(std::string_view text) {
  // An empty text counts as hexadecimal here; the length is judged by the caller.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Takes the next line and says how it ended: "\r\n", "\r" or "" (end of data).
bool TakeLine(std::string_view data, size_t* pos, std::string_view* line, std::string_view* end) {
  size_t start = *pos;
  if (!NextLine(data, pos, line)) return false;
  // The terminator is the slice between the end of the line's text and the new position. For
  // "ab\r\ncd" read from 0, line is "ab", pos becomes 4 and end is "\r\n".
  size_t line_end = start + line->size();
  *end = data.substr(line_end, *pos - line_end);
  return true;
}

// A line that a reader would take for a record header: 54 characters, "R", a state letter on
// disk, and fields that parse.
bool LooksLikeHeader(std::string_view line) {
  if (line.size() != kRecordHeaderLength || line[0] != kRecordMark) return false;
  char s = line[kStatusOffset];
  // The state letter is tested before parsing, because a parsed header may still carry a state
  // other than A, P or D (CheckHeaderFields reports such states).
  if (s != kStatusActive && s != kStatusProtected && s != kStatusDeleted) return false;
  RecordHeader h;
  std::string err;
  return ParseHeader(line, &h, &err) && AllDigits(line.substr(kKeyOffset, kKeyWidth));
}

// One record copy found by the scan, whether broken or whole.
struct Copy {
  int64_t position = 0;  // 1-based
  RecordHeader header;
  bool sound = false;  // the copy as a whole can be read
};

class Checker {
 public:
  Checker(std::string_view data, std::optional<std::string_view> index)
      : data_(data), index_(index), faults_(&report_) {}

  CheckReport Run() {
    // With no data at all, this single fault is the whole report and no other stage runs.
    if (data_.empty()) {
      faults_.Add("the data file is empty: it has no file header line");
      return std::move(report_);
    }
    // An oversized file is a fault, but the check goes on.
    if (static_cast<int64_t>(data_.size()) > kMaxDataFileSize) {
      faults_.Add("the data file has " + std::to_string(data_.size()) +
                  " bytes, more than the largest position 16777215");
    }
    // The order matters: CheckIndex needs every copy found by the scan, and the three stages after
    // it need named_.
    size_t pos = CheckFileHeader();
    ScanRecords(pos);
    CheckIndex();
    CheckCopiesNamed();
    CheckHomePage();
    CheckChains();
    return std::move(report_);
  }

 private:
  void LineEnd(int64_t position, std::string_view end, const char* what) {
    // Only kLineEnd is accepted. An empty end means the data stopped in the middle of the line.
    if (end == kLineEnd) return;
    faults_.At(position,
               std::string(what) + (end.empty() ? " has no line end (the file is cut short)"
                                                : " ends with CR without LF"));
  }

  size_t CheckFileHeader() {
    size_t pos = 0;
    std::string_view line, end;
    // The result of TakeLine is ignored here because the data is not empty, so a first line
    // exists.
    TakeLine(data_, &pos, &line, &end);
    LineEnd(1, end, "the file header line");
    FileHeader h;
    std::string err;
    // When the header fails to parse, header_ok_ stays false, and all later tests of Last and
    // HomeKey are skipped.
    if (!ParseFileHeader(line, &h, &err)) {
      faults_.At(
          1, "file header " + Quote(line) + ": " + err +
                 (err == kInvalidFormat ? " (25 characters beginning with \"H\" expected)" : ""));
      return pos;
    }
    struct Field {
      size_t offset, width;
      const char* name;
    };
    static constexpr Field kFields[] = {{kHeaderAOffset, kHeaderAWidth, "HeaderA"},
                                        {kHeaderBOffset, kHeaderBWidth, "HeaderB"},
                                        {kLastOffset, kLastWidth, "Last"},
                                        {kHeaderCOffset, kHeaderCWidth, "HeaderC"},
                                        {kHomeKeyOffset, kHomeKeyWidth, "HomeKey"}};
    // A header can parse while its fields are not all digits. Only all-digit fields make Last and
    // HomeKey trusted and copied into the report.
    bool digits = true;
    for (const Field& f : kFields) {
      if (!AllDigits(line.substr(f.offset, f.width))) {
        faults_.At(1, std::string("file header field ") + f.name + " " +
                          Quote(line.substr(f.offset, f.width)) + " is not " +
                          std::to_string(f.width) + " digits");
        digits = false;
      }
    }
    if (digits) {
      header_ok_ = true;
      report_.last = h.last;
      report_.home_key = h.home_key;
    }
    return pos;
  }

  void ScanRecords(size_t pos) {
    while (pos < data_.size()) {
      size_t next = ReadCopy(pos);
      // ReadCopy gives 0 when no header starts at pos. Resync then reports the stray bytes and
      // returns the start of the next line that looks like a header, or the end of the data.
      if (next == 0) next = Resync(pos);
      pos = next;
    }
  }

  // Reads the copy at pos; returns where the next one begins, or 0 when no copy begins at pos.
  size_t ReadCopy(size_t start) {
    // Positions are 1-based: byte offset 0 is position 1, the same counting as index entries use.
    const int64_t position = static_cast<int64_t>(start) + 1;
    size_t pos = start;
    std::string_view line, end;
    TakeLine(data_, &pos, &line, &end);
    Copy copy;
    copy.position = position;
    std::string err;
    if (!ParseHeader(line, &copy.header, &err)) {
      // Only the first line of the parser's error is kept, for Resync's message. The line is not
      // counted as a copy.
      size_t cut = err.find("\r\n");
      header_error_ = cut == std::string::npos ? err : err.substr(0, cut);
      return 0;
    }
    // Counted as soon as the header parses, even if the rest of the copy turns out broken.
    ++report_.copies;
    LineEnd(position, end, "the record header line");
    bool sound = CheckHeaderFields(position, line, copy.header);
    const std::string page = "page " + std::to_string(copy.header.key) + ": ";

    size_t title_start = pos;
    // A header on the last line: the copy is kept as unsound and the scan ends.
    if (!TakeLine(data_, &pos, &line, &end)) {
      faults_.At(position, page + "the copy is cut short after its header line");
      Keep(copy, false);
      return data_.size();
    }
    LineEnd(static_cast<int64_t>(title_start) + 1, end, "the title line");

    size_t body_start = pos;
    // The line after the title must begin with <BODY>. Otherwise the copy is kept as unsound and
    // the scan goes on at the next line after this header that looks like a header.
    if (!TakeLine(data_, &pos, &line, &end) || line.substr(0, kBodyOpen.size()) != kBodyOpen) {
      faults_.At(static_cast<int64_t>(body_start) + 1,
                 page + "Expected <BODY> in record " + std::to_string(copy.header.key));
      Keep(copy, false);
      return SkipToHeader(start);
    }
    LineEnd(static_cast<int64_t>(body_start) + 1, end, "the body line");
    const bool encrypted = copy.header.encrypted();
    size_t body_lines = 1;
    // The text after <BODY> on the same line; for an encrypted copy this is the whole hexadecimal
    // text that CheckSealedBody judges.
    std::string_view first = line.substr(kBodyOpen.size());
    if (!encrypted && first.find(kBodyOpen) != std::string_view::npos) {
      faults_.At(static_cast<int64_t>(body_start) + 1, page + "the text holds \"<BODY>\"");
      sound = false;
    }
    // Reads body lines until one is exactly </BODY>, the end of the data, or a line that looks
    // like a record header.
    for (;;) {
      size_t line_start = pos;
      if (!TakeLine(data_, &pos, &line, &end)) {
        faults_.At(position, page + "the body is not ended by a \"</BODY>\" line " +
                                 "(the file is cut short)");
        Keep(copy, false);
        return data_.size();
      }
      const int64_t line_position = static_cast<int64_t>(line_start) + 1;
      if (line == kBodyClose) {
        LineEnd(line_position, end, "the \"</BODY>\" line");
        break;
      }
      if (LooksLikeHeader(line)) {
        faults_.At(position, page + "the body is not ended by a \"</BODY>\" line before the " +
                                 "record header at position " + std::to_string(line_position));
        Keep(copy, false);
        // Returns the start of the header-looking line, so the scan reads it as the next copy
        // instead of skipping it.
        return line_start;
      }
      LineEnd(line_position, end, "a body line");
      ++body_lines;
      if (!encrypted && line.find(kBodyOpen) != std::string_view::npos) {
        faults_.At(line_position, page + "the text holds \"<BODY>\"");
        sound = false;
      }
    }
    // CheckSealedBody is called before && sound, so its faults are reported even when the copy is
    // already unsound.
    if (encrypted) sound = CheckSealedBody(position, page, copy.header, first, body_lines) && sound;
    Keep(copy, sound);
    return pos;
  }

  // Reports every fault it finds, not just the first, and returns false when there is any.
  bool CheckHeaderFields(int64_t position, std::string_view line, const RecordHeader& h) {
    bool ok = true;
    const std::string page = "page " + std::to_string(h.key) + ": ";
    auto fault = [&](const std::string& text) {
      faults_.At(position, page + text);
      ok = false;
    };
    if (h.status != kStatusActive && h.status != kStatusProtected && h.status != kStatusDeleted) {
      fault("state " + Quote(line.substr(kStatusOffset, 1)) + " is not A, P or D");
    }
    struct Field {
      size_t offset, width;
      const char* name;
    };
    static constexpr Field kFields[] = {{kKeyOffset, kKeyWidth, "record number"},
                                        {kEncryptedOffset, 1, "encryption digit"},
                                        {kFormOffset, kFormWidth, "Form"},
                                        {kNextOffset, kLinkWidth, "NextRecord"},
                                        {kPreviousOffset, kLinkWidth, "PreviousRecord"}};
    for (const Field& f : kFields) {
      if (!AllDigits(line.substr(f.offset, f.width))) {
        fault(std::string(f.name) + " " + Quote(line.substr(f.offset, f.width)) + " is not " +
              std::to_string(f.width) + (f.width == 1 ? " digit" : " digits"));
      }
    }
    if (h.key < 1 || h.key > kMaxRecordNumber) fault("record number out of range 1 to 999999");
    if (!RealDate(line.substr(kCreatedOffset, kDateWidth), false)) {
      fault("Created " + Quote(line.substr(kCreatedOffset, kDateWidth)) + " is not a date");
    }
    std::string_view reminder = line.substr(kReminderOffset, kDateWidth);
    // kNoDateText (no reminder) is accepted as well as a real date.
    if (reminder != kNoDateText && !RealDate(reminder, false)) {
      fault("Reminder " + Quote(reminder) + " is neither a date nor 00000000");
    }
    if (!RealDate(line.substr(kModifiedOffset, kStampWidth), true)) {
      fault("Modified " + Quote(line.substr(kModifiedOffset, kStampWidth)) +
            " is not a date and time");
    }
    // 0 is allowed and means no link, which CheckChains skips by testing > 0.
    if (h.next_record < 0 || h.next_record > kMaxRecordNumber || h.previous_record < 0 ||
        h.previous_record > kMaxRecordNumber) {
      fault("a chain link is out of range 0 to 999999");
    }
    return ok;
  }

  bool CheckSealedBody(int64_t position, const std::string& page, const RecordHeader& h,
                       std::string_view digits, size_t body_lines) {
    bool ok = true;
    if (body_lines != 1) {
      faults_.At(position, page + "the encrypted text runs over several lines");
      ok = false;
    }
    if (!UpperHex(digits) || digits.size() % 2 != 0) {
      faults_.At(position,
                 page + "the encrypted text is not pairs of upper-case hexadecimal digits");
      ok = false;
    } else if (h.cipher == kCipherSealed - '0' && digits.size() < kMinSealedDigits) {
      faults_.At(position, page + "the encrypted text is too short to be sealed text");
      ok = false;
    }
    return ok;
  }

  void Keep(Copy& copy, bool sound) {
    // Unsound copies are kept too, so that an index entry naming a broken copy is still found at
    // its position.
    copy.sound = sound;
    by_position_[copy.position] = copies_.size();
    copies_.push_back(copy);
  }

  // The start of the first line after the one at `from` that a reader would take for a record
  // header, or the end of the data.
  size_t SkipToHeader(size_t from) const {
    // The line at from is skipped first, so the search never returns from itself and a header line
    // that ReadCopy rejected cannot loop the scan.
    size_t pos = from;
    std::string_view line;
    NextLine(data_, &pos, &line);
    while (pos < data_.size()) {
      size_t start = pos;
      NextLine(data_, &pos, &line);
      if (LooksLikeHeader(line)) return start;
    }
    return data_.size();
  }

  // After a line that is not a record header: report it and go on at the next record header.
  size_t Resync(size_t from) {
    size_t pos = from;
    std::string_view line;
    // The line at from is read only to quote it in the fault. With from 100 and next 160, the
    // fault says "60 bytes up to position 161".
    NextLine(data_, &pos, &line);
    size_t next = SkipToHeader(from);
    faults_.At(static_cast<int64_t>(from) + 1,
               "not a record header (" + header_error_ + "): " + Quote(line) + "; " +
                   std::to_string(next - from) + " bytes up to " +
                   (next == data_.size() ? std::string("the end of the file")
                                         : "position " + std::to_string(next + 1)) +
                   " belong to no record copy");
    return next;
  }

  void CheckIndex() {
    // Without an index named_ stays empty. CheckCopiesNamed then reports every live copy, and
    // CheckHomePage reports the home page as missing.
    if (!index_) {
      faults_.Add("the index file quor.ix0 is missing");
      return;
    }
    std::string_view ix = *index_;
    // A trailing part entry is reported once and ignored, while the whole entries before it are
    // still checked.
    if (ix.size() % kIndexEntrySize != 0) {
      faults_.Add("the index file has " + std::to_string(ix.size()) +
                  " bytes, not a whole number of 3-byte entries");
    }
    const size_t entries = ix.size() / kIndexEntrySize;
    for (size_t n = 0; n < entries; ++n) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(ix.data() + n * kIndexEntrySize);
      int64_t p = DecodeIndexEntry(bytes);
      // An entry of 0 names no page and is skipped.
      if (p == 0) continue;
      const std::string entry = "index entry of page " + std::to_string(n) + ": ";
      if (n == 0) {
        faults_.Add("index entry 0, which is never used, holds position " + std::to_string(p));
        continue;
      }
      if (n > static_cast<size_t>(kMaxRecordNumber)) {
        faults_.Add(entry + "beyond the last record number 999999");
        continue;
      }
      // Only a trusted header gives a Last to compare against.
      const bool above_last = header_ok_ && static_cast<int32_t>(n) > report_.last;
      const std::string above = entry + "the page number is above Last " +
                                std::to_string(report_.last);
      // Above Last is harmless only for an entry naming a sound copy of its page (below).
      if (above_last && !NamesSoundCopy(n, p)) faults_.Add(above);
      auto it = by_position_.find(p);
      if (it == by_position_.end()) {
        faults_.Add(entry + "position " + std::to_string(p) + " is not the start of a record copy");
        continue;
      }
      const Copy& c = copies_[it->second];
      if (c.header.key != static_cast<int32_t>(n)) {
        faults_.Add(entry + "the copy at position " + std::to_string(p) + " is page " +
                    std::to_string(c.header.key));
        continue;
      }
      if (c.header.status != kStatusActive && c.header.status != kStatusProtected) {
        faults_.Add(entry + "the copy at position " + std::to_string(p) + " is in state " +
                    Quote(std::string_view(&c.header.status, 1)) + ", not A or P");
        continue;
      }
      // Only entries that pass every test get into named_. A page counts in the report only when
      // its copy is sound.
      named_[static_cast<int32_t>(n)] = it->second;
      if (c.sound) ++report_.pages;
      // A store cut short between the index entry and the file header: the page is there, Last
      // is raised by the next store or by compact.
      if (above_last && c.sound) {
        report_.AddHarmless(above + " (left by an interrupted store; quortool compact raises it)");
      }
    }
  }

  // Uses the same tests as the path through CheckIndex below, so that calling an above-Last entry
  // a fault or harmless agrees with what that path finds.
  bool NamesSoundCopy(size_t n, int64_t p) const {
    auto it = by_position_.find(p);
    if (it == by_position_.end()) return false;
    const Copy& c = copies_[it->second];
    return c.sound && c.header.key == static_cast<int32_t>(n) &&
           (c.header.status == kStatusActive || c.header.status == kStatusProtected);
  }

  // Every copy in state A or P must be the one its index entry names.
  void CheckCopiesNamed() {
    // Copies in state D are only checked against Last. Each live copy that its entry names is in
    // order. Any other live copy is harmless and counted as stale, except when the index ends
    // before its page's entry, which is a fault.
    for (size_t i = 0; i < copies_.size(); ++i) {
      const Copy& c = copies_[i];
      const RecordHeader& h = c.header;
      // A record number out of range has already been reported by CheckHeaderFields.
      if (h.key < 1 || h.key > kMaxRecordNumber) continue;
      const bool above_last = header_ok_ && h.key > report_.last;
      const std::string page = "page " + std::to_string(h.key) + ": ";
      if (h.status != kStatusActive && h.status != kStatusProtected) {
        if (above_last) {
          faults_.At(c.position, page + "number above Last " + std::to_string(report_.last));
        }
        continue;
      }
      auto it = named_.find(h.key);
      if (it != named_.end() && it->second == i) continue;  // above Last: see CheckIndex
      std::string state(1, h.status);
      const std::string dropped = " (left by an interrupted write; quortool compact drops it)";
      if (it != named_.end()) {
        faults_.HarmlessAt(c.position, page + "stale copy in state " + state +
                                           " besides the current copy at position " +
                                           std::to_string(copies_[it->second].position) + dropped);
      } else if (above_last) {
        faults_.HarmlessAt(c.position, page + "copy in state " + state +
                                           " with a number above Last " +
                                           std::to_string(report_.last) + " and no index entry" +
                                           dropped);
      } else if (index_ && static_cast<size_t>(h.key) < index_->size() / kIndexEntrySize) {
        // Its entry was cleared: a delete cut short before the copy was marked "D".
        faults_.HarmlessAt(c.position, page + "copy in state " + state +
                                           " whose index entry is 0" + dropped);
      } else {
        // The index ends before this page's entry: an index cut short loses pages this way.
        faults_.At(c.position, page + "copy in state " + state +
                                   " that no index entry names (the index file ends before "
                                   "its entry)");
        continue;
      }
      ++report_.stale_copies;
    }
  }

  void CheckHomePage() {
    // Without a trusted file header, HomeKey is unknown and this check is skipped.
    if (!header_ok_) return;
    if (report_.home_key == 0) {
      faults_.Add("there is no home page (HomeKey is 0)");
    } else if (named_.find(report_.home_key) == named_.end()) {
      faults_.Add("the home page " + std::to_string(report_.home_key) + " does not exist");
    }
  }

  const RecordHeader* Current(int32_t key) const {
    auto it = named_.find(key);
    // nullptr when no index entry names a copy of the page.
    return it == named_.end() ? nullptr : &copies_[it->second].header;
  }

  void CheckChains() {
    std::vector<int32_t> keys;
    keys.reserve(named_.size());
    for (const auto& [key, copy] : named_) keys.push_back(key);
    // Sorting makes the order of the faults repeatable; unordered_map iteration order is not.
    std::sort(keys.begin(), keys.end());
    for (int32_t key : keys) {
      const RecordHeader& h = *Current(key);
      const std::string page = "page " + std::to_string(key) + ": ";
      // Links must agree both ways: if page 5 names 7 as its next page, then page 7 must name 5 as
      // its previous page.
      if (h.next_record > 0) {
        const RecordHeader* n = Current(h.next_record);
        if (n == nullptr) {
          faults_.Add(page + "its next page " + std::to_string(h.next_record) + " does not exist");
        } else if (n->previous_record != key) {
          faults_.Add(page + "its next page " + std::to_string(h.next_record) +
                      " has previous page " + std::to_string(n->previous_record));
        }
      }
      if (h.previous_record > 0) {
        const RecordHeader* p = Current(h.previous_record);
        if (p == nullptr) {
          faults_.Add(page + "its previous page " + std::to_string(h.previous_record) +
                      " does not exist");
        } else if (p->next_record != key) {
          faults_.Add(page + "its previous page " + std::to_string(h.previous_record) +
                      " has next page " + std::to_string(p->next_record));
        }
      }
    }
    // Walk every chain along the next links; a walk that comes back to a page of its own is a loop.
    std::unordered_set<int32_t> done;
    for (int32_t key : keys) {
      if (done.count(key)) continue;
      std::vector<int32_t> walk;
      std::unordered_map<int32_t, size_t> in_walk;
      int32_t k = key;
      // in_walk maps each page to its place in walk, so reaching a page already in the walk finds
      // where the loop begins. For 3 -> 8 -> 5 -> 8, walk is [3, 8, 5] and 8 sits at place 1,
      // giving "the chain through pages 8 -> 5 -> 8 is a loop".
      while (k > 0 && !done.count(k)) {
        const RecordHeader* h = Current(k);
        if (h == nullptr) break;
        auto seen = in_walk.find(k);
        if (seen != in_walk.end()) {
          std::string pages;
          size_t shown = 0;
          for (size_t i = seen->second; i < walk.size() && shown < kLoopPagesShown; ++i, ++shown) {
            pages += std::to_string(walk[i]) + " -> ";
          }
          // A loop of more than kLoopPagesShown pages is shown as its first ten pages, then "...",
          // then the repeated page.
          if (walk.size() - seen->second > kLoopPagesShown) pages += "... -> ";
          faults_.Add("the chain through pages " + pages + std::to_string(k) + " is a loop");
          break;
        }
        in_walk[k] = walk.size();
        walk.push_back(k);
        k = h->next_record;
      }
      // Marking the walked pages done stops later keys on the same chain from being walked again,
      // so each page is walked at most once.
      for (int32_t w : walk) done.insert(w);
    }
  }

  std::string_view data_;
  std::optional<std::string_view> index_;
  CheckReport report_;
  Faults faults_;
  bool header_ok_ = false;
  std::string header_error_;  // why the last line taken for a record header was not one
  std::vector<Copy> copies_;
  std::unordered_map<int64_t, size_t> by_position_;
  std::unordered_map<int32_t, size_t> named_;  // index entries naming a copy of their page
};

}  // namespace

CheckReport CheckNotebookFiles(std::string_view data, std::optional<std::string_view> index) {
  // Works only on the bytes it is given; it opens no files.
  return Checker(data, index).Run();
}

void CheckReport::AddFault(std::string text) {
  // After kMaxFaults stored texts, further faults are only counted in more_faults.
  if (faults.size() < kMaxFaults) {
    faults.push_back(std::move(text));
  } else {
    ++more_faults;
  }
}

void CheckReport::AddHarmless(std::string text) {
  // Harmless notes past the cap are dropped and not counted.
  if (harmless.size() < kMaxFaults) harmless.push_back(std::move(text));
}

CheckReport CheckNotebook(const std::string& dir) {
  const std::string dir_value = DirValue(dir);
  const std::string base = QuorBase(dir);
  const std::string data_path = base + std::string(kDataExtension);
  const std::string index_path = base + std::string(kIndexExtension);
  // Put right what an interrupted replacement left, unless another program holds the lock.
  FileSetRecovery recovered;
  // A failed repair is reported as a harmless note, and the check goes on with the files as they
  // are.
  try {
    recovered = RecoverNotebookUnlessLocked(dir_value);
  } catch (const FileSetError& e) {
    recovered.finished.push_back(OneLine(e.what()));
  }

  // The pair as one: a replacement under way is waited for a little, then reported.
  std::vector<int> fds;
  std::string failed;
  int rc = kFileSetBusy;
  // Tries up to kBusyAttempts times while the file set is busy, sleeping before each try after the
  // first.
  for (int attempt = 0; attempt < kBusyAttempts && rc == kFileSetBusy; ++attempt) {
    if (attempt > 0) usleep(kBusyWaitMicroseconds);
    rc = OpenFileSetConsistently(dir_value, {"quor.qdb", "quor.ix0"}, &fds, &failed);
  }
  std::string data;
  std::optional<std::string> index;
  // fds follows the order of the names passed, so fds[0] is the data file and fds[1] the index,
  // read as one consistent pair.
  if (rc == 0) {
    data = ReadWholeFd(fds[0], data_path);
    index = ReadWholeFd(fds[1], index_path);
    for (int fd : fds) close(fd);
  } else {
    // A missing index, or a replacement that does not end: the files as they are.
    data = ReadWholeFile(data_path);
    if (FileExists(index_path)) index = ReadWholeFile(index_path);
  }
  CheckReport report = index ? CheckNotebookFiles(data, *index)
                             : CheckNotebookFiles(data, std::nullopt);
  for (const std::string& line : recovered.finished) report.AddHarmless("put right: " + line);
  for (const std::string& line : recovered.removed) {
    report.AddHarmless("removed " + line + " (left by an interrupted replacement)");
  }
  // Still busy after every attempt: the files read may come from different states, so this is a
  // fault.
  if (rc == kFileSetBusy) {
    report.AddFault("the notebook is being changed by another program (or a change of it was cut "
                    "short); check it again when the program has ended");
  }
  for (const std::string& name : FileSetLeftoverNames(dir_value)) {
    // A leftover ending in ".set" is a fault, while any other leftover is only harmless.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".set") == 0) {
      report.AddFault(name + " is the marker of a replacement under way or cut short; the next "
                      "open of the notebook finishes it");
    } else {
      report.AddHarmless(name + " is left by an interrupted replacement; the next open of the "
                         "notebook removes it");
    }
  }
  const std::string kept = FileSetPath(dir_value, kKeptIndexName);
  if (FileExists(kept)) {
    report.AddHarmless(kept + " is a record index that an interrupted compaction left and that "
                       "fits no data file; it can be removed");
  }
  return report;
}

}  // namespace quor
