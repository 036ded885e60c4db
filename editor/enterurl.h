// EnterURL: the web location dialog of File > Set Web Page As Target and Insert > Web Link. Its
// box opens with "http://" and the caret at the end; Enter in the box is OK.
#ifndef QUOR_EDITOR_ENTERURL_H_
#define QUOR_EDITOR_ENTERURL_H_

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace quor {

class EnterURL : public QDialog {
  Q_OBJECT

 public:
  explicit EnterURL(QWidget* parent = nullptr);

  // The reply for DialogText: the box's text trimmed after OK; a single blank (" ") after
  // Cancel or when the dialog was closed any other way.
  QString Reply() const { return reply_; }

  QLineEdit* txtURL = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnOK();
  QString reply_;
};

}  // namespace quor

#endif  // QUOR_EDITOR_ENTERURL_H_
