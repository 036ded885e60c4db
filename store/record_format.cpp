/*
 * Reads and writes the fixed-width lines of the data file, whole record copies, index entries and
 * date values. Parsers cut fields with Field and read numbers through NumberField, so a line too
 * short for a field reports "Type mismatch"; formatters build fields with Digits and Fit, which
 * give each field exactly its width. Record copies are split with NextLine, where a CR ends a line
 * and an LF right after it is swallowed. Date values and calendar dates are converted through a
 * day count from 1970, with kEpochOffset moving between that origin and 30 December 1899.
 */
#include "store/record_format.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace quor {
namespace {

// err may be null when the caller does not need the reason.
void SetErr(std::string* err, std::string_view text) {
  if (err) err->assign(text);
}

// Fixed-width field of a line, or "" when the line is too short (as a column read would give).
std::string_view Field(std::string_view line, size_t offset, size_t width) {
  // Past the end this gives "", and a field running past the end gives only what is there: on a
  // 10-character line, offset 6 with width 6 yields 4 characters.
  if (offset >= line.size()) return {};
  return line.substr(offset, width);
}

bool NumberField(std::string_view line, size_t offset, size_t width, int32_t* out,
                 std::string* err) {
  // An empty field has no digits, so ParseNumber refuses it and a short line fails here.
  if (!ParseNumber(Field(line, offset, width), out)) {
    SetErr(err, kTypeMismatch);
    return false;
  }
  return true;
}

std::string Digits(int32_t n, int width) {
  char buf[32];
  // The width includes a sign: Digits(42, 6) is "000042", Digits(-5, 6) is "-00005".
  std::snprintf(buf, sizeof buf, "%0*d", width, static_cast<int>(n));
  std::string s(buf);
  // The fields are fixed: a number wider than its field (never written by the store) is cut to
  // its last digits rather than shifting the line.
  if (s.size() > static_cast<size_t>(width)) s = s.substr(s.size() - width);
  return s;
}

std::string Fit(std::string_view text, size_t width, char pad) {
  // Cut or padded to exactly width: Fit("ab", 4, '0') is "ab00".
  std::string s(text.substr(0, width));
  s.resize(width, pad);
  return s;
}

// Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months 13 and 14 of the year before, so a leap day falls at the
  // end of the shifted year. Traced: 1970-01-01 gives era 4, yoe 369, doy 306, doe 135080, and 4 *
  // 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Rounds the era toward minus infinity for negative years, which plain division would not do.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int* m, int* d) {
  // Inverse of DaysFromCivil: z is moved to count from 1 March of year 0 before the eras of 146097
  // days are split off.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

// This is -25569, so the date value 25569 is 1 January 1970.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // day 0 of date values
constexpr double kSecondsPerDay = 86400;
// Well beyond the years 1..9999 either way; keeps the arithmetic below in range.
constexpr double kDateValueBound = 4000000;

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Callers check length and digits first; this reads two characters unchecked.
int TwoDigits(std::string_view s, size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

// Splits a date value into calendar day and seconds of the day, rounded to the second.
bool SplitDate(double date, int64_t* y, int* m, int* d, int64_t* secs) {
  // The bound keeps floor, llround and the int64 cast below in range for any finite input.
  if (!std::isfinite(date) || date < -kDateValueBound || date > kDateValueBound) return false;
  double day = std::floor(date);
  // Rounding can reach a whole day: a fraction of 0.999999999 gives 86400 seconds, carried into
  // the next day below.
  int64_t s = std::llround((date - day) * kSecondsPerDay);
  int64_t days = static_cast<int64_t>(day);
  if (s >= 86400) {
    s -= 86400;
    ++days;
  }
  CivilFromDays(days + kEpochOffset, y, m, d);
  *secs = s;
  // Years 1..9999 are the only ones the four-digit year field can hold.
  return *y >= 1 && *y <= 9999;
}

}  // namespace

// Accepts -2147483647..2147483647; value is checked after each digit, so the int64 never
// overflows. " -12 " gives -12.
bool ParseNumber(std::string_view text, int32_t* out) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // A sign with no digits after it ends with digits == 0 and fails.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    if (value > INT32_MAX) return false;
    ++digits;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  // Blanks between digits ("1 2") stop the scan before the end and fail.
  if (digits == 0 || i != text.size()) return false;
  *out = static_cast<int32_t>(negative ? -value : value);
  return true;
}

