// frmNumber: the Unmark By Number dialog. Accepts only a number from 1 to the number of
// marks; otherwise warns ("Not a valid number.", "Not a valid mark number.") and stays open.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quor {

class frmNumber : public QDialog {
  Q_OBJECT

 public:
  // mark_count: the number of marks the typed number is checked against.
  explicit frmNumber(int mark_count, QWidget* parent = nullptr);

  // The number as typed, once the dialog was accepted.
  QString Number() const;

  QLabel* lblNumber = nullptr;
  QLineEdit* txtNum = nullptr;
  QPushButton* cmdUnmark = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;

 private:
  void OnUnmark();

  int mark_count_;
};

}  // namespace quor
