#include "pagecommands/chain_commands.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <functional>
#include <string>

#include "editor/editor.h"
#include "mainwindow/browser.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "store/quordb.h"

namespace quor {

ChainCommands::ChainCommands(PageCommandsHost& host) : host_(host) {
  const std::pair<const char*, void (ChainCommands::*)()> entries[] = {
      {"mnuPageNew", &ChainCommands::PageNew},
      {"mnuPageAttach", &ChainCommands::PageAttach},
      {"mnuPageNext", &ChainCommands::PageNext},
      {"mnuPageRemoveNext", &ChainCommands::PageRemoveNext},
      {"mnuFileSaveAsQuor", &ChainCommands::FileSaveAsQuorPage},
  };
  for (const auto& [name, handler] : entries) {
    QAction* action = host_.Action(QString::fromUtf8(name));
    if (!action) continue;
    connect(action, &QAction::triggered, this, handler);
    host_.MarkBuilt(action);
  }
  // Page > New needs no page; the others follow what is shown.
  if (QAction* action = host_.Action(QStringLiteral("mnuPageNew"))) action->setEnabled(true);
}

ChainPageState ChainCommands::Shown() const {
  ChainPageState page;
  page.page_source = host_.ShownPageSource();
  page.target = ToCp1252(host_.LinkTarget());
  if (QuorDB* db = host_.PageStore()) {
    page.key = db->Key();
    page.next_record = db->NextRecord();
    page.is_protected = db->Protected();
    page.home_page = db->Key() > 0 && db->HomePage();
  }
  return page;
}

bool ChainCommands::Allowed(ChainCommand command) {
  const std::optional<std::string> refusal = ChainCommandRefusal(command, Shown());
  if (refusal) ShowWarning(FromCp1252(*refusal));
  return !refusal;
}

void ChainCommands::BeginPage(bool attach) {
  QuorDB* db = host_.PageStore();
  if (!db || !host_.SaveShownPage()) return;
  host_.ShowEmptyPage();
  try {
    if (attach) {
      db->Attach();
    } else {
      db->AddNew();
    }
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    return;
  }
  // The new page has no record number until it is stored at Done; left unchanged it never is.
  host_.PageEditor().EditOn();
}

void ChainCommands::PageNew() { BeginPage(false); }

void ChainCommands::PageAttach() {
  if (!Allowed(ChainCommand::kAttach)) return;
  BeginPage(true);
}

bool ChainCommands::ChangeChain(const std::function<void()>& change) {
  QuorDB* db = host_.PageStore();
  if (!db || !host_.SaveShownPage()) return false;
  host_.PageEditor().SetDesignMode(false);
  // The store reads the page back from disk afterwards, so an encrypted page's text would be
  // its stored cipher text again; the clear text shown is put back (the password is still held,
  // so the page can be stored again).
  const bool keep_clear = db->Encrypted() && !host_.ShownPageSealed();
  const std::string clear = keep_clear ? db->Text() : std::string();
  const int32_t key = db->Key();
  bool done = true;
  try {
    change();
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    done = false;
  }
  if (keep_clear && db->Key() == key && db->Encrypted()) {
    try {
      db->SetText(clear);
    } catch (const QuorError&) {
      // The text came from this page, so it fits; nothing to do otherwise.
    }
  }
  return done;
}

void ChainCommands::PageNext() {
  if (!Allowed(ChainCommand::kNext)) return;
  const int32_t n = TargetPageNumber(Shown().target);
  QuorDB* db = host_.PageStore();
  if (!ChangeChain([db, n] { db->SetNext(n); })) return;
  ShowInfo(QString::fromUtf8(kTargetIsNext));
  host_.ShowChainButtons();
}

void ChainCommands::PageRemoveNext() {
  if (!Allowed(ChainCommand::kRemoveNext)) return;
  QuorDB* db = host_.PageStore();
  if (!ChangeChain([db] { db->NoNext(); })) return;
  ShowInfo(QString::fromUtf8(kAttachmentRemoved));
  host_.ShowChainButtons();
}

void ChainCommands::FileSaveAsQuorPage() {
  if (!Allowed(ChainCommand::kSaveAsQuorPage)) return;
  QuorDB* db = host_.PageStore();
  if (!db) return;
  Editor& editor = host_.PageEditor();
  Browser& web = editor.Web();
  const QString title = web.Title();
  // The whole shown page is copied, and put on the system clipboard as the user's copy would.
  web.SelectAll();
  const QString html = web.SelectedHtml();
  const QString text = web.SelectedText();
  auto* copy = new QMimeData;
  copy->setHtml(html);
  copy->setText(text);
  QGuiApplication::clipboard()->setMimeData(copy);
  host_.ShowEmptyPage();
  try {
    db->AddNew();
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    return;
  }
  editor.EditOn();
  db->SetTitle(TitleToCp1252(title));
  editor.Host().Controls().txtTitle->setText(title);
  // The title is part of what is stored, even when the paste brought nothing.
  if (!title.isEmpty()) editor.Host().Variables().TitleChanged = true;
  // Pasted in one step, so that Done reads the page back with the copy in it.
  if (!html.isEmpty()) web.InsertHTML(html);
  editor.EditDone();
}

}  // namespace quor
