// The reminder scan: one pass over the data file's record copies, picking the pages whose
// reminder date has come.
//
// The data file (quor.qdb) as the scan sees it, every line ended by CR LF:
//   file header line, 25 characters, beginning with "H" (nothing else of it is used here)
//   then record copies, back to back:
//     record header line, 54 characters:
//       col 1 "R" | 2 state (A active, P protected, D deleted) | 3-8 record number
//       | 9-20 (not used here) | 21-28 reminder date MMddyyyy, "00000000" for none | 29-54 (not
//       used)
//     title line
//     "<BODY>" and the text, over as many lines as it needs
//     a line that is exactly "</BODY>"
#ifndef QUOR_REMIND_SCAN_H_
#define QUOR_REMIND_SCAN_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "remind/line_reader.h"

namespace quor::remind {

inline constexpr std::size_t kRecordHeaderLength = 54;
inline constexpr std::size_t kKeyColumn = 2, kKeyWidth = 6;         // 0-based
inline constexpr std::size_t kReminderColumn = 20, kDateWidth = 8;  // 0-based
inline constexpr int32_t kMaxRecordNumber = 999999;
inline constexpr char kDeleted = 'D';
// Number fields of the file header line (0-based offset, width): HeaderA, HeaderB, Last, HeaderC,
// HomeKey.
// Number fields of the record header line: record number, column 9, Form, NextRecord,
// PreviousRecord.
inline constexpr std::pair<std::size_t, std::size_t> kRecordHeaderNumbers[] = {
    {2, 6}, {8, 1}, {9, 3}, {42, 6}, {48, 6}};
inline constexpr std::pair<std::size_t, std::size_t> kFileHeaderNumbers[] = {
    {1, 3}, {4, 2}, {6, 6}, {12, 6}, {19, 6}};

struct RecordHeader {
  char status = 0;
  int32_t key = 0;
  std::string_view reminder;  // the 8 characters as stored (points into the line)
};

// `ParseHeader`: checks a record header line (without its line end) and takes the fields the scan
// needs. On failure returns false with *err set to one of
//   "Record header doesn't begin with R:" CR LF line
//   "Header length is wrong:" CR LF line
//   "Type mismatch" (a number field: record number, column 9, Form, the links, is not a number)
bool ParseHeader(std::string_view line, RecordHeader* out, std::string* err);

// The reminder date "MMddyyyy" as a calendar date. A month or day beyond its range carries over
// into the next (month 13 is January of the following year), as the notebook reads its dates.
// False for "00000000" (no reminder) and for a text that is not eight digits.
bool ReminderDate(std::string_view text, std::chrono::year_month_day* out);

struct DuePage {
  int32_t key = 0;
  std::string title;  // as stored
};

enum class ScanEnd {
  kComplete,   // the whole file was read
  kBadHeader,  // a record header line was refused; the message is ParseHeader's
  kTruncated,  // the data file ends inside a record copy (or could not be read further)
};

struct ScanResult {
  std::vector<DuePage> due;  // in the order of each page's current copy in the file
  ScanEnd end = ScanEnd::kComplete;
  std::string message;             // why the scan stopped early, empty when complete
  std::vector<std::string> notes;  // records passed over (an unreadable reminder date), for the log
};

// Reads the record copies that follow the file header line. A copy in state "D" is passed over;
// any other copy whose reminder date is on or before `today` is due. Copies are only ever
// appended, so the last copy of a record number is its current one and alone decides: a stale
// second "A" copy that a crash left behind earlier in the file is not listed, nor listed twice.
// Never throws for any content of the file.
ScanResult ScanRecords(LineReader& lines, std::chrono::year_month_day today);

// The first line of the data file: false with *err "Invalid database format" when it does not
// begin with "H", "Type mismatch" when one of its number fields is not a number (or is missing
// from a short line), and "Input past end of file" when the file is empty, as the notebook's own
// reader says.
bool ReadFileHeader(LineReader& lines, std::string* err);

}  // namespace quor::remind

#endif  // QUOR_REMIND_SCAN_H_
