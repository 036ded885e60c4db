// Asking the password of an encrypted page when it is opened.
#pragma once

#include <QString>

class QWidget;

namespace quor {

// Shows a small modal password prompt (objectName "frmPwd") naming the page's title; returns the
// password typed, or an empty text when cancelled.
QString AskPagePassword(QWidget* parent, const QString& title);

}  // namespace quor
