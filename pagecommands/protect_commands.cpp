#include "pagecommands/protect_commands.h"

#include <QAction>

#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "pagecommands/core/protect_commands.h"
#include "pagecommands/frmpwd.h"
#include "search/core/words1.h"
#include "store/quordb.h"

namespace quor {
namespace {

constexpr int kEditReadOnly = 0;
constexpr int kEditReady = 1;

bool Refused(const std::optional<CommandMessage>& refusal) {
  if (!refusal) return false;
  ShowWarning(FromCp1252(refusal->text));
  return true;
}

void Hook(PageCommandsHost& host, QObject* owner, const char* name, std::function<void()> run) {
  QAction* action = host.Action(QString::fromLatin1(name));
  if (!action) return;
  QObject::connect(action, &QAction::triggered, owner, [run = std::move(run)] { run(); });
  host.MarkBuilt(action);
}

}  // namespace

ProtectCommands::ProtectCommands(PageCommandsHost& host, QObject* parent)
    : QObject(parent), host_(host) {
  Hook(host_, this, "mnuPageProtect", [this] { Protect(); });
  Hook(host_, this, "mnuPageUnprotect", [this] { Unprotect(); });
  Hook(host_, this, "mnuPageMakeHome", [this] { MakeHomePage(); });
  Hook(host_, this, "mnuPageEncrypt", [this] { Encrypt(); });
}

PageState ProtectCommands::PageOf(PageCommandsHost& host) {
  PageState page;
  page.page_source = host.ShownPageSource();
  if (const QuorDB* db = host.Notebook()) {
    page.key = db->Key();
    page.is_protected = db->Protected();
    page.encrypted = db->Encrypted();
    page.home_page = db->Key() > 0 && db->HomePage();
  }
  return page;
}

void ProtectCommands::Protect() {
  QuorDB* db = host_.Notebook();
  if (!db || Refused(ProtectRefusal(PageOf(host_)))) return;
  if (!host_.SaveShownPage()) return;
  host_.LeaveDesignMode();
  try {
    db->Protect();
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    return;
  }
  host_.SetEditState(kEditReadOnly);
}

void ProtectCommands::Unprotect() {
  QuorDB* db = host_.Notebook();
  if (!db || Refused(UnprotectRefusal(PageOf(host_)))) return;
  try {
    db->Unprotect();
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    return;
  }
  host_.SetEditState(kEditReady);
}

void ProtectCommands::MakeHomePage() {
  QuorDB* db = host_.Notebook();
  if (!db || Refused(MakeHomeRefusal(PageOf(host_)))) return;
  if (!AskYesNo(QString::fromLatin1(kMakeHomeQuestion))) return;
  try {
    db->SetHomePage();
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    return;
  }
  ShowInfo(QString::fromLatin1(kNowHomePage));
}

void ProtectCommands::Encrypt() {
  QuorDB* db = host_.Notebook();
  if (!db || Refused(EncryptRefusal(PageOf(host_)))) return;
  frmPwd dialog(QString::fromLatin1(kNewPasswordMode), QString(), host_.HostWindow());
  dialog.exec();
  const QString password = dialog.Password();
  host_.SetDialogText(password, QString());
  if (password.isEmpty()) {
    ShowInfo(QString::fromLatin1(kWillNotEncrypt));
    return;
  }
  // A protected page is written encrypted all the same, and protected again afterwards.
  const bool was_protected = db->Protected();
  try {
    if (was_protected) db->Unprotect();
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    return;
  }
  db->SetPassword(PasswordToCp1252(password));
  host_.SetDialogText(QString(), QString());  // the password is kept nowhere else
  db->SetEncrypted(true);
  // Every word of the page leaves the index; storing the page brings its title's words back.
  // The Page menu is disabled while editing, so the stored title and text are what is shown.
  host_.UpdateWordIndex(EncryptCommandText(db->Title(), db->Text(), db->Key()));
  host_.MarkShownPageChanged();
  db->Edit();
  // Stored at once: left for a later save, an edit session begun meanwhile would show the page
  // afresh, forget that it must be written, and leave it unencrypted on disk.
  if (!host_.SaveShownPage()) return;
  host_.LeaveDesignMode();  // shows the stored page again: what is shown is what is stored
  if (was_protected) {
    try {
      db->Protect();
    } catch (const QuorError& e) {
      ShowWarning(FromCp1252(e.what()));
    }
    host_.SetEditState(kEditReadOnly);
  }
  ShowInfo(QString::fromLatin1(kWillEncrypt));
}

}  // namespace quor
