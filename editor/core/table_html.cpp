/*
 * Builds the HTML and the messages of the table commands. The Insert dialog's two boxes go through
 * CheckTableSize, which runs CheckCount on Rows and then Columns; CheckCount takes its number from
 * ParseTypedCount, which keeps to a strict number syntax and rounds with RoundHalfEven. TableHtml,
 * AddRowCells and AddColumnCells all get each cell's content from NewCellHtml, so labels and blank
 * cells read the same everywhere. The removal and table-choice helpers take counts the caller has
 * read from the page and return what to do or say.
 */
#include "editor/core/table_html.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace quor {
namespace {

constexpr char kLineBreak[] = "\r\n";
constexpr int kLettersInAlphabet = 26;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Halves go to the even neighbour, as the banks round.
double RoundHalfEven(double v) {
  const double down = std::floor(v);
  const double rest = v - down;
  if (rest < 0.5) return down;
  if (rest > 0.5) return down + 1;
  // An exact half: fmod tells whether the floor is even, negatives included, as fmod(-3, 2) is -1.
  // So -2.5, with floor -3, becomes -2, and 2.5, with floor 2, stays 2.
  return std::fmod(down, 2) == 0 ? down : down + 1;
}

// The check of one count field; `field` names it for the messages.
bool CheckCount(std::string_view typed, std::string_view what, const char* empty_msg,
                TableField field, int* count, TableSizeCheck* check) {
  // An empty box gets its own message before any parsing; a box of blanks only is not empty and
  // gets the bad-number message.
  if (typed.empty()) {
    check->warning = empty_msg;
    check->field = field;
    return false;
  }
  const TypedCount n = ParseTypedCount(typed);
  // Written as !(rounded > 0), so anything not above zero fails, including -0 from "-0.4"; "0.5"
  // rounds to 0 and fails here too.
  if (!n.is_number || !(n.rounded > 0)) {
    check->warning = BadNumberText(what);
    check->field = field;
    return false;
  }
  // Infinity from an out-of-range text such as "1e400" is refused here, and this check keeps the
  // cast below within int.
  if (n.rounded > kMaxTableCount) {
    check->warning = TooManyText(what);
    check->field = field;
    return false;
  }
  *count = static_cast<int>(n.rounded);
  return true;
}

}  // namespace

std::string BadNumberText(std::string_view what) {
  return "Please specify a positive number for the number of table " + std::string(what) + ".";
}

std::string TooManyText(std::string_view what) {
  return "Please specify at most " + std::to_string(kMaxTableCount) + " table " +
         std::string(what) + ".";
}

std::string RowCellsText(int row, int cells, int expected) {
  return "Row " + std::to_string(row) + " has " + std::to_string(cells) + " cells.  Expected " +
         std::to_string(expected) + ".";
}

TypedCount ParseTypedCount(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  std::string_view s = text.substr(begin, end - begin);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Digits, an optional point with more digits (at least one digit in all), an optional
  // exponent. Checked here because from_chars would also take "inf", "nan" and the like.
  // `magnitude` is the power of ten of the first digit that is not 0.
  size_t i = 0;
  size_t digits = 0;
  long magnitude = 0;
  bool nonzero = false;
  // Starts at -1 so that the first nonzero integer digit brings it to 0, and each later digit adds
  // one: "0250" gives magnitude 2.
  long int_digits_after_first = -1;
  while (i < s.size() && IsDigit(s[i])) {
    if (nonzero || s[i] != '0') nonzero = true, ++int_digits_after_first;
    ++i, ++digits;
  }
  if (nonzero) magnitude = int_digits_after_first;
  if (i < s.size() && s[i] == '.') {
    ++i;
    long place = 0;
    while (i < s.size() && IsDigit(s[i])) {
      --place;
      // Only the first nonzero fraction digit sets magnitude: ".007" gives -3. Zeros alone, as in
      // "0.000", leave magnitude at 0.
      if (!nonzero && s[i] != '0') nonzero = true, magnitude = place;
      ++i, ++digits;
    }
  }
  // A lone point or a bare sign has no digits and is refused here, before any exponent is looked
  // at.
  if (digits == 0) return {};
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent_negative = s[i++] == '-';
    size_t exponent_digits = 0;
    long exponent = 0;
    constexpr long kExponentCap = 100000;  // far past any double, so no overflow here
    while (i < s.size() && IsDigit(s[i])) {
      // Clamping at every step keeps the running exponent bounded; a longer digit string just
      // stays at the cap.
      exponent = std::min(kExponentCap, exponent * 10 + (s[i] - '0'));
      ++i, ++exponent_digits;
    }
    // An "e" must be followed by digits, so "1e" is refused.
    if (exponent_digits == 0) return {};
    magnitude += exponent_negative ? -exponent : exponent;
  }
  // Anything left over, such as a second number after a blank or a comma, refuses the whole text.
  if (i != s.size()) return {};

  double value = 0;
  // The sign was taken off earlier, so from_chars sees only the checked digits; the sign is put
  // back when rounding.
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too small to tell from 0, or too large for any table: which one is all that counts.
    value = magnitude < 0 ? 0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc() || ptr != s.data() + s.size()) {
    return {};
  }
  TypedCount count;
  count.is_number = true;
  count.rounded = RoundHalfEven(negative ? -value : value);
  return count;
}

