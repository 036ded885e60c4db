/*
 * Reads and writes comma-separated text files of quoted texts, whole numbers, #TRUE#/#FALSE#
 * truths and #yyyy-mm-dd# dates. DelimitedReader holds the whole file in memory and walks it with
 * pos_, counting lines for its messages. NextItem finds one item and EndItem consumes the comma or
 * line end after it; after_comma_ remembers a comma, so the empty item after a trailing comma is
 * still read. The typed readers parse an item and throw DelimitedError naming the line on any
 * mismatch. DelimitedWriter builds the text in out_ and hands it to WriteFileAtomic.
 */
#include "mainwindow/core/delimited.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "mainwindow/core/atomic_file.h"

namespace quor {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Items quoted in messages are cut short so that a damaged file cannot flood a message box.
std::string Shown(const std::string& text) {
  constexpr std::size_t kMaxShown = 60;
  if (text.size() <= kMaxShown) return text;
  return text.substr(0, kMaxShown) + "...";
}

}  // namespace

DelimitedReader::DelimitedReader(std::string contents) : data_(std::move(contents)) {}

DelimitedReader DelimitedReader::FromFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    throw DelimitedError("Cannot open " + path + ": " + std::strerror(errno));
  }
  std::string contents;
  char buffer[8192];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) contents.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  // errno is saved before fclose, which may change it.
  const int err = errno;
  std::fclose(f);
  if (failed) throw DelimitedError("Cannot read " + path + ": " + std::strerror(err));
  return DelimitedReader(std::move(contents));
}

void DelimitedReader::SkipBlanks() {
  while (pos_ < data_.size() && IsBlank(data_[pos_])) ++pos_;
}

// Passes over one line end: CR LF, or a lone CR or LF.
void DelimitedReader::SkipLineEnd() {
  // The two checks are separate, so CR LF counts as one line end, and a lone CR or a lone LF
  // counts as one too.
  if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
  if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  ++line_;
}

// Passes over what ends an item: a comma, or a line end, or the end of the text.
void DelimitedReader::EndItem() {
  while (pos_ < data_.size() && data_[pos_] != ',' && !IsLineEnd(data_[pos_])) ++pos_;
  if (pos_ >= data_.size()) {
    // At the end of the text no further item is promised.
    after_comma_ = false;
  } else if (data_[pos_] == ',') {
    ++pos_;
    after_comma_ = true;
  } else {
    SkipLineEnd();
    after_comma_ = false;
  }
}

bool DelimitedReader::AtEnd() const {
  for (std::size_t i = pos_; i < data_.size(); ++i) {
    if (!IsBlank(data_[i]) && !IsLineEnd(data_[i])) return false;
  }
  // A comma just before the end still promises one (empty) item.
  return !after_comma_;
}

DelimitedReader::Item DelimitedReader::NextItem() {
  SkipBlanks();
  // After a comma, the next item starts on the same line even when it is empty: "a,\r\n" gives "a"
  // and then an empty text. Without a comma, blank lines are skipped.
  if (!after_comma_) {
    while (pos_ < data_.size() && (IsBlank(data_[pos_]) || IsLineEnd(data_[pos_]))) {
      if (IsLineEnd(data_[pos_])) {
        SkipLineEnd();
      } else {
        ++pos_;
      }
    }
    // This message is what callers and tests see for a file that is too short.
    if (pos_ >= data_.size()) throw DelimitedError("Input past end of file");
  }
  Item item;
  item.line = line_;
  if (pos_ < data_.size() && data_[pos_] == '"') {
    // A quoted item runs to the next double quote, with no escape; it may span lines, which are
    // counted so that later line numbers stay right.
    const std::size_t close = data_.find('"', pos_ + 1);
    if (close == std::string::npos) {
      throw DelimitedError("Missing closing double quote in line " + std::to_string(line_));
    }
    item.text = data_.substr(pos_ + 1, close - pos_ - 1);
    item.quoted = true;
    for (char c : item.text) {
      if (c == '\n') ++line_;
    }
    // Anything between the closing quote and the next comma or line end is passed over by EndItem.
    pos_ = close + 1;
  } else {
    const std::size_t start = pos_;
    while (pos_ < data_.size() && data_[pos_] != ',' && !IsLineEnd(data_[pos_])) ++pos_;
    std::size_t end = pos_;
    while (end > start && IsBlank(data_[end - 1])) --end;
    item.text = data_.substr(start, end - start);
  }
  EndItem();
  return item;
}

std::string DelimitedReader::ReadText() { return NextItem().text; }

