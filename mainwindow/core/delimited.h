// The delimited-item text files: "datadir.kzd", "quor.ini" and "reminder.kzd".
//
// Such a file is a sequence of items. One record is one line of items separated by a comma
// (no blanks), each line ended by CR LF:
//
//   item kind      written as          example
//   text           "..."               "quor:12","Shopping list"
//   whole number   plain decimal       200   -120
//   truth value    #TRUE# / #FALSE#    #FALSE#
//   date           #yyyy-mm-dd#        #2026-12-13#
//
// A quoted item cannot hold a double quote, so the writer removes them from texts. The reader
// takes items one after another regardless of lines: leading blanks are skipped, an item ends at
// a comma or a line end, and a quoted item ends at the next double quote (whatever follows it up
// to the next comma or line end is passed over). Empty lines between records are passed over; a
// comma directly before a line end gives an empty item. Each file begins with a whole-number
// magic value (231, 137/138/200, 230) that its reader checks.
#ifndef QUOR_MAINWINDOW_CORE_DELIMITED_H_
#define QUOR_MAINWINDOW_CORE_DELIMITED_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quor {

// A missing or malformed item, or a file that cannot be opened. what() is the failure's own text
// for the caller's message (for example "Error reading INI file" CR LF what()):
//   "Input past end of file"
//   "Missing closing double quote in line 4"
//   "Expected a whole number in line 3, found: abc"
//   "Number out of range in line 3: 99999999999"
//   "Expected #TRUE# or #FALSE# in line 2, found: yes"
//   "Expected a date #yyyy-mm-dd# in line 2, found: #2026-02-30#"
//   "Cannot open /data/quor.ini: No such file or directory"
class DelimitedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads items from the whole text of a file, front to back.
class DelimitedReader {
 public:
  explicit DelimitedReader(std::string contents);

  // Reads the whole file at `path`; throws DelimitedError when it cannot be opened or read.
  static DelimitedReader FromFile(const std::string& path);

  // True when nothing but blanks and line ends is left.
  bool AtEnd() const;

  // The next item as text: a quoted item without its quotes, any other item as it stands
  // (blanks at its end removed). An empty item gives "".
  std::string ReadText();
  // The next item as a whole number that fits 32 (or 16) bits.
  int32_t ReadNumber();
  int16_t ReadShort();
  // The next item as #TRUE# or #FALSE# (letters in any case).
  bool ReadTruth();
  // The next item as a calendar date #yyyy-mm-dd#.
  std::chrono::year_month_day ReadDate();

  // 1-based line of the reading position, for messages.
  int Line() const { return line_; }

 private:
  struct Item {
    std::string text;
    bool quoted = false;
    int line = 1;
  };
  Item NextItem();
  void SkipBlanks();
  void SkipLineEnd();
  void EndItem();
  int64_t ParseWhole(const Item& item, int64_t low, int64_t high) const;

  std::string data_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool after_comma_ = false;
};

// Builds the text of a delimited-item file record by record.
class DelimitedWriter {
 public:
  // A quoted text; every double quote in `text` is removed first.
  DelimitedWriter& Text(std::string_view text);
  DelimitedWriter& Number(int64_t value);
  DelimitedWriter& Truth(bool value);
  DelimitedWriter& Date(std::chrono::year_month_day date);
  // Ends the current record with CR LF.
  DelimitedWriter& EndRecord();

  // The text so far (an unfinished record has no line end yet).
  const std::string& Contents() const { return out_; }

  // Writes the text to `path` through WriteFileAtomic (an unfinished record is ended first).
  // Throws AtomicFileError (a std::runtime_error) with the file name and reason on failure.
  void WriteFile(const std::string& path);

 private:
  void Separate();
  std::string out_;
  bool in_record_ = false;
};

// "#yyyy-mm-dd#" for a date.
std::string DateItem(std::chrono::year_month_day date);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_DELIMITED_H_