bool ParseFileHeader(std::string_view line, FileHeader* out, std::string* err) {
  // Every later rewrite puts 25 characters at position 1; a header of any other length would be
  // damaged by it, so such a file is refused.
  if (line.empty() || line[0] != kFileHeaderMark || line.size() != kFileHeaderLength) {
    SetErr(err, kInvalidFormat);
    return false;
  }
  FileHeader h;
  int32_t a, b;
  // The first bad field stops the chain, and NumberField has already set err.
  if (!NumberField(line, kHeaderAOffset, kHeaderAWidth, &a, err) ||
      !NumberField(line, kHeaderBOffset, kHeaderBWidth, &b, err) ||
      !NumberField(line, kLastOffset, kLastWidth, &h.last, err) ||
      !NumberField(line, kHeaderCOffset, kHeaderCWidth, &h.header_c, err) ||
      !NumberField(line, kHomeKeyOffset, kHomeKeyWidth, &h.home_key, err))
    return false;
  h.header_a = static_cast<int16_t>(a);  // three and two characters always fit
  h.header_b = static_cast<int16_t>(b);
  // HeaderD is kept as its raw character, with no check.
  h.header_d = std::string(Field(line, kHeaderDOffset, kHeaderDWidth));
  *out = h;
  return true;
}

std::string FormatFileHeader(const FileHeader& h) {
  // The widths add up to 1 + 3 + 2 + 6 + 6 + 1 + 6 = 25, the length ParseFileHeader demands.
  std::string s(1, kFileHeaderMark);
  s += Digits(h.header_a, kHeaderAWidth);
  s += Digits(h.header_b, kHeaderBWidth);
  s += Digits(h.last, kLastWidth);
  s += Digits(h.header_c, kHeaderCWidth);
  s += Fit(h.header_d, kHeaderDWidth, ' ');
  s += Digits(h.home_key, kHomeKeyWidth);
  return s;
}

bool ParseHeader(std::string_view line, RecordHeader* out, std::string* err) {
  if (line.empty() || line[0] != kRecordMark) {
    SetErr(err, "Page header doesn't begin with R:\r\n" + std::string(line));
    return false;
  }
  if (line.size() != kRecordHeaderLength) {
    SetErr(err, "Header length is wrong:\r\n" + std::string(line));
    return false;
  }
  RecordHeader h;
  int32_t cipher, form;
  // The status character is taken as it stands, without checking it is A, P or D.
  h.status = line[kStatusOffset];
  if (!NumberField(line, kKeyOffset, kKeyWidth, &h.key, err) ||
      !NumberField(line, kEncryptedOffset, 1, &cipher, err) ||
      !NumberField(line, kFormOffset, kFormWidth, &form, err) ||
      !NumberField(line, kNextOffset, kLinkWidth, &h.next_record, err) ||
      !NumberField(line, kPreviousOffset, kLinkWidth, &h.previous_record, err))
    return false;
  h.cipher = cipher;
  h.form = static_cast<int16_t>(form);
  // The substr calls are in range because the length was checked to be exactly 54.
  h.created = std::string(line.substr(kCreatedOffset, kDateWidth));
  h.reminder = std::string(line.substr(kReminderOffset, kDateWidth));
  h.modified = std::string(line.substr(kModifiedOffset, kStampWidth));
  *out = h;
  return true;
}

