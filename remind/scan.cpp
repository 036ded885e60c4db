#include "remind/scan.h"

#include <unordered_map>

namespace quor::remind {
namespace {

bool Digits(std::string_view text, int32_t* out) {
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *out = value;
  return true;
}

constexpr std::string_view kBodyClose = "</BODY>";

// A number field as the notebook reads it: optional blanks, an optional sign, at least one digit,
// optional blanks. A field cut off by a short line is no number. *value (when given) gets it.
bool NumberField(std::string_view line, std::size_t offset, std::size_t width,
                 int32_t* value = nullptr) {
  std::string_view text = offset < line.size() ? line.substr(offset, width) : std::string_view();
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t first_digit = i;
  int32_t n = 0;
  // At most six digits fit a field, so the value never overflows.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') n = n * 10 + (text[i++] - '0');
  if (i == first_digit) return false;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return false;
  if (value != nullptr) *value = negative ? -n : n;
  return true;
}

}  // namespace

bool ParseHeader(std::string_view line, RecordHeader* out, std::string* err) {
  if (line.empty() || line[0] != 'R') {
    *err = "Record header doesn't begin with R:\r\n" + std::string(line);
    return false;
  }
  if (line.size() != kRecordHeaderLength) {
    *err = "Header length is wrong:\r\n" + std::string(line);
    return false;
  }
  // The number fields are read as the notebook reads them, though only the record number is used.
  for (const auto& [offset, width] : kRecordHeaderNumbers) {
    if (!NumberField(line, offset, width)) {
      *err = "Type mismatch";
      return false;
    }
  }
  NumberField(line, kKeyColumn, kKeyWidth, &out->key);
  out->status = line[1];
  out->reminder = line.substr(kReminderColumn, kDateWidth);
  return true;
}

bool ReminderDate(std::string_view text, std::chrono::year_month_day* out) {
  int32_t month = 0, day = 0, year = 0;
  if (text.size() != kDateWidth || !Digits(text.substr(0, 2), &month) ||
      !Digits(text.substr(2, 2), &day) || !Digits(text.substr(4, 4), &year)) {
    return false;
  }
  if (month == 0 && day == 0 && year == 0) return false;
  // Carry-over as in a date built from year, month and day: month 0 is December of the year
  // before, day 0 the last day of the month before.
  const int32_t months = year * 12 + (month - 1);
  const std::chrono::year_month_day first{
      std::chrono::year{months >= 0 ? months / 12 : -1},
      std::chrono::month{static_cast<unsigned>((months % 12 + 12) % 12 + 1)}, std::chrono::day{1}};
  *out = std::chrono::year_month_day{std::chrono::sys_days{first} + std::chrono::days{day - 1}};
  return true;
}

bool ReadFileHeader(LineReader& lines, std::string* err) {
  std::string_view line;
  bool ended = false;
  if (!lines.Next(&line, &ended)) {
    // An empty file has no first line to read: reading it fails like reading past any end.
    *err = "Input past end of file";
    return false;
  }
  if (line.empty() || line[0] != 'H') {
    *err = "Invalid database format";
    return false;
  }
  // The fields are read though not used: one that is not a number fails the read. Columns 2-4,
  // 5-6, 7-12, 13-18 and 20-25 are numbers; column 19 is a letter.
  for (const auto& [offset, width] : kFileHeaderNumbers) {
    if (!NumberField(line, offset, width)) {
      *err = "Type mismatch";
      return false;
    }
  }
  return true;
}

ScanResult ScanRecords(LineReader& lines, std::chrono::year_month_day today) {
  struct Candidate {
    int32_t key;
    bool due;
    std::string title;
  };
  std::vector<Candidate> candidates;              // copies that are not "D", in file order
  std::unordered_map<int32_t, std::size_t> last;  // record number -> its last candidate
  ScanResult result;

  auto truncated = [&](const std::string& where) {
    result.end = ScanEnd::kTruncated;
    result.message = lines.Error() != 0 ? "The data file could not be read past " + where
                                        : "The data file ends inside " + where;
  };

  std::string_view line;
  bool ended = false;
  while (lines.Next(&line, &ended)) {
    if (!ended) {
      // A header line cut short by a crash: the file ends inside this copy.
      truncated("a record header");
      break;
    }
    RecordHeader header;
    std::string err;
    if (!ParseHeader(line, &header, &err)) {
      result.end = ScanEnd::kBadHeader;
      result.message = err;
      break;
    }
    bool current = header.status != kDeleted;
    bool due = false;
    if (current && header.key <= 0) {
      result.notes.push_back("Record copy without a record number passed over");
      current = false;
    }
    if (current) {
      std::chrono::year_month_day date;
      if (ReminderDate(header.reminder, &date)) {
        due = date <= today;
      } else if (header.reminder != "00000000") {
        result.notes.push_back("Record " + std::to_string(header.key) +
                               " has an unreadable reminder date: " + std::string(header.reminder));
      }
    }
    const int32_t key = header.key;  // header.reminder points into the line, gone after Next

    if (!lines.Next(&line, &ended) || !ended) {
      truncated("record " + std::to_string(key));
      break;
    }
    std::string title;
    if (due) title.assign(line);

    // The closing line counts even without its line end: the copy itself is complete.
    bool closed = false;
    while (lines.Next(&line, &ended)) {
      if (line == kBodyClose) {
        closed = true;
        break;
      }
    }
    if (!closed) {
      truncated("record " + std::to_string(key));
      break;
    }
    last[key] = candidates.size();
    candidates.push_back(Candidate{key, due, std::move(title)});
  }

  for (std::size_t i = 0; i < candidates.size(); ++i) {
    Candidate& c = candidates[i];
    if (c.due && last[c.key] == i) result.due.push_back(DuePage{c.key, std::move(c.title)});
  }
  return result;
}

}  // namespace quor::remind
