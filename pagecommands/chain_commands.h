// ChainCommands: Page > New, Attach, Next, Remove Next and File > Save As Quorvane Page: the
// commands that make notebook pages and link them into chains. Built by PageCommands; they
// connect their menu entries themselves. What each refuses, and with which words, is decided
// in pagecommands/core/chain_commands.h.
#pragma once

#include <QObject>
#include <functional>

#include "pagecommands/core/chain_commands.h"
#include "pagecommands/page_commands_host.h"

namespace quor {

class ChainCommands : public QObject {
  Q_OBJECT

 public:
  explicit ChainCommands(PageCommandsHost& host);

  void PageNew();
  void PageAttach();
  void PageNext();
  void PageRemoveNext();
  void FileSaveAsQuorPage();

  // The state the commands' checks look at.
  ChainPageState Shown() const;

 private:
  // A refusal, when there is one, is shown as a warning; true when the command may go on.
  bool Allowed(ChainCommand command);
  // The steps New and Attach share: the shown page stored, the empty page shown, the new
  // record begun (attached after the current one or alone), and editing on.
  void BeginPage(bool attach);
  // Runs SetNext or NoNext on the shown page, keeping an opened encrypted page open.
  bool ChangeChain(const std::function<void()>& change);

  PageCommandsHost& host_;
};

}  // namespace quor
