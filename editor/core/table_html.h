// Tables on a page: the HTML of a new table made by the Insert A Table dialog, the checks of its
// fields, the cells that Add Row and Add Column put in, what Remove Row and Remove Column may
// do, and every message these commands show.
//
// Texts are UTF-8 here (they come from and go to the dialog and the browser, never straight to
// the notebook). A cell label is the column's letter and the row's number, letter first: "A1" is
// the first cell of the first row, "C2" the third cell of the second row.
#ifndef QUOR_EDITOR_CORE_TABLE_HTML_H_
#define QUOR_EDITOR_CORE_TABLE_HTML_H_

#include <string>
#include <string_view>
#include <vector>

namespace quor {

// A new table is 50 pixels high per row and 50 wide per column.
inline constexpr int kTableCellPixels = 50;
// The most rows or columns the dialog makes: the table's size in pixels has to stay below
// 32,768, and a larger table would be no use on a notebook page anyway.
inline constexpr int kMaxTableCount = 655;
// What a new cell holds when labels are off.
inline constexpr char kBlankCellHtml[] = "&nbsp;";

inline constexpr char kNoRowsMsg[] = "Please specify the number of table rows.";
inline constexpr char kNoColumnsMsg[] = "Please specify the number of table columns.";
inline constexpr char kNoTablesMsg[] = "There are no tables on this page.";
inline constexpr char kClickInTableMsg[] =
    "Click in a table cell to show which table you wish to change.";
inline constexpr char kOnlyRowMsg[] = "You cannot delete the only row in the table.";
inline constexpr char kOnlyColumnMsg[] = "You cannot delete the only column in the table.";

// "Please specify a positive number for the number of table " + what + "." (what is "rows" or
// "columns").
std::string BadNumberText(std::string_view what);
// "Please specify at most 655 table " + what + "."
std::string TooManyText(std::string_view what);
// "Row " + row + " has " + cells + " cells.  Expected " + expected + "." (two spaces).
std::string RowCellsText(int row, int cells, int expected);

// --- The Insert A Table dialog -------------------------------------------------------------

// The number typed into Rows or Columns: blanks around it, a sign, digits with a decimal point
// and an exponent are taken ("2", " 3 ", "2.5", "1e1"); the value is rounded to the nearest
// whole number, a half to the even neighbour ("2.5" is 2, "3.5" is 4). Nothing for text that
// is no number ("two", "", "0x10").
struct TypedCount {
  bool is_number = false;
  double rounded = 0;  // valid when is_number
};
TypedCount ParseTypedCount(std::string_view text);

enum class TableField { kNone, kRows, kColumns };

// The fields' check, in the order the user reads them: Rows empty, Rows not a positive whole
// number (or too many), then the same for Columns. On a refusal `warning` is the message and
// `field` the box to correct; otherwise rows and cols are the counts.
struct TableSizeCheck {
  std::string warning;
  TableField field = TableField::kNone;
  int rows = 0;
  int cols = 0;

  bool ok() const { return warning.empty(); }
};
TableSizeCheck CheckTableSize(std::string_view rows, std::string_view cols);

// The table's HTML for 1 <= rows, cols <= kMaxTableCount, lines joined with CR LF and none
// after the last. The caption is put in as typed (markup in it is markup) on a line of its own
// when not empty. For 2 rows, 2 columns, a border, no caption and labels:
//   <TABLE BORDER=1 style="WIDTH:100px; HEIGHT:100px"><tbody>
//   <tr><td>A1</td><td>B1</td></tr>
//   <tr><td>A2</td><td>B2</td></tr>
//   </tbody></TABLE>
std::string TableHtml(int rows, int cols, std::string_view caption, bool border, bool labels);

// --- Labels and new cells ------------------------------------------------------------------

// The letters of column `column` (from 1): "A" to "Z", then "AA", "AB", ... as spreadsheets
// count on past the alphabet.
std::string ColumnLetters(int column);
// "A1" for column 1, row 1.
std::string CellLabel(int column, int row);
// The content of a new cell: its label when labels are on, else kBlankCellHtml.
std::string NewCellHtml(int column, int row, bool labels);

// Add Row: the cells of the new row `new_row` (from 1), as many as the first row has (a table
// without rows gets a row of one cell).
std::vector<std::string> AddRowCells(int first_row_cells, int new_row, bool labels);
// Add Column: one new cell for each of the table's rows, in the column after the first row's
// last cell.
std::vector<std::string> AddColumnCells(int first_row_cells, int row_count, bool labels);

// --- Removing ------------------------------------------------------------------------------

// Remove Row: the refusal for a table of one row, else empty (a table without rows has nothing
// to remove, and nothing is said).
std::string RemoveRowRefusal(int row_count);

// Remove Column: the table's last column goes, row by row. A row that has not as many cells as
// the first row is left as it is, with a warning; the other rows lose their last cell.
struct RemoveColumnStep {
  bool delete_cell = false;
  std::string warning;  // when the row is left as it is

  bool operator==(const RemoveColumnStep&) const = default;
};
struct RemoveColumnPlan {
  std::string refusal;  // the only column: nothing changes
  std::vector<RemoveColumnStep> rows;
};
RemoveColumnPlan PlanRemoveColumn(const std::vector<int>& cells_per_row);

// --- Which table a command changes ------------------------------------------------------------

// With no table on the page the command is refused (kNoTablesMsg); with one it changes that
// table wherever the caret is; with more, the innermost table around the caret.
enum class TableTarget { kNone, kOnly, kAtCaret };
TableTarget ChooseTable(int table_count);

}  // namespace quor

#endif  // QUOR_EDITOR_CORE_TABLE_HTML_H_
