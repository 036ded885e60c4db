/*
 * Runs the Unmark By Number dialog. MarkNumberProblem checks the typed number against the mark
 * count given at construction. The dialog closes as accepted only once that check passes, and the
 * caller then reads the text through Number().
 */
#include "pagecommands/frmnumber.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "pagecommands/core/mark_commands.h"

namespace quor {

frmNumber::frmNumber(int mark_count, QWidget* parent) : QDialog(parent), mark_count_(mark_count) {
  setObjectName(QStringLiteral("frmNumber"));
  setWindowTitle(QStringLiteral("Unmark By Number"));
  SetHelpContext(this, kHelpNumber);

  lblNumber = new QLabel(QStringLiteral("Enter the item number:"), this);
  lblNumber->setObjectName(QStringLiteral("lblNumber"));
  txtNum = new QLineEdit(this);
  txtNum->setObjectName(QStringLiteral("txtNum"));
  // The field's length limit comes from the same constant the mark rules use.
  txtNum->setMaxLength(kMarkNumberLength);
  lblNumber->setBuddy(txtNum);
  cmdUnmark = new QPushButton(QStringLiteral("&Unmark"), this);
  cmdUnmark->setObjectName(QStringLiteral("cmdUnmark"));
  // Unmark is the default button, so Enter in the field runs the same check as a click.
  cmdUnmark->setDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
  cmdHelp->setObjectName(QStringLiteral("cmdHelp"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdUnmark);
  buttons->addWidget(cmdCancel);
  buttons->addWidget(cmdHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblNumber);
  layout->addWidget(txtNum);
  layout->addLayout(buttons);

  connect(cmdUnmark, &QPushButton::clicked, this, &frmNumber::OnUnmark);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowFormHelp(this); });
}

QString frmNumber::Number() const { return txtNum->text(); }

void frmNumber::OnUnmark() {
  // The text goes through the CP1252 conversion before it is checked, and the warning comes back
  // the same way.
  if (const auto problem = MarkNumberProblem(ToCp1252(txtNum->text()), mark_count_)) {
    ShowWarning(FromCp1252(*problem));
    // Focus and select all so the next keystrokes replace the rejected text.
    txtNum->setFocus();
    txtNum->selectAll();
    return;
  }
  accept();
}

}  // namespace quor
