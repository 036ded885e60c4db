// Page display and link following: database pages are put into the blank page the browser
// keeps loaded; every other navigation is decided in BeforeNavigate2.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <optional>

#include "editor/core/links.h"
#include "editor/core/page_style.h"
#include "editor/editor.h"
#include "mainwindow/browser.h"
#include "mainwindow/core/list_pages.h"
#include "mainwindow/frmgoto.h"
#include "mainwindow/launch_file.h"
#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "mainwindow/core/imported_list.h"
#include "pagecommands/core/protect_commands.h"
#include "store/notebook_recovery.h"

namespace quor {
namespace {

constexpr char kQuorPrefix[] = "quor:";
constexpr int kQuorPrefixLength = 5;

struct SpecialPage {
  const char* name;
  const char* file;
};
// Indexed by SpecialLink 1 to 7.
constexpr SpecialPage kSpecialPages[] = {
    {"##PRINT", kPrintPageFile},   {"##RECENT", kRecentPageFile},
    {"##MARKED", kMarkedPageFile}, {"##ATTACHED", kAttachedPageFile},
    {"##SEARCH", kSearchPageFile}, {"##REMINDER", kReminderPageFile},
    {"##IMPORTED", kImportedPageFile},
};

// The scheme of a link: the text before its first ":", upper case; empty when it has none.
QString SchemeOf(const QString& link) {
  const qsizetype colon = link.indexOf(QLatin1Char(':'));
  return colon < 0 ? QString() : link.left(colon).toUpper();
}

// A local document as a path: the browser reports "file:" addresses, the notebook keeps paths.
QString LocalPathOf(const QString& link) {
  if (SchemeOf(link) == QLatin1String("FILE")) return QUrl(link).toLocalFile();
  return link;
}

}  // namespace

// The page number of a "quor:" link: the text from the sixth character on, up to an anchor
// ("quor:12#part", as imported pages link to each other), a whole number (blanks around it and a
// sign allowed). Nothing when it is not one.
std::optional<int32_t> QuorLinkNumber(const QString& link) {
  const QString rest = link.mid(kQuorPrefixLength).section(QLatin1Char('#'), 0, 0).trimmed();
  bool ok = false;
  const int value = rest.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

void MainForm::JumpToQuorAnchor(const QString& link) {
  const qsizetype hash = link.indexOf(QLatin1Char('#'));
  if (hash < 0 || hash + 1 == link.size() || PageSource != kPageDatabase) return;
  // The page is shown in the blank document: an anchor added to its address only scrolls.
  Web1->Navigate(Web1->LocationURL().section(QLatin1Char('#'), 0, 0) + link.mid(hash));
}

int MainForm::GetPageSource(const QString& link) const {
  if (LoadingBlank) return kPageNone;
  const QString path = LocalPathOf(link);
  if ((!BlankURL.isEmpty() && link == BlankURL) || path == FromPath(BlankPage)) return kPageNone;
  const QString scheme = SchemeOf(link);
  if (scheme.isEmpty()) return kPageExternal;
  if (scheme == QLatin1String("ABOUT")) return kPageNone;
  if (scheme == QLatin1String("QUOR")) return kPageDatabase;
  return kPageExternal;
}

std::string MainForm::SpecialFileName(int n) const {
  if (n < 1 || n > static_cast<int>(std::size(kSpecialPages))) return {};
  return WorkDir + kSpecialPages[n - 1].file;
}

QString MainForm::SpecialLinkFile(const QString& link) {
  for (int n = 1; n <= static_cast<int>(std::size(kSpecialPages)); ++n) {
    if (link == QLatin1String(kSpecialPages[n - 1].name)) {
      SpecialLink = n;
      return FromPath(SpecialFileName(n));
    }
  }
  return link;
}

bool MainForm::WebLink(const QString& link) {
  const QString scheme = SchemeOf(link);
  return scheme == QLatin1String("HTTP") || scheme == QLatin1String("HTTPS");
}

bool MainForm::MailtoLink(const QString& link) { return SchemeOf(link) == QLatin1String("MAILTO"); }

// --- Showing database pages -------------------------------------------------------------------

bool MainForm::OpenEncryptedPage() {
  DialogText = QStringLiteral("1");
  DialogText2 = TitleFromCp1252(db->Title());
  DialogText = ask_password ? ask_password(DialogText2) : QString();
  bool opened = false;
  bool again = false;
  if (!DialogText.isEmpty()) {
    try {
      db->Decrypt(PasswordToCp1252(DialogText), ToCp1252(DialogText));
      opened = true;
    } catch (const QuorError& e) {
      // A wrong password may be typed again; going back leaves the page unopened.
      if (std::string_view(e.what()) == kWrongPassword) {
        again = AskYesNo(QString::fromLatin1(kWrongPasswordTryAgain));
      } else {
        ShowWarning(FromCp1252(e.what()));
      }
    }
  }
  DialogText.clear();
  if (again) return OpenEncryptedPage();
  return opened;
}

void MainForm::rdrec(int32_t& rn, bool add_to_mru) {
  // Edits that could not be written stay on the page shown.
  if (!SaveRec()) return;
  if (rn == 0) {
    db->MoveHome();  // a notebook without home page: the caller reports it
    rn = db->Key();
    // The home page is never shown in its encrypted form: it asks for its password too.
    PageSealed = db->Encrypted() && !OpenEncryptedPage();
  } else if (rn < 0) {
    ShowWarning(QStringLiteral("Invalid page number (%1)").arg(rn));
    return;
  } else {
    try {
      db->SeekQuor(rn);
    } catch (const QuorError& e) {
      // A damaged copy gets the way forward: the tool that keeps every page still readable.
      ShowWarning(FromCp1252(e.what() + RepairAdvice(e.what(), DataDir)));
      try {
        db->MoveHome();
      } catch (const QuorError&) {
        // Without a home page there is nothing sound to show: the shown page stays.
        return;
      }
      rn = db->Key();
    }
    PageSealed = false;
    if (db->Encrypted() && !OpenEncryptedPage()) {
      // A cancelled or wrong password shows the home page instead.
      try {
        db->MoveHome();
      } catch (const QuorError& e) {
        ShowWarning(FromCp1252(e.what()));
        return;
      }
      rn = db->Key();
      PageSealed = db->Encrypted();  // an encrypted home page is not asked for again here
    }
  }
  if (PageSource != kPageDatabase && !OnBlankPage()) LoadBlankPage();
  SpecialLink = 0;
  ShowRec();
  SetNextPrev();
  ChangeEditState(db->Protected() || PageSealed ? kEditReadOnly : kEditReady);
  if (add_to_mru) AddQuorToMRU(rn, db->Title());
  ShowTarget();
  if (isVisible() && txtSearch->isEnabled()) txtSearch->setFocus();
  emit PageShown();
}

bool MainForm::rdrec2(int32_t& rn) {
  if (!SaveRec()) return false;
  try {
    if (rn == 0) {
      db->MoveHome();
      rn = db->Key();
    } else if (rn < 0) {
      ShowWarning(QStringLiteral("Invalid page number (%1)").arg(rn));
      return false;
    } else {
      db->SeekTitle(rn);
    }
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    return false;
  }
  if (PageSource != kPageDatabase && !OnBlankPage()) {
    LoadBlankPage();
    WaitUntilReady();
  }
  PageSource = kPageDatabase;
  return true;
}

bool MainForm::rdrn(int32_t rn) {
  if (rn <= 0) return false;
  rdrec(rn, true);
  return true;
}

// The blank page is loaded and nothing else is on its way: it need not be loaded again (as at
// start, where it has just been loaded and counts as no page yet).
bool MainForm::OnBlankPage() const {
  return PageSource == kPageNone && !Downloading && Web1->ReadyState() == kReadyComplete &&
         LocalPathOf(Web1->LocationURL()) == FromPath(BlankPage);
}

void MainForm::ShowRec() {
  WaitUntilReady();
  // A page still encrypted is shown without its text, never as its stored cipher text.
  const std::string text = PageSealed ? std::string() : db->Text();
  // A read-only notebook may be shown from a blank page outside its folder: its pictures are
  // then linked whole (such a page is never written back).
  Web1->SetBodyHtml(FromCp1252(ReadOnly ? WholePictureLinks(text, DataDir) : text));
  Web1->ExecCommand(QStringLiteral("Unselect"));
  ShownText = text;
  ShownTitle = db->Title();
  txtTitle->setText(TitleFromCp1252(ShownTitle));
  txtTitle->setCursorPosition(0);
  TitleChanged = false;
  editor_->PageShown();
  PageSource = kPageDatabase;
  EnablePageCommands(true);
}

void MainForm::LoadBlankPage() {
  StartBlankPage();
  FinishBlankPage();
}

void MainForm::StartBlankPage() {
  LoadingBlank = true;
  Web1->Navigate(FromPath(BlankPage));
}

void MainForm::FinishBlankPage() {
  WaitUntilReady();
  AddStyle();
  editor_->StyledKey = 0;
}

void MainForm::WaitUntilReady() {
  Web1->WaitUntilReady();
  LoadingBlank = false;
}

void MainForm::AddStyle() {
  WaitUntilReady();
  std::vector<std::pair<QString, QString>> rules;
  for (const StyleRule& rule :
       PageStyleRules(settings.PageFace, settings.PageFontSize, settings.PageColor)) {
    rules.emplace_back(FromCp1252(rule.selector), FromCp1252(rule.declaration));
  }
  if (Web1->AddStyleSheet(rules) != -1) ShowWarning(QString::fromLatin1(kStyleRefusedMessage));
}

void MainForm::SetNextPrev() {
  const bool next = db && db->NextRecord() != 0;
  const bool previous = db && db->PreviousRecord() != 0;
  cmdNext->setEnabled(next);
  SetActionEnabled(Action(QStringLiteral("mnuGoNext")), next);
  cmdPrevious->setEnabled(previous);
  SetActionEnabled(Action(QStringLiteral("mnuGoPrevious")), previous);
}

void MainForm::DisableNextPrev() {
  cmdNext->setEnabled(false);
  cmdPrevious->setEnabled(false);
  Action(QStringLiteral("mnuGoNext"))->setEnabled(false);
  Action(QStringLiteral("mnuGoPrevious"))->setEnabled(false);
}

void MainForm::AbortDownload() {
  if (!Downloading) return;
  Web1->Stop();
  Downloading = false;
  PageSource = kPageExternal;
}

// --- Following links --------------------------------------------------------------------------

void MainForm::FollowLink(const QString& link_in, bool add_to_mru) {
  QString link = link_in;
  SpecialLink = 0;
  const QString scheme = SchemeOf(link);
  if (scheme.isEmpty()) {
    PageSource = kPageExternal;
    link = SpecialLinkFile(link);
  } else if (scheme == QLatin1String("QUOR")) {
    const std::optional<int32_t> rn = QuorLinkNumber(link);
    if (!rn) {
      ShowWarning(QStringLiteral("Invalid page number (%1)").arg(link.mid(kQuorPrefixLength)));
      return;
    }
    int32_t n = *rn;
    rdrec(n, add_to_mru);
    JumpToQuorAnchor(link);
    return;
  } else if (scheme == QLatin1String("ABOUT")) {
    PageSource = kPageNone;
  } else {
    PageSource = kPageExternal;
  }
  if (PageSource == kPageExternal) {
    AddToMRU = true;
    Web1->Navigate(link);
  }
  if (PageSource != kPageNone && add_to_mru) EnableBack(true);
}

void MainForm::OpenDocument(const QString& link, bool add_to_mru) {
  AddToMRU = add_to_mru;
  SpecialLink = 0;
  StatusPanel[1]->clear();
  if (!SaveRec()) {
    AddToMRU = true;
    return;
  }
  // From here a failing step is passed over and the next one runs.
  try {
    const QString target = SpecialLinkFile(link);
    Web1->Navigate(target);
    WaitUntilReady();
    if (PageSource == kPageDatabase) {
      int32_t rn = db->Key();
      rdrec(rn, true);
    } else {
      ChangeEditState(kEditReadOnly);
    }
  } catch (const std::exception& e) {
    ShowWarning(FromCp1252(e.what()));
  }
  AddToMRU = true;
}

bool MainForm::BeforeNavigate2(const QString& url) {
  if (MustQuit) return false;
  const int source = GetPageSource(url);
  if (source == kPageDatabase) {
    const std::optional<int32_t> rn = QuorLinkNumber(url);
    if (!rn) {
      ShowWarning(QStringLiteral("Invalid page number (%1)").arg(url.mid(kQuorPrefixLength)));
      return false;
    }
    int32_t n = *rn;
    try {
      rdrec(n, true);
      JumpToQuorAnchor(url);
    } catch (const std::exception& e) {
      ShowWarning(FromCp1252(e.what()));
    }
    return false;
  }
  Downloading = true;
  SetActionEnabled(ToolbarButton(QStringLiteral("Target")), false);
  if (source == kPageNone) return true;
  EnableBack(true);

  const QString path = LocalPathOf(url).toUpper();
  auto is_list_file = [&](int n) { return path == FromPath(SpecialFileName(n)).toUpper(); };
  if (is_list_file(6)) {
    WriteReminderPage();
    return true;
  }
  if (is_list_file(3)) {
    WriteMarked();
    return true;
  }
  for (int n : {7, 5, 4, 2, 1}) {
    if (is_list_file(n)) return true;
  }

  bool handed_over = false;
  if (WebLink(url)) {
    Downloading = false;
    handed_over = LaunchFile(TutorialFile(), url);
  } else if (!MailtoLink(url)) {
    Downloading = false;
    handed_over = LaunchFile(LocalPathOf(url), QString());
  } else {
    // A mail link goes on: the engine hands it to the system's mail program.
    return true;
  }
  SetActionEnabled(ToolbarButton(QStringLiteral("Target")), true);
  // Only what was opened is recorded: a missing file (a relative link of an imported page that
  // points into the notebook's folder, say) must not come back from the recent pages.
  if (handed_over) RecentList.Add(ToCp1252(url), TitleToCp1252(url));
  return false;
}

// --- Browser events ---------------------------------------------------------------------------

void MainForm::OnDownloadComplete() {
  Downloading = false;
  SetActionEnabled(ToolbarButton(QStringLiteral("Target")), true);
  EnablePageCommands(false);
  TitleChanged = false;
  const QString location = Web1->LocationURL();
  const int source = GetPageSource(location);
  if (source == kPageDatabase) {
    ShowError(QStringLiteral("DownloadComplete: a Quorvane record. URL=") + location);
  } else if (source != kPageNone) {
    PageSource = source;
  }
}

void MainForm::OnNavigateComplete2() {
  txtTitle->setText(Web1->Title());
  txtTitle->setCursorPosition(0);
  TitleChanged = false;
  const QString location = Web1->LocationURL();
  PageSource = GetPageSource(location);
  if (PageSource == kPageExternal && AddToMRU) {
    const std::string title = TitleToCp1252(txtTitle->text());
    if (SpecialLink == 0) {
      BackList.Add(ToCp1252(location), title);
      RecentList.Add(ToCp1252(location), title);
    } else if (SpecialLink >= 1 && SpecialLink <= static_cast<int>(std::size(kSpecialPages))) {
      BackList.Add(kSpecialPages[SpecialLink - 1].name, title);
    } else {
      ShowError(QStringLiteral("Unexpected value of SpecialLink\r\n") + location);
    }
    EnableBack(true);
  }
  if (PageSource == kPageExternal) {
    DisableNextPrev();
    ChangeEditState(kEditReadOnly);
    ShowTarget();
    emit PageShown();
  }
}

void MainForm::OnNavigateError(const QString& url) {
  txtTitle->setText(QStringLiteral("Cannot display page: ") + url);
  BackList.Add("Error", "Navigate error");
  EnableBack(true);
  PageSource = kPageNone;
  ChangeEditState(kEditReadOnly);
  emit PageShown();
}

void MainForm::OnStatusTextChange(const QString& text) { StatusPanel[1]->setText(text); }

void MainForm::ConnectBrowser() {
  connect(Web1, &Browser::BeforeNavigate2, this,
          [this](const QString& url, bool* cancel) { *cancel = !BeforeNavigate2(url); });
  connect(Web1, &Browser::DownloadComplete, this, &MainForm::OnDownloadComplete);
  connect(Web1, &Browser::NavigateComplete2, this,
          [this](const QString&) { OnNavigateComplete2(); });
  connect(Web1, &Browser::NavigateError, this, [this](const QString& url, bool* cancel) {
    *cancel = true;
    OnNavigateError(url);
  });
  connect(Web1, &Browser::StatusTextChange, this, &MainForm::OnStatusTextChange);
}

// --- Commands -----------------------------------------------------------------------------------

void MainForm::GoNext() {
  AbortDownload();
  if (db) rdrn(db->NextRecord());
}

void MainForm::GoPrevious() {
  AbortDownload();
  if (db) rdrn(db->PreviousRecord());
}

void MainForm::GoHome() {
  AbortDownload();
  int32_t rn = 0;
  try {
    rdrec(rn, true);
  } catch (const std::exception& e) {
    ShowWarning(FromCp1252(e.what()));
  }
}

void MainForm::GoPageNumber() {
  frmGoto dialog(this);
  DialogText = dialog.exec() == QDialog::Accepted ? dialog.Text() : QString();
  if (DialogText.isEmpty()) return;
  try {
    FollowLink(QStringLiteral("quor:") + DialogText.trimmed(), true);
  } catch (const std::exception& e) {
    ShowWarning(FromCp1252(e.what()));
  }
}

void MainForm::ViewStop() {
  AbortDownload();
  Web1->SetFocus();
}

void MainForm::ViewRefresh() {
  if (PageSource != kPageDatabase) Web1->Refresh();
  Web1->SetFocus();
}

// --- Edit state helpers used while displaying -------------------------------------------------

bool MainForm::SaveRec() { return editor_->SaveRec(); }

QString MainForm::GetThisPage() {
  switch (PageSource) {
    case kPageFile:
    case kPageExternal:
      return Web1->LocationURL();
    case kPageDatabase:
      return db && db->Key() != 0 ? QStringLiteral("quor:%1").arg(db->Key()) : QString();
    case kPageNone:
      return {};
    default:
      ShowError(QStringLiteral("PageSource=%1 in GetThisPage").arg(PageSource));
      return {};
  }
}

void MainForm::ShowTarget() {
  StatusPanel[0]->setText(QString::fromStdString(
      TargetStatus(Target.toStdString(), GetThisPage().toStdString())));
}

}  // namespace quor
