/*
 * Asks for an encrypted page's password in a modal input dialog that names the page and masks what
 * is typed.
 */
#include "mainwindow/password_prompt.h"

#include <QInputDialog>
#include <QLineEdit>

#include "mainwindow/quorw.h"

namespace quor {

QString AskPagePassword(QWidget* parent, const QString& title) {
  QInputDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("frmPwd"));
  dialog.setWindowTitle(QStringLiteral("Password"));
  dialog.setLabelText(QStringLiteral("This page is encrypted:\n%1\n\nEnter its password:")
                          .arg(title.isEmpty() ? QStringLiteral("(no title)") : title));
  dialog.setTextEchoMode(QLineEdit::Password);
  SetHelpContext(&dialog, kHelpPwd);
  // Cancelling returns an empty text, which callers cannot tell apart from an empty password that
  // was accepted.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.textValue();
}

}  // namespace quor
