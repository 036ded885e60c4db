// frmGoto: the Go To dialog (Go > Page Number...). Accepts only when its box holds a whole
// number; otherwise warns "Not a valid number." and stays open.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quor {

class frmGoto : public QDialog {
  Q_OBJECT

 public:
  explicit frmGoto(QWidget* parent = nullptr);

  // The number typed, as typed (trimmed), once the dialog was accepted.
  QString Text() const;

  QLabel* lblPrompt = nullptr;
  QLineEdit* txtSearch = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;

 private:
  void OnOK();
};

// True when text (blanks around it allowed) is a whole number that fits 32 bits, with an
// optional sign.
bool IsWholeNumber(const QString& text);

}  // namespace quor