int64_t DelimitedReader::ParseWhole(const Item& item, int64_t low, int64_t high) const {
  std::string_view digits = item.text;
  bool negative = false;
  // A sign is accepted only on an unquoted item.
  if (!item.quoted && !digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (item.quoted || !AllDigits(digits)) {
    throw DelimitedError("Expected a whole number in line " + std::to_string(item.line) +
                         ", found: " + Shown(item.quoted ? '"' + item.text + '"' : item.text));
  }
  int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    // Accumulation stops once the value passes a bound by more than one, before int64 can
    // overflow. With int32 bounds, 99999999999 stops after ten digits and is reported as out of
    // range.
    if (value > high + 1 || value > -low + 1) {
      value = std::numeric_limits<int64_t>::max();
      break;
    }
  }
  // The max marker means a bound was passed. Otherwise the sign is applied and the exact range
  // checked, so -2147483648 fits an int32 but 2147483648 does not.
  if (value != std::numeric_limits<int64_t>::max()) {
    if (negative) value = -value;
    if (value >= low && value <= high) return value;
  }
  throw DelimitedError("Number out of range in line " + std::to_string(item.line) + ": " +
                       Shown(item.text));
}

int32_t DelimitedReader::ReadNumber() {
  const Item item = NextItem();
  return static_cast<int32_t>(
      ParseWhole(item, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int16_t DelimitedReader::ReadShort() {
  const Item item = NextItem();
  return static_cast<int16_t>(
      ParseWhole(item, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

bool DelimitedReader::ReadTruth() {
  const Item item = NextItem();
  // Case is ignored, so #true# reads as true; the quoted "#TRUE#" is rejected.
  if (!item.quoted) {
    if (EqualsNoCase(item.text, "#TRUE#")) return true;
    if (EqualsNoCase(item.text, "#FALSE#")) return false;
  }
  throw DelimitedError("Expected #TRUE# or #FALSE# in line " + std::to_string(item.line) +
                       ", found: " + Shown(item.text));
}

std::chrono::year_month_day DelimitedReader::ReadDate() {
  const Item item = NextItem();
  const std::string& t = item.text;
  // #yyyy-mm-dd#
  if (!item.quoted && t.size() == 12 && t[0] == '#' && t[11] == '#' && t[5] == '-' && t[8] == '-' &&
      AllDigits(std::string_view(t).substr(1, 4)) && AllDigits(std::string_view(t).substr(6, 2)) &&
      AllDigits(std::string_view(t).substr(9, 2))) {
    // The three fields were checked to be digits, so stoi cannot fail; ok() then rejects a month
    // 13 or a day past the end of its month.
    const std::chrono::year_month_day date{
        std::chrono::year{std::stoi(t.substr(1, 4))},
        std::chrono::month{static_cast<unsigned>(std::stoi(t.substr(6, 2)))},
        std::chrono::day{static_cast<unsigned>(std::stoi(t.substr(9, 2)))}};
    if (date.ok()) return date;
  }
  throw DelimitedError("Expected a date #yyyy-mm-dd# in line " + std::to_string(item.line) +
                       ", found: " + Shown(t));
}

void DelimitedWriter::Separate() {
  // The first item of a record gets no comma; EndRecord resets this.
  if (in_record_) out_ += ',';
  in_record_ = true;
}

DelimitedWriter& DelimitedWriter::Text(std::string_view text) {
  Separate();
  out_ += '"';
  for (char c : text) {
    // Double quotes inside the text are dropped, because the reader has no escape for them and
    // would end the item there.
    if (c != '"') out_ += c;
  }
  out_ += '"';
  return *this;
}

DelimitedWriter& DelimitedWriter::Number(int64_t value) {
  Separate();
  out_ += std::to_string(value);
  return *this;
}

DelimitedWriter& DelimitedWriter::Truth(bool value) {
  Separate();
  out_ += value ? "#TRUE#" : "#FALSE#";
  return *this;
}

DelimitedWriter& DelimitedWriter::Date(std::chrono::year_month_day date) {
  Separate();
  out_ += DateItem(date);
  return *this;
}

DelimitedWriter& DelimitedWriter::EndRecord() {
  out_ += "\r\n";
  in_record_ = false;
  return *this;
}

void DelimitedWriter::WriteFile(const std::string& path) {
  // An unfinished record is closed first, so the file always ends with a line end.
  if (in_record_) EndRecord();
  WriteFileAtomic(path, out_);
}

std::string DateItem(std::chrono::year_month_day date) {
  char text[32];
  // %04d and %02u zero-pad the fields to the fixed width that ReadDate checks.
  std::snprintf(text, sizeof text, "#%04d-%02u-%02u#", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace quor
