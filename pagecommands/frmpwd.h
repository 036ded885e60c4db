// frmPwd: the password dialog. In new-password mode (DialogText "2") it asks for a password
// twice, for Page > Encrypt; in open-page mode it asks once for the password of the encrypted
// page whose title it shows. OK refuses two different entries and passwords shorter than six
// characters with a warning and stays open. Characters are shown as "*".
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quor {

class frmPwd : public QDialog {
  Q_OBJECT

 public:
  // mode: DialogText as the caller sets it ("2" new password, anything else open-page mode);
  // title: DialogText2, the page's title shown in open-page mode.
  frmPwd(const QString& mode, const QString& title, QWidget* parent = nullptr);

  bool NewPasswordMode() const { return new_password_; }
  // The password typed, once the dialog was accepted; empty otherwise.
  QString Password() const;

  QLabel* lblPwd1 = nullptr;
  QLineEdit* txtPwd1 = nullptr;
  QLabel* lblPwd3 = nullptr;
  QLabel* lblPwd2 = nullptr;
  QLineEdit* txtPwd2 = nullptr;
  QPushButton* cmdSearch = nullptr;  // OK
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;

 private:
  void OnOK();

  bool new_password_;
};

// The password of the encrypted page titled `title` (open-page mode); empty when cancelled.
QString AskPagePassword(QWidget* parent, const QString& title);

}  // namespace quor
