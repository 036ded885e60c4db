// ProtectCommands: Page > Protect, Unprotect, Make Home Page and Encrypt (with frmPwd). Built
// by PageCommands; connects its own menu entries. Which refusal each command gives is decided
// in pagecommands/core/protect_commands.h.
#pragma once

#include <QObject>

#include "pagecommands/page_commands_host.h"

namespace quor {

struct PageState;

class ProtectCommands : public QObject {
  Q_OBJECT

 public:
  explicit ProtectCommands(PageCommandsHost& host, QObject* parent = nullptr);

  void Protect();
  void Unprotect();
  void MakeHomePage();
  void Encrypt();

  // The shown page as the commands see it.
  static PageState PageOf(PageCommandsHost& host);

 private:
  PageCommandsHost& host_;
};

}  // namespace quor
