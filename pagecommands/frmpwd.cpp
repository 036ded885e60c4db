/*
 * Runs the password dialog in one of two modes fixed at construction. New-password mode shows two
 * boxes; open-page mode shows the page title and a single box. OK passes PasswordProblem the first
 * entry's length in characters and whether the two boxes match. Only an accepted dialog yields a
 * password through Password(), and AskPagePassword wraps the open-page case.
 */
#include "pagecommands/frmpwd.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "pagecommands/core/protect_commands.h"

namespace quor {
namespace {

QLineEdit* PasswordBox(QWidget* parent, const char* name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  // Qt's password mode draws a dot; the boxes show "*" for every character.
  box->setEchoMode(QLineEdit::Password);
  box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  return box;
}

}  // namespace

// Only the exact text of kNewPasswordMode selects new-password mode; any other mode string, even
// an empty one, opens in open-page mode.
frmPwd::frmPwd(const QString& mode, const QString& title, QWidget* parent)
    : QDialog(parent), new_password_(mode == QLatin1String(kNewPasswordMode)) {
  setObjectName(QStringLiteral("frmPwd"));
  setWindowTitle(QStringLiteral("Enter Password"));
  SetHelpContext(this, kHelpPwd);

  lblPwd1 = new QLabel(this);
  lblPwd1->setObjectName(QStringLiteral("lblPwd1"));
  txtPwd1 = PasswordBox(this, "txtPwd1");
  lblPwd1->setBuddy(txtPwd1);
  lblPwd3 = new QLabel(this);
  lblPwd3->setObjectName(QStringLiteral("lblPwd3"));
  // Plain text, so a page title containing markup is shown as typed.
  lblPwd3->setTextFormat(Qt::PlainText);
  lblPwd2 = new QLabel(QStringLiteral("Enter the same password again:"), this);
  lblPwd2->setObjectName(QStringLiteral("lblPwd2"));
  txtPwd2 = PasswordBox(this, "txtPwd2");
  lblPwd2->setBuddy(txtPwd2);
  cmdSearch = new QPushButton(QStringLiteral("&OK"), this);
  cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
  cmdSearch->setDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
  cmdHelp->setObjectName(QStringLiteral("cmdHelp"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblPwd3);
  layout->addWidget(lblPwd1);
  layout->addWidget(txtPwd1);
  layout->addWidget(lblPwd2);
  layout->addWidget(txtPwd2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdSearch);
  buttons->addWidget(cmdCancel);
  buttons->addWidget(cmdHelp);
  layout->addLayout(buttons);

  if (new_password_) {
    lblPwd1->setText(QString::fromLatin1(kPasswordForNewPage));
    lblPwd3->hide();
  } else {
    lblPwd1->setText(QString::fromLatin1(kPasswordForThisPage));
    lblPwd3->setText(title);
    lblPwd2->hide();
    txtPwd2->hide();
  }
  setMinimumWidth(320);

  connect(cmdSearch, &QPushButton::clicked, this, &frmPwd::OnOK);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowFormHelp(this); });
}

QString frmPwd::Password() const { return result() == Accepted ? txtPwd1->text() : QString(); }

void frmPwd::OnOK() {
  const QString first = txtPwd1->text();
  // Counts code points, not UTF-16 units: a character outside the Basic Multilingual Plane counts
  // once, so six such characters count as 6, not 12.
  const auto problem = PasswordProblem(new_password_, first == txtPwd2->text(),
                                       static_cast<int>(first.toUcs4().size()));
  if (problem) {
    ShowWarning(FromCp1252(problem->text));
    txtPwd1->setFocus();
    // The first box is refocused and selected so retyping replaces it.
    txtPwd1->selectAll();
    return;
  }
  accept();
}

QString AskPagePassword(QWidget* parent, const QString& title) {
  // exec blocks until the dialog closes; Password() then gives empty text unless the dialog was
  // accepted.
  frmPwd dialog(QString::fromLatin1(kOpenPageMode), title, parent);
  dialog.exec();
  return dialog.Password();
}

}  // namespace quor
