/*
 * Wires Page > Delete to DoDeletePage. It reads the shown page from the store and lets
 * ChainCommandRefusal decide whether deleting is allowed. It then asks for confirmation and clears
 * the page from the window and the word index. Only after that does it delete the record and show
 * a neighbour.
 */
#include "pagecommands/delete_command.h"

#include <QAction>
#include <string>

#include "editor/editor.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "pagecommands/core/chain_commands.h"
#include "search/core/words1.h"
#include "store/quordb.h"

namespace quor {

DeleteCommand::DeleteCommand(PageCommandsHost& host) : host_(host) {
  if (QAction* action = host_.Action(QStringLiteral("mnuPageDelete"))) {
    connect(action, &QAction::triggered, this, [this] { DoDeletePage(true); });
    host_.MarkBuilt(action);
  }
}

void DeleteCommand::DoDeletePage(bool DoConfirm) {
  QuorDB* db = host_.PageStore();
  if (!db) return;
  ChainPageState page;
  page.page_source = host_.ShownPageSource();
  page.key = db->Key();
  page.is_protected = db->Protected();
  // HomePage is only asked for a stored page; an unsaved page (key 0) counts as not the home page.
  page.home_page = db->Key() > 0 && db->HomePage();
  if (const std::optional<std::string> refusal = ChainCommandRefusal(ChainCommand::kDelete, page)) {
    ShowWarning(FromCp1252(*refusal));
    return;
  }
  if (DoConfirm && !AskYesNo(QString::fromUtf8(kDeleteQuestion))) return;

  host_.ShowReadOnly();
  const int32_t n = db->Key();
  host_.ForgetPage(n);
  // The page's words leave the index; an encrypted page has only its title's words there.
  host_.SendIndexUpdate(DeleteCommandText(db->Title(), db->Text(), db->Encrypted(), n));
  host_.PageEditor().ForgetEdits();
  // Both neighbours are read while the record still exists; PageAfterDelete then chooses which one
  // to show.
  const int32_t next = db->NextRecord();
  const int32_t previous = db->PreviousRecord();
  try {
    db->Delete();
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    return;
  }
  host_.ShowPageNumber(PageAfterDelete(next, previous));
}

}  // namespace quor