std::string FormatHeader(const RecordHeader& h) {
  // The pieces add up to 1 + 1 + 6 + 1 + 3 + 8 + 8 + 14 + 6 + 6 = 54.
  std::string s(1, kRecordMark);
  s += h.status;
  s += SixDigits(h.key);
  // A cipher outside 0..9 is written as '1'.
  s += static_cast<char>('0' + (h.cipher >= 0 && h.cipher <= 9 ? h.cipher : 1));
  s += Digits(h.form, kFormWidth);
  s += Fit(h.created, kDateWidth, '0');
  s += Fit(h.reminder, kDateWidth, '0');
  s += Fit(h.modified, kStampWidth, '0');
  s += SixDigits(h.next_record);
  s += SixDigits(h.previous_record);
  return s;
}

std::string SixDigits(int32_t n) { return Digits(n, kKeyWidth); }

bool NextLine(std::string_view data, size_t* pos, std::string_view* line) {
  if (*pos >= data.size()) return false;
  // Only a CR ends a line; a lone LF stays inside it.
  size_t cr = data.find('\r', *pos);
  if (cr == std::string_view::npos) {
    *line = data.substr(*pos);
    *pos = data.size();
    return true;
  }
  *line = data.substr(*pos, cr - *pos);
  *pos = cr + 1;
  // For "a\r\nb" the first call gives "a" and leaves *pos at 3, the next gives "b".
  if (*pos < data.size() && data[*pos] == '\n') ++*pos;
  return true;
}

bool ParseRecordCopy(std::string_view data, size_t offset, RecordCopy* out, size_t* end,
                     std::string* err) {
  size_t pos = offset;
  std::string_view line;
  if (!NextLine(data, &pos, &line)) {
    SetErr(err, kPastEnd);
    return false;
  }
  RecordCopy copy;
  if (!ParseHeader(line, &copy.header, err)) return false;
  if (!NextLine(data, &pos, &line)) {
    SetErr(err, kPastEnd);
    return false;
  }
  copy.title = std::string(line);
  if (!NextLine(data, &pos, &line)) {
    SetErr(err, kPastEnd);
    return false;
  }
  // Text after "<BODY>" on the same line is the first line of the body.
  if (line.substr(0, kBodyOpen.size()) != kBodyOpen) {
    SetErr(err, "Expected <BODY> in record " + std::to_string(copy.header.key));
    return false;
  }
  copy.text = std::string(line.substr(kBodyOpen.size()));
  for (;;) {
    if (!NextLine(data, &pos, &line)) {
      SetErr(err, kPastEnd);
      return false;
    }
    // Only a line that is exactly "</BODY>" closes; "</BODY> " with a blank is body text.
    if (line == kBodyClose) break;
    // Lines are rejoined with CR LF whether the stored line ended with CR alone or CR LF.
    copy.text += kLineEnd;
    copy.text += line;
  }
  *out = std::move(copy);
  // The next copy, if any, begins at this offset.
  if (end) *end = pos;
  return true;
}

bool TextFitsBody(std::string_view text, std::string* err) {
  // "<BODY>" anywhere in the text is refused, not only at a line start.
  bool bad = text.find(kBodyOpen) != std::string_view::npos;
  // Split the text as a reader splits the stored body. The first line follows "<BODY>" on the
  // same line, so it can never be the closing line.
  size_t pos = 0;
  std::string_view line;
  bool first = true;
  while (!bad && NextLine(text, &pos, &line)) {
    // "a\r\n</BODY>" is refused, but "</BODY>" as the first line is allowed since it is written
    // right after "<BODY>".
    if (!first && line == kBodyClose) bad = true;
    first = false;
  }
  // A text ending in CR followed by nothing still gets its own line end; no further line results.
  if (bad) SetErr(err, "Text of record contains BODY tag.");
  return !bad;
}

