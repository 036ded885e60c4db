/*
 * Builds the Go To Page dialog: a prompt, a line edit and OK, Cancel and Help buttons laid out
 * with a stretch before the buttons. OK accepts only after IsWholeNumber approves the box. Text
 * returns the trimmed entry for the caller to use after exec.
 */
#include "mainwindow/frmgoto.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/quorw.h"

namespace quor {

bool IsWholeNumber(const QString& text) {
  bool ok = false;
  // toInt in base 10 fails on empty text, on fractions and on values beyond the int range. For
  // example, " 42 " passes, while "4.2", "" and "99999999999" fail.
  text.trimmed().toInt(&ok, 10);
  return ok;
}

frmGoto::frmGoto(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmGoto"));
  setWindowTitle(QStringLiteral("Go To Quorvane Page"));
  SetHelpContext(this, kHelpGoto);

  lblPrompt = new QLabel(QStringLiteral("Enter a Quorvane page number:"), this);
  lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
  txtSearch = new QLineEdit(this);
  txtSearch->setObjectName(QStringLiteral("txtSearch"));
  lblPrompt->setBuddy(txtSearch);
  cmdOK = new QPushButton(QStringLiteral("&OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  // Enter in the line edit presses OK, which runs the same check as a click.
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
  cmdHelp->setObjectName(QStringLiteral("cmdHelp"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  buttons->addWidget(cmdHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblPrompt);
  layout->addWidget(txtSearch);
  layout->addLayout(buttons);

  connect(cmdOK, &QPushButton::clicked, this, &frmGoto::OnOK);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Help goes through ShowFormHelp, which uses the context set by SetHelpContext.
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowFormHelp(this); });
}

// Trimming here matches the check in OnOK, so the caller gets exactly what was validated.
QString frmGoto::Text() const { return txtSearch->text().trimmed(); }

void frmGoto::OnOK() {
  // When the text is not a whole number, the dialog stays open and the text is selected, ready to
  // be retyped.
  if (!IsWholeNumber(txtSearch->text())) {
    ShowWarning(QStringLiteral("Not a valid number."));
    txtSearch->setFocus();
    txtSearch->selectAll();
    return;
  }
  accept();
}

}  // namespace quor