TableSizeCheck CheckTableSize(std::string_view rows, std::string_view cols) {
  TableSizeCheck check;
  // Rows is checked first, so its warning wins when both boxes are wrong; check.rows is already
  // filled in when Columns then fails.
  if (!CheckCount(rows, "rows", kNoRowsMsg, TableField::kRows, &check.rows, &check)) {
    return check;
  }
  if (!CheckCount(cols, "columns", kNoColumnsMsg, TableField::kColumns, &check.cols, &check)) {
    return check;
  }
  return check;
}

std::string TableHtml(int rows, int cols, std::string_view caption, bool border, bool labels) {
  std::string html = "<TABLE ";
  if (border) html += "BORDER=1 ";
  // The size is 50 pixels times the count; at the 655 limit this is 32,750.
  html += "style=\"WIDTH:" + std::to_string(kTableCellPixels * cols) +
          "px; HEIGHT:" + std::to_string(kTableCellPixels * rows) + "px\">";
  if (!caption.empty()) {
    html += kLineBreak;
    html += "<CAPTION>";
    html += caption;
    html += "</CAPTION>";
  }
  html += "<tbody>";
  // Rows and columns count from 1, so labels start at A1.
  for (int r = 1; r <= rows; ++r) {
    html += kLineBreak;
    html += "<tr>";
    for (int c = 1; c <= cols; ++c) html += "<td>" + NewCellHtml(c, r, labels) + "</td>";
    html += "</tr>";
  }
  html += kLineBreak;
  html += "</tbody></TABLE>";
  return html;
}

std::string ColumnLetters(int column) {
  std::string letters;
  // Bijective base 26: (n - 1) % 26 maps 1 to 26 onto A to Z and (n - 1) / 26 carries on. 28 gives
  // B, then n is 1 and gives A, so "AB"; each letter is put in front as the last letter comes
  // first. A column of 0 or less gives an empty string.
  for (int n = column; n > 0; n = (n - 1) / kLettersInAlphabet) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % kLettersInAlphabet));
  }
  return letters;
}

std::string CellLabel(int column, int row) { return ColumnLetters(column) + std::to_string(row); }

std::string NewCellHtml(int column, int row, bool labels) {
  return labels ? CellLabel(column, row) : std::string(kBlankCellHtml);
}

std::vector<std::string> AddRowCells(int first_row_cells, int new_row, bool labels) {
  // A count of 0 or less, a table without rows, still yields one cell.
  const int n = first_row_cells > 0 ? first_row_cells : 1;
  std::vector<std::string> cells;
  for (int c = 1; c <= n; ++c) cells.push_back(NewCellHtml(c, new_row, labels));
  return cells;
}

std::vector<std::string> AddColumnCells(int first_row_cells, int row_count, bool labels) {
  // A negative count is taken as 0, so the cells go into column 1; a row_count of 0 or less gives
  // no cells.
  const int column = (first_row_cells > 0 ? first_row_cells : 0) + 1;
  std::vector<std::string> cells;
  for (int r = 1; r <= row_count; ++r) cells.push_back(NewCellHtml(column, r, labels));
  return cells;
}

std::string RemoveRowRefusal(int row_count) {
  return row_count == 1 ? std::string(kOnlyRowMsg) : std::string();
}

RemoveColumnPlan PlanRemoveColumn(const std::vector<int>& cells_per_row) {
  RemoveColumnPlan plan;
  // No rows, or a first row without cells: an empty plan with neither refusal nor steps, so
  // nothing changes and nothing is said.
  if (cells_per_row.empty() || cells_per_row.front() <= 0) return plan;
  const int expected = cells_per_row.front();
  if (expected == 1) {
    plan.refusal = kOnlyColumnMsg;
    return plan;
  }
  int row = 0;
  // Each row gets one step in order, so plan.rows lines up with cells_per_row index for index; the
  // first row always matches itself and loses its last cell.
  for (const int cells : cells_per_row) {
    ++row;
    RemoveColumnStep step;
    if (cells == expected) {
      step.delete_cell = true;
    } else {
      // Row numbers in the warning count from 1.
      step.warning = RowCellsText(row, cells, expected);
    }
    plan.rows.push_back(std::move(step));
  }
  return plan;
}

TableTarget ChooseTable(int table_count) {
  if (table_count <= 0) return TableTarget::kNone;
  // A count of 2 or more needs the caret to tell the tables apart.
  return table_count == 1 ? TableTarget::kOnly : TableTarget::kAtCaret;
}

}  // namespace quor
