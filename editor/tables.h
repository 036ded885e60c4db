// Tables while a page is being edited: Insert > Table (the Insert A Table dialog, the table
// pasted at the caret) and Format > Table > Add Row, Remove Row, Add Column and Remove Column,
// which change the table in the page at once. New cells get row-column labels or a blank space
// as the TableLabels setting says; the dialog keeps that setting.
//
// A table command changes the page's only table wherever the caret is, or, with more than one
// table, the innermost table around the caret (a table nested in another table's cell is
// changed, not the outer one). Refusals are warnings and change nothing.
#ifndef QUOR_EDITOR_TABLES_H_
#define QUOR_EDITOR_TABLES_H_

#include <QString>

namespace quor {

class Editor;

class TableCommands {
 public:
  // Hooks up Insert > Table and the Format > Table entries.
  explicit TableCommands(Editor& editor);

  void InsertTable();
  void FormatAddRow();
  void FormatDelRow();
  void FormatAddCol();
  void FormatDelCol();

  // The table a command works on (its number among the page's tables, in document order), or
  // -1 after a warning.
  int GetTable();
  // The innermost table around the caret or the selection, or -1 after a warning.
  int GetCaretTable();
  // The tag name of the element at the caret (or around the selected element); empty when the
  // page has no caret.
  QString GetSelectedElement();

 private:
  bool Editing();

  Editor& editor_;
};

}  // namespace quor

#endif  // QUOR_EDITOR_TABLES_H_
