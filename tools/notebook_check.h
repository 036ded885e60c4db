// Checking a notebook's data file and record index against every rule of their layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

struct CheckReport {
  // One line per fault, in the order found; positions are 1-based byte offsets in the data file.
  std::vector<std::string> faults;
  // Faults beyond kMaxFaults are counted here instead of listed.
  int64_t more_faults = 0;
  // Findings that are no fault: what a write cut short by a crash leaves and readers never see
  // (an unfinished store's copy that no index entry names, a Last not yet raised, a leftover of an
  // interrupted replacement that the next open puts right). compact drops or mends them.
  std::vector<std::string> harmless;
  // Unfinished stores' copies among them (dropped by compact).
  int64_t stale_copies = 0;
  int32_t pages = 0;     // current pages (index entries naming a sound copy)
  int32_t copies = 0;    // record copies found in the data file
  int32_t last = 0;      // Last of the file header
  int32_t home_key = 0;  // HomeKey of the file header

  static constexpr std::size_t kMaxFaults = 10000;
  bool sound() const { return faults.empty() && more_faults == 0; }
  // Kept for the callers that ask whether compaction can go on: every finding is harmless.
  bool OnlyStaleCopies() const { return sound(); }
  // Adds a finding: a fault, or a harmless one.
  void AddFault(std::string text);
  void AddHarmless(std::string text);
};

// Checks the bytes of a data file and of its index (std::nullopt: the index file is missing).
// Pure: never throws on any input (beyond std::bad_alloc), never reads past the buffers, and runs
// in time linear in their sizes.
//
// Rules checked: the file header line (25 characters, "H", numbers of digits, Last and HomeKey
// in range); each record copy (54-character header with "R", state A, P or D, six-digit record
// number 1..999,999 not above Last, digit fields, real calendar dates, a title line, "<BODY>",
// a body ended by "</BODY>", an encrypted body of upper-case hexadecimal digits on one line, no
// "<BODY>" inside a plain text), CR LF line ends, nothing after the last copy; the index
// (a whole number of 3-byte entries, entry 0 unused, each entry naming the start of a copy with
// the same record number in state A or P); every A or P copy named by the index (another one is
// a stale copy left by a crash); a home page that exists; chains whose next and previous links
// name existing pages, agree with each other and form no loop.
CheckReport CheckNotebookFiles(std::string_view data, std::optional<std::string_view> index);

// Reads DataDir + "quor.qdb" and "quor.ix0" of the notebook in `dir` (without taking its lock;
// an interrupted replacement is put right first when nobody holds the lock) and checks them, as
// one consistent pair. Leftovers of interrupted replacements are reported: new files without a
// marker are harmless, a marker (a replacement under way or cut short) is a fault. Throws
// std::runtime_error when the data file cannot be read.
CheckReport CheckNotebook(const std::string& dir);

}  // namespace quor
