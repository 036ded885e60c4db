// DeleteCommand: Page > Delete (DoDeletePage). Every trace of the page leaves the window's
// lists and the word index before the notebook marks the page deleted; a neighbour is shown
// afterwards. Built by PageCommands; what it refuses is decided in
// pagecommands/core/chain_commands.h.
#pragma once

#include <QObject>

#include "pagecommands/page_commands_host.h"

namespace quor {

class DeleteCommand : public QObject {
  Q_OBJECT

 public:
  explicit DeleteCommand(PageCommandsHost& host);

  // Deletes the shown page; with DoConfirm the user is asked first.
  void DoDeletePage(bool DoConfirm);

 private:
  PageCommandsHost& host_;
};

}  // namespace quor
