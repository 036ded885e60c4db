/*
 * Carries out the editor's table menu commands on the page shown in the browser. The constructor
 * binds each menu name to a member function through a table of member pointers. Each handler first
 * checks that the page is being edited. It then finds its table through GetTable, where
 * ChooseTable picks none, the only one or the one at the caret from the browser's table count. Row
 * and cell counts read from the browser are checked with LastCallFailed. The table_html helpers
 * turn them into cell texts, refusals or per-row steps, and refusals become warnings.
 */
#include "editor/tables.h"

#include <QAction>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "editor/core/edit_state.h"
#include "editor/core/table_html.h"
#include "editor/editor.h"
#include "editor/insert_table_dlg.h"
#include "mainwindow/browser.h"
#include "mainwindow/core/settings.h"
#include "mainwindow/quorw.h"

namespace quor {
namespace {

QStringList Cells(const std::vector<std::string>& cells) {
  QStringList list;
  for (const std::string& cell : cells) list << QString::fromStdString(cell);
  return list;
}

void Warn(const std::string& text) { ShowWarning(QString::fromStdString(text)); }

}  // namespace

TableCommands::TableCommands(Editor& editor) : editor_(editor) {
  const std::pair<const char*, void (TableCommands::*)()> kEntries[] = {
      {"mnuInsertTable", &TableCommands::InsertTable},
      {"mnuTableAddRow", &TableCommands::FormatAddRow},
      {"mnuTableRemoveRow", &TableCommands::FormatDelRow},
      {"mnuTableAddColumn", &TableCommands::FormatAddCol},
      {"mnuTableRemoveColumn", &TableCommands::FormatDelCol},
  };
  // The init-capture copies the member pointer into each lambda, which then calls it on this
  // object.
  for (const auto& [name, handler] : kEntries) {
    // The Insert and Format menus open only while editing; the entries themselves stay enabled.
    QAction* action = editor.Connect(QString::fromLatin1(name),
                                     [this, handler = handler] { (this->*handler)(); });
    editor.Host().EnableCommand(action, true);
  }
}

// The menus are only open while editing; this keeps a stray trigger off a page being read.
bool TableCommands::Editing() { return editor_.Host().Variables().EditState == kEditEditing; }

void TableCommands::InsertTable() {
  if (!Editing()) return;
  EditorHost& host = editor_.Host();
  Settings& settings = host.UserSettings();
  InsertTableDlg dialog(settings.TableLabels, host.Controls().window);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // The choice made last is offered next time, also after a cancel.
  settings.TableLabels = dialog.Labels();
  // A cancel leaves the host's dialog text empty.
  host.SetDialogText(accepted ? dialog.Html() : QString(), QString());
  // An accepted dialog that produced no HTML inserts nothing.
  if (!accepted || dialog.Html().isEmpty()) return;
  editor_.Web().InsertHTML(dialog.Html());
  editor_.Web().SetFocus();
}

QString TableCommands::GetSelectedElement() { return editor_.Web().SelectedElementTag(); }

int TableCommands::GetCaretTable() {
  Browser& web = editor_.Web();
  // With no element at the caret, the browser is not asked for the caret's table; -1 leads to the
  // click-in-a-table warning.
  const int table = GetSelectedElement().isEmpty() ? -1 : web.CaretTable();
  // A failed call returns -1 without a second warning.
  if (web.LastCallFailed()) return -1;  // the browser's silence has been reported
  if (table < 0) Warn(kClickInTableMsg);
  return table;
}

int TableCommands::GetTable() {
  Browser& web = editor_.Web();
  const int count = web.TableCount();
  if (web.LastCallFailed()) return -1;
  switch (ChooseTable(count)) {
    case TableTarget::kNone:
      Warn(kNoTablesMsg);
      return -1;
    case TableTarget::kOnly:
      return 0;
    case TableTarget::kAtCaret:
      return GetCaretTable();
  }
  // Reached only for a value outside the three cases.
  return -1;
}

void TableCommands::FormatAddRow() {
  if (!Editing()) return;
  const int table = GetTable();
  if (table < 0) return;
  Browser& web = editor_.Web();
  // The first row's length sets the new row's length: in a ragged 3, 4, 3 table the new row gets 3
  // cells.
  const int first_row_cells = web.TableCellCount(table, 0);
  // One-based: a table of 2 rows gives 3, so labelled cells read A3, B3, C3.
  const int new_row = web.TableRowCount(table) + 1;
  if (web.LastCallFailed()) return;
  // Read at each command, so a change made in the dialog applies to the next Add Row.
  const bool labels = editor_.Host().UserSettings().TableLabels;
  web.TableAppendRow(table, Cells(AddRowCells(first_row_cells, new_row, labels)));
}

void TableCommands::FormatDelRow() {
  if (!Editing()) return;
  const int table = GetTable();
  if (table < 0) return;
  Browser& web = editor_.Web();
  const int rows = web.TableRowCount(table);
  if (web.LastCallFailed()) return;
  const std::string refusal = RemoveRowRefusal(rows);
  if (!refusal.empty()) {
    Warn(refusal);
    return;
  }
  // The last row goes, wherever the caret is.
  if (rows > 0) web.TableDeleteLastRow(table);
}

void TableCommands::FormatAddCol() {
  if (!Editing()) return;
  const int table = GetTable();
  if (table < 0) return;
  Browser& web = editor_.Web();
  // With 3 cells in the first row, the labelled new column reads D1, D2 and so on.
  const int first_row_cells = web.TableCellCount(table, 0);
  const int rows = web.TableRowCount(table);
  // A table without rows gets no column.
  if (web.LastCallFailed() || rows <= 0) return;
  const bool labels = editor_.Host().UserSettings().TableLabels;
  web.TableAppendColumn(table, Cells(AddColumnCells(first_row_cells, rows, labels)));
}

void TableCommands::FormatDelCol() {
  if (!Editing()) return;
  const int table = GetTable();
  if (table < 0) return;
  Browser& web = editor_.Web();
  const int rows = web.TableRowCount(table);
  std::vector<int> cells_per_row;
  // Any failed count stops the command before a cell is removed.
  for (int row = 0; row < rows; ++row) {
    cells_per_row.push_back(web.TableCellCount(table, row));
    if (web.LastCallFailed()) return;
  }
  // The plan holds either one refusal, such as for the only column, or one step per row.
  const RemoveColumnPlan plan = PlanRemoveColumn(cells_per_row);
  if (!plan.refusal.empty()) {
    Warn(plan.refusal);
    return;
  }
  // Rows whose length differs from the expected one keep their cells and show a warning; the
  // others lose their last cell.
  for (int row = 0; row < static_cast<int>(plan.rows.size()); ++row) {
    const RemoveColumnStep& step = plan.rows[row];
    if (step.delete_cell) {
      web.TableDeleteLastCell(table, row);
    } else {
      Warn(step.warning);
    }
  }
}

}  // namespace quor
