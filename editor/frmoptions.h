// frmOptions: Page > Options. The notebook's page style: font family list, font size in pixels
// and background colour. OK takes the three texts as typed; Reset puts the defaults in force at
// once (a Cancel after it keeps them); Cancel changes nothing else.
#ifndef QUOR_EDITOR_FRMOPTIONS_H_
#define QUOR_EDITOR_FRMOPTIONS_H_

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quor {

struct Settings;

class frmOptions : public QDialog {
  Q_OBJECT

 public:
  explicit frmOptions(Settings& settings, QWidget* parent = nullptr);

  // The three boxes from PageFace, PageFontSize and PageColor.
  void LoadFields();

  QString Face() const;
  QString FontSize() const;
  QString Color() const;

  QLineEdit* txtFace = nullptr;
  QLineEdit* txtSize = nullptr;
  QLineEdit* txtColor = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdReset = nullptr;
  QPushButton* cmdHelp = nullptr;

 private:
  void OnOK();
  void OnReset();

  Settings& settings_;
};

}  // namespace quor

#endif  // QUOR_EDITOR_FRMOPTIONS_H_
