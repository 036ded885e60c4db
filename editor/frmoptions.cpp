#include "editor/frmoptions.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/core/settings.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"

namespace quor {

frmOptions::frmOptions(Settings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName(QStringLiteral("frmOptions"));
  setWindowTitle(QStringLiteral("Options"));
  SetHelpContext(this, kHelpOptions);

  auto make_box = [this](const char* name) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(220);
    return box;
  };
  txtFace = make_box("txtFace");
  txtSize = make_box("txtSize");
  txtColor = make_box("txtColor");
  auto make_button = [this](const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromLatin1(caption), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
  };
  cmdOK = make_button("cmdOK", "&OK");
  cmdOK->setDefault(true);
  cmdCancel = make_button("cmdCancel", "&Cancel");
  cmdReset = make_button("cmdReset", "&Reset");
  cmdHelp = make_button("cmdHelp", "&Help");

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("&Font"), txtFace);
  fields->addRow(QStringLiteral("Font &Size (pixels)"), txtSize);
  fields->addRow(QStringLiteral("&Background Color"), txtColor);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {cmdOK, cmdCancel, cmdReset, cmdHelp}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);

  connect(cmdOK, &QPushButton::clicked, this, &frmOptions::OnOK);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdReset, &QPushButton::clicked, this, &frmOptions::OnReset);
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowFormHelp(this); });
  LoadFields();
}

void frmOptions::LoadFields() {
  txtFace->setText(FromCp1252(settings_.PageFace));
  txtSize->setText(FromCp1252(settings_.PageFontSize));
  txtColor->setText(FromCp1252(settings_.PageColor));
}

QString frmOptions::Face() const { return txtFace->text(); }
QString frmOptions::FontSize() const { return txtSize->text(); }
QString frmOptions::Color() const { return txtColor->text(); }

void frmOptions::OnOK() {
  settings_.PageFace = ToCp1252(Face());
  settings_.PageFontSize = ToCp1252(FontSize());
  settings_.PageColor = ToCp1252(Color());
  accept();
}

void frmOptions::OnReset() {
  DefaultStyle(settings_);
  LoadFields();
}

}  // namespace quor
