// frmFont: Format > Quick Font. A short list of faces and the seven HTML sizes. It opens on the
// first face and the "3 - Normal" size; Reset selects those again.
#ifndef QUOR_EDITOR_FRMFONT_H_
#define QUOR_EDITOR_FRMFONT_H_

#include <QDialog>

class QListWidget;
class QPushButton;

namespace quor {

class frmFont : public QDialog {
  Q_OBJECT

 public:
  explicit frmFont(QWidget* parent = nullptr);

  // The selected face ("Times New Roman") and the selected size as the document takes it ("3").
  QString Face() const;
  QString SizeValue() const;

  QListWidget* lstFace = nullptr;
  QListWidget* lstSize = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdReset = nullptr;
  QPushButton* cmdHelp = nullptr;

 private:
  void OnReset();
};

}  // namespace quor

#endif  // QUOR_EDITOR_FRMFONT_H_
