// InsertTableDlg: the Insert A Table dialog. The user gives the number of rows and columns, a
// caption, a border and what new cells hold; OK checks the numbers (a refusal is shown as a
// warning and the dialog stays open with the fields as typed) and builds the table's HTML.
#ifndef QUOR_EDITOR_INSERT_TABLE_DLG_H_
#define QUOR_EDITOR_INSERT_TABLE_DLG_H_

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quor {

class InsertTableDlg : public QDialog {
  Q_OBJECT

 public:
  // Opens with 2 rows, 3 columns, no caption, a border, and labels in new cells when `labels`
  // (the TableLabels setting), else blank cells.
  explicit InsertTableDlg(bool labels, QWidget* parent = nullptr);

  // The table's HTML once OK has accepted the fields; empty otherwise.
  QString Html() const { return html_; }
  // Whether labels are chosen now (the setting keeps it whichever way the dialog closes).
  bool Labels() const;

  QLineEdit* Rows = nullptr;
  QLineEdit* Cols = nullptr;
  QLineEdit* TableCaption = nullptr;
  QCheckBox* chkBorder = nullptr;
  QGroupBox* fraContent = nullptr;  // "Initial Cell Content"
  QRadioButton* optLabel = nullptr;
  QRadioButton* optSpace = nullptr;
  QPushButton* OkCmd = nullptr;
  QPushButton* CancelCmd = nullptr;
  QPushButton* cmdHelp = nullptr;

 private:
  void OnOk();

  QString html_;
};

}  // namespace quor

#endif  // QUOR_EDITOR_INSERT_TABLE_DLG_H_
