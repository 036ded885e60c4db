/*
 * Checks table_html against exact strings: whole tables, parsed counts, the dialog checks with
 * their warnings and fields, cell labels, the cells of Add Row and Add Column, removal plans and
 * the table choice. Most tests are tables of rows run in one loop, with the row's name or input
 * streamed into each failed expectation so the failing case can be told apart.
 */
#include "editor/core/table_html.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace quor {
namespace {

TEST(TableHtmlTest, TwoByTwoWithBorderAndLabels) {
  // The same table as the header's example; every line ends in CR LF except the last.
  EXPECT_EQ(TableHtml(2, 2, "", true, true),
            "<TABLE BORDER=1 style=\"WIDTH:100px; HEIGHT:100px\"><tbody>\r\n"
            "<tr><td>A1</td><td>B1</td></tr>\r\n"
            "<tr><td>A2</td><td>B2</td></tr>\r\n"
            "</tbody></TABLE>");
}

TEST(TableHtmlTest, Variants) {
  struct Row {
    const char* name;
    int rows, cols;
    const char* caption;
    bool border, labels;
    const char* html;
  };
  // The first row shows the caption put in unescaped, on its own line before tbody; the sizes
  // follow 50 pixels per row and per column.
  const Row kRows[] = {
      {"no border, blank cells, caption as typed", 1, 3, "<b>Plan</b> & more", false, false,
       "<TABLE style=\"WIDTH:150px; HEIGHT:50px\">\r\n<CAPTION><b>Plan</b> & more</CAPTION>"
       "<tbody>\r\n<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>\r\n</tbody></TABLE>"},
      {"three rows of one column", 3, 1, "", true, true,
       "<TABLE BORDER=1 style=\"WIDTH:50px; HEIGHT:150px\"><tbody>\r\n<tr><td>A1</td></tr>\r\n"
       "<tr><td>A2</td></tr>\r\n<tr><td>A3</td></tr>\r\n</tbody></TABLE>"},
      {"caption in UTF-8 kept", 1, 1, "\xCE\xB1\xCE\xB2", true, false,
       "<TABLE BORDER=1 style=\"WIDTH:50px; HEIGHT:50px\">\r\n<CAPTION>\xCE\xB1\xCE\xB2</CAPTION>"
       "<tbody>\r\n<tr><td>&nbsp;</td></tr>\r\n</tbody></TABLE>"},
  };
  for (const Row& row : kRows) {
    EXPECT_EQ(TableHtml(row.rows, row.cols, row.caption, row.border, row.labels), row.html)
        << row.name;
  }
  // The largest table the dialog makes stays below 32,768 pixels each way.
  const std::string largest = TableHtml(kMaxTableCount, kMaxTableCount, "", true, false);
  // 655 times 50 pixels is 32,750 on each side.
  EXPECT_NE(largest.find("WIDTH:32750px; HEIGHT:32750px"), std::string::npos);
}

TEST(TableHtmlTest, ParseTypedCount) {
  // Texts too large for a double come back as infinity rather than being refused.
  constexpr double kHuge = std::numeric_limits<double>::infinity();
  struct Row {
    const char* text;
    bool is_number;
    double rounded;
  };
  // For the halves, 2.5 and 0.5 go down to the even neighbour and 3.5 and 1.5 go up, while 2.51
  // lies past the half. The refused texts include hexadecimal, "inf" and "nan", which from_chars
  // alone would take.
  const Row kRows[] = {
      {"2", true, 2},         {" 3 ", true, 3},    {"+4", true, 4},
      {"-1", true, -1},       {"0", true, 0},      {"2.5", true, 2},
      {"3.5", true, 4},       {"0.5", true, 0},    {"1.5", true, 2},
      {"2.51", true, 3},      {".7", true, 1},     {"7.", true, 7},
      {"1e1", true, 10},      {"25E-1", true, 2},  {"-0.4", true, 0},
      {"1e400", true, kHuge}, {"1e-400", true, 0}, {"0.0000001e-400", true, 0},
      {"two", false, 0},      {"", false, 0},      {" ", false, 0},
      {"2 3", false, 0},      {"0x10", false, 0},  {"inf", false, 0},
      {"nan", false, 0},      {"1e", false, 0},    {".", false, 0},
      {"3,5", false, 0},      {"--1", false, 0},   {"\xD9\xA3", false, 0},  // an Arabic-Indic 3
  };
  for (const Row& row : kRows) {
    const TypedCount count = ParseTypedCount(row.text);
    EXPECT_EQ(count.is_number, row.is_number) << row.text;
    // rounded is compared only when the text parses, as it means nothing otherwise.
    if (row.is_number) {
      EXPECT_EQ(count.rounded, row.rounded) << row.text;
    }
  }
}

TEST(TableHtmlTest, CheckTableSize) {
  struct Row {
    const char* rows;
    const char* cols;
    const char* warning;
    TableField field;
    int r, c;
  };
  // Spelled out in full rather than built with BadNumberText, so a change to the wording shows up
  // here.
  const std::string bad_rows = "Please specify a positive number for the number of table rows.";
  const std::string bad_cols = "Please specify a positive number for the number of table columns.";
  // Rows run from passing sizes through each Rows failure to the Columns failures; with both boxes
  // bad, the Rows warning wins.
  const Row kRows[] = {
      {"2", "3", "", TableField::kNone, 2, 3},
      {"1.5", "2.5", "", TableField::kNone, 2, 2},
      {"655", "655", "", TableField::kNone, 655, 655},
      {"", "3", "Please specify the number of table rows.", TableField::kRows, 0, 0},
      {"", "", "Please specify the number of table rows.", TableField::kRows, 0, 0},
      {"0", "3", bad_rows.c_str(), TableField::kRows, 0, 0},
      {"-1", "3", bad_rows.c_str(), TableField::kRows, 0, 0},
      {"two", "3", bad_rows.c_str(), TableField::kRows, 0, 0},
      {"0.5", "3", bad_rows.c_str(), TableField::kRows, 0, 0},
      {"two", "", bad_rows.c_str(), TableField::kRows, 0, 0},
      {"2", "", "Please specify the number of table columns.", TableField::kColumns, 2, 0},
      {"2", "0", bad_cols.c_str(), TableField::kColumns, 2, 0},
      {"2", "three", bad_cols.c_str(), TableField::kColumns, 2, 0},
      // A count that rounds to 0 makes no column, as it makes no row.
      {"2", "0.4", bad_cols.c_str(), TableField::kColumns, 2, 0},
      {"656", "3", "Please specify at most 655 table rows.", TableField::kRows, 0, 0},
      {"1e400", "3", "Please specify at most 655 table rows.", TableField::kRows, 0, 0},
      {"2", "100000", "Please specify at most 655 table columns.", TableField::kColumns, 2, 0},
  };
  for (const Row& row : kRows) {
    const TableSizeCheck check = CheckTableSize(row.rows, row.cols);
    const std::string name = std::string(row.rows) + " x " + row.cols;
    EXPECT_EQ(check.warning, row.warning) << name;
    // ok() must agree with field: a warning exactly when a box is named.
    EXPECT_EQ(check.ok(), row.field == TableField::kNone) << name;
    EXPECT_EQ(check.field, row.field) << name;
    // The counts are compared only when the sizes pass.
    if (check.ok()) {
      EXPECT_EQ(check.rows, row.r) << name;
      EXPECT_EQ(check.cols, row.c) << name;
    }
  }
}

TEST(TableHtmlTest, Labels) {
  struct Row {
    int column, row;
    const char* label;
  };
  // The edges of each label length: Z to AA, AZ to BA, ZZ to AAA, and the 655 limit.
  const Row kRows[] = {{1, 1, "A1"},    {3, 2, "C2"},     {4, 10, "D10"},     {26, 1, "Z1"},
                       {27, 1, "AA1"},  {28, 3, "AB3"},   {52, 1, "AZ1"},     {53, 1, "BA1"},
                       {702, 1, "ZZ1"}, {703, 1, "AAA1"}, {655, 655, "YE655"}};
  for (const Row& row : kRows) {
    EXPECT_EQ(CellLabel(row.column, row.row), row.label) << row.column << "," << row.row;
  }
  EXPECT_EQ(NewCellHtml(2, 1, true), "B1");
  EXPECT_EQ(NewCellHtml(2, 1, false), "&nbsp;");
}

TEST(TableHtmlTest, NewCells) {
  using V = std::vector<std::string>;
  // Add Row on a table of 2 rows and 3 columns: the new row is the third.
  EXPECT_EQ(AddRowCells(3, 3, true), (V{"A3", "B3", "C3"}));
  EXPECT_EQ(AddRowCells(2, 5, false), (V{"&nbsp;", "&nbsp;"}));
  // A first row of 0 cells still yields one cell.
  EXPECT_EQ(AddRowCells(0, 1, true), (V{"A1"}));
  // Add Column on a table of 2 rows and 3 columns: D1 and D2.
  EXPECT_EQ(AddColumnCells(3, 2, true), (V{"D1", "D2"}));
  EXPECT_EQ(AddColumnCells(26, 1, true), (V{"AA1"}));
  EXPECT_EQ(AddColumnCells(1, 3, false), (V{"&nbsp;", "&nbsp;", "&nbsp;"}));
  // -1 cells counts as 0, and with no rows there is nothing to add.
  EXPECT_EQ(AddColumnCells(-1, 0, true), V{});
}

TEST(TableHtmlTest, RemoveRow) {
  EXPECT_EQ(RemoveRowRefusal(1), "You cannot delete the only row in the table.");
  EXPECT_EQ(RemoveRowRefusal(2), "");
  // A table without rows gets no refusal.
  EXPECT_EQ(RemoveRowRefusal(0), "");
}

TEST(TableHtmlTest, RemoveColumn) {
  using Steps = std::vector<RemoveColumnStep>;
  // A step that deletes a cell and carries no warning.
  const RemoveColumnStep del{true, ""};

  const RemoveColumnPlan only = PlanRemoveColumn({1, 1, 1});
  EXPECT_EQ(only.refusal, "You cannot delete the only column in the table.");
  EXPECT_EQ(only.rows, Steps{});

  const RemoveColumnPlan even = PlanRemoveColumn({3, 3});
  EXPECT_EQ(even.refusal, "");
  EXPECT_EQ(even.rows, (Steps{del, del}));

  // A ragged table: the 4-cell second row is left as it is, with its warning.
  const RemoveColumnPlan ragged = PlanRemoveColumn({3, 4, 3, 2});
  EXPECT_EQ(ragged.refusal, "");
  EXPECT_EQ(ragged.rows, (Steps{del,
                                {false, "Row 2 has 4 cells.  Expected 3."},
                                del,
                                {false, "Row 4 has 2 cells.  Expected 3."}}));

  // No rows, or a first row of 0 cells: no steps and no refusal.
  EXPECT_EQ(PlanRemoveColumn({}).rows, Steps{});
  EXPECT_EQ(PlanRemoveColumn({0, 2}).rows, Steps{});
  EXPECT_EQ(PlanRemoveColumn({0, 2}).refusal, "");
}

TEST(TableHtmlTest, ChooseTable) {
  EXPECT_EQ(ChooseTable(0), TableTarget::kNone);
  EXPECT_EQ(ChooseTable(1), TableTarget::kOnly);
  EXPECT_EQ(ChooseTable(2), TableTarget::kAtCaret);
  // ChooseTable returns only the target, so the caller's messages are checked here as constants.
  EXPECT_EQ(std::string(kNoTablesMsg), "There are no tables on this page.");
  EXPECT_EQ(std::string(kClickInTableMsg),
            "Click in a table cell to show which table you wish to change.");
}

}  // namespace
}  // namespace quor
