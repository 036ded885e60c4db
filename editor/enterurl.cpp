/*
 * A modal dialog that asks for a web location and returns the typed text, trimmed, through
 * Reply(). The constructor builds the box and three buttons, and the dialog filters the box's own
 * events. Return or Enter in the box runs the same OnOK path as the OK button, which stores the
 * trimmed text and then accepts. Until OnOK runs, the reply keeps the cancelled value it was
 * constructed with, so Cancel or any other way of closing leaves that value in place.
 */
#include "editor/enterurl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/core/links.h"
#include "mainwindow/quorw.h"

namespace quor {

EnterURL::EnterURL(QWidget* parent) : QDialog(parent), reply_(QString::fromLatin1(kUrlCancelled)) {
  setObjectName(QStringLiteral("EnterURL"));
  setWindowTitle(QString::fromLatin1(kEnterUrlCaption));
  SetHelpContext(this, kHelpEnterUrl);

  txtURL = new QLineEdit(QString::fromLatin1(kUrlPreset), this);
  txtURL->setObjectName(QStringLiteral("txtURL"));
  txtURL->setMinimumWidth(360);
  // The dialog watches the box's events, so eventFilter sees Enter and focus changes before the
  // line edit handles them.
  txtURL->installEventFilter(this);
  cmdOK = new QPushButton(QStringLiteral("&OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
  cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
  // Enter is the box's own (it acts as OK there); no button takes it as the default.
  for (QPushButton* button : {cmdOK, cmdCancel, cmdHelp}) button->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  buttons->addWidget(cmdHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(txtURL);
  layout->addLayout(buttons);

  connect(cmdOK, &QPushButton::clicked, this, &EnterURL::OnOK);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowFormHelp(this); });
  txtURL->setFocus();
}

void EnterURL::OnOK() {
  // TrimUrl works on std::string, so the text makes a round trip through UTF-8 before it is stored
  // as the reply.
  reply_ = QString::fromStdString(TrimUrl(txtURL->text().toStdString()));
  accept();
}

bool EnterURL::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtURL) {
    if (event->type() == QEvent::FocusIn) {
      // After the box has handled the focus itself (which may select its text).
      QTimer::singleShot(0, txtURL, [this] {
        txtURL->deselect();
        // end(false) puts the caret after the preset text without selecting it, so typing adds to
        // the preset text instead of replacing it.
        txtURL->end(false);
      });
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        OnOK();
        // Returning true stops the key here, so the box never processes it after OnOK has already
        // accepted the dialog.
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quor
