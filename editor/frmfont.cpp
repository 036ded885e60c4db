#include "editor/frmfont.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/core/page_style.h"
#include "mainwindow/quorw.h"

namespace quor {
namespace {

QString Text(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

frmFont::frmFont(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmFont"));
  setWindowTitle(QStringLiteral("Quick Font"));
  SetHelpContext(this, kHelpFont);

  lstFace = new QListWidget(this);
  lstFace->setObjectName(QStringLiteral("lstFace"));
  for (std::string_view face : kQuickFontFaces) lstFace->addItem(Text(face));
  lstSize = new QListWidget(this);
  lstSize->setObjectName(QStringLiteral("lstSize"));
  for (std::string_view size : kQuickFontSizes) lstSize->addItem(Text(size));
  auto* lblFace = new QLabel(QStringLiteral("&Font:"), this);
  lblFace->setBuddy(lstFace);
  auto* lblSize = new QLabel(QStringLiteral("&Size:"), this);
  lblSize->setBuddy(lstSize);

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

  auto* lists = new QGridLayout;
  lists->addWidget(lblFace, 0, 0);
  lists->addWidget(lblSize, 0, 1);
  lists->addWidget(lstFace, 1, 0);
  lists->addWidget(lstSize, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {cmdOK, cmdCancel, cmdReset, cmdHelp}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(buttons);

  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdReset, &QPushButton::clicked, this, &frmFont::OnReset);
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowFormHelp(this); });
  connect(lstFace, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(lstSize, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  OnReset();
}

QString frmFont::Face() const {
  const QListWidgetItem* item = lstFace->currentItem();
  return item ? item->text() : Text(kQuickFontFaces[kQuickFontFirstFace]);
}

QString frmFont::SizeValue() const {
  return QString::fromStdString(QuickFontSizeValue(lstSize->currentRow()));
}

void frmFont::OnReset() {
  lstFace->setCurrentRow(kQuickFontFirstFace);
  lstSize->setCurrentRow(kQuickFontNormalSize);
}

}  // namespace quor
