#ifndef QUOR_MAINWINDOW_FRMABOUT_H_
#define QUOR_MAINWINDOW_FRMABOUT_H_

// frmAbout: the About box — program title, version, the maker and where the program and the
// notebook live. Fixed size, centred on its owner, closed by OK (Enter or Escape).

#include <QDialog>

class QLabel;
class QPushButton;

namespace quor {

class frmAbout : public QDialog {
  Q_OBJECT

 public:
  frmAbout(QWidget* owner, const QString& program_dir, const QString& data_dir);

  // Controls, named as their objectName.
  QLabel* picIcon = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblDescription = nullptr;
  QPushButton* cmdOK = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;  // the grey line above OK
  void showEvent(QShowEvent* event) override;    // centre on the owner
};

}  // namespace quor

#endif  // QUOR_MAINWINDOW_FRMABOUT_H_