std::string FormatRecordCopy(const RecordHeader& header, std::string_view title,
                             std::string_view body) {
  std::string s;
  // The extra room covers four line ends and the two tags, 21 bytes.
  s.reserve(kRecordHeaderLength + title.size() + body.size() + 24);
  s += FormatHeader(header);
  s += kLineEnd;
  s += title;
  s += kLineEnd;
  s += kBodyOpen;
  s += body;
  s += kLineEnd;
  s += kBodyClose;
  s += kLineEnd;
  return s;
}

int64_t DecodeIndexEntry(const unsigned char bytes[3]) {
  // Bytes 01 00 00 give 65536.
  return (int64_t{bytes[0]} << 16) | (int64_t{bytes[1]} << 8) | int64_t{bytes[2]};
}

void EncodeIndexEntry(int64_t position, unsigned char bytes[3]) {
  // Only the low 24 bits are kept; a larger position would wrap.
  bytes[0] = static_cast<unsigned char>((position >> 16) & 0xFF);
  bytes[1] = static_cast<unsigned char>((position >> 8) & 0xFF);
  bytes[2] = static_cast<unsigned char>(position & 0xFF);
}

double DayValue(int year, int month, int day) {
  // Month and day carry over: month 13 is January of the next year, day 32 the next month.
  int64_t y = year + (month - 1) / 12;
  // C++ % truncates toward zero, so month 0 gives -1 here and is turned into December of the year
  // before.
  int64_t m = (month - 1) % 12;
  if (m < 0) {
    m += 12;
    --y;
  }
  // Day carries by adding day - 1 to the first of the month: DayValue(1970, 1, 1) is 0 + 0 + 25569
  // = 25569.
  return static_cast<double>(DaysFromCivil(y, m + 1, 1) + (day - 1) - kEpochOffset);
}

bool ParseStamp(std::string_view text, double* out) {
  // Fourteen zeros also give -1 below, since only the date part is compared; a zero date with a
  // non-zero time is no date too.
  if ((text.size() != kDateWidth && text.size() != kStampWidth) || !AllDigits(text)) return false;
  if (text.substr(0, kDateWidth) == kNoDateText) {
    *out = kNoDateValue;
    return true;
  }
  // No range check: "00151999" is read as month 0, that is 15 December 1998.
  int month = TwoDigits(text, 0), day = TwoDigits(text, 2);
  int year = TwoDigits(text, 4) * 100 + TwoDigits(text, 6);
  double value = DayValue(year, month, day);
  if (text.size() == kStampWidth) {
    int secs = TwoDigits(text, 8) * 3600 + TwoDigits(text, 10) * 60 + TwoDigits(text, 12);
    // "01011970120000" gives 25569.5.
    value += secs / kSecondsPerDay;
  }
  *out = value;
  return true;
}

bool DateText(double date, std::string* out) {
  // Only exactly -1 means no date; other negative values are days before 30 December 1899.
  if (date == kNoDateValue) {
    *out = std::string(kNoDateText);
    return true;
  }
  int64_t y, secs;
  int m, d;
  // The date part is the whole day, whatever the time of day.
  if (!std::isfinite(date)) return false;
  // Flooring first makes the time zero, so rounding of the seconds can never push the date into
  // the next day.
  if (!SplitDate(std::floor(date), &y, &m, &d, &secs)) return false;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%04d", m, d, static_cast<int>(y));
  *out = buf;
  return true;
}

bool StampText(double date, std::string* out) {
  int64_t y, secs;
  int m, d;
  // 25569.5 gives "01011970120000".
  if (!SplitDate(date, &y, &m, &d, &secs)) return false;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d%02d%04d%02d%02d%02d", m, d, static_cast<int>(y),
                static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                static_cast<int>(secs % 60));
  *out = buf;
  return true;
}

double NowValue() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // localtime_r fills the caller's tm rather than a shared buffer.
  localtime_r(&t, &tm);
  // The value is local time, not UTC.
  return DayValue(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
         (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / kSecondsPerDay;
}

}  // namespace quor
