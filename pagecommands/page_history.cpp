/*
 * Page > History: PageHistoryCommand checks that the shown page can have a history, reads its
 * earlier copies and opens frmHistory on them. The dialog reads a copy only when its row is
 * chosen, decrypting an encrypted one with a remembered password or one it asks for, and shows it
 * in its own browser view. Restore hands the shown copy back as Chosen. The command checks the
 * page's state again and passes title and text to the host's RestorePageVersion. Passwords and
 * page texts are zeroed with sodium_memzero before they are dropped.
 */
#include "pagecommands/page_history.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <sodium.h>

#include "mainwindow/browser.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "pagecommands/core/page_history.h"
#include "store/quordb.h"

namespace quor {
namespace {

// Zeroes the bytes before clearing, so the text does not stay behind in memory. An empty string
// has nothing to zero.
void Wipe(std::string* s) {
  if (!s->empty()) sodium_memzero(s->data(), s->size());
  s->clear();
}

// Problem texts go into the view as HTML, so they are escaped.
QString Escaped(const std::string& cp1252) { return FromCp1252(cp1252).toHtmlEscaped(); }

}  // namespace

// --- The dialog -----------------------------------------------------------------------------

frmHistory::frmHistory(PageHistoryHost& host, int32_t key, const QString& page_title,
                       std::vector<PageCopy> versions, QWidget* parent)
    : QDialog(parent),
      host_(host),
      key_(key),
      page_title_(page_title),
      versions_(std::move(versions)) {
  setObjectName(QStringLiteral("frmHistory"));
  setWindowTitle(QStringLiteral("Page History"));
  resize(760, 580);

  // Plain text, so a title holding markup is shown as typed.
  auto* caption = new QLabel(
      QStringLiteral("Earlier versions of \"%1\" (page %2), newest first:").arg(page_title).arg(key),
      this);
  caption->setObjectName(QStringLiteral("lblHistory"));
  caption->setTextFormat(Qt::PlainText);

  lstVersions = new QTreeWidget(this);
  lstVersions->setObjectName(QStringLiteral("lstVersions"));
  lstVersions->setRootIsDecorated(false);
  lstVersions->setUniformRowHeights(true);
  lstVersions->setHeaderLabels({QStringLiteral("Stored"), QStringLiteral("Title"),
                                QStringLiteral("Size")});
  // Rows are added in the order of versions_, so a row's index is its index in versions_, which
  // ShowVersion relies on.
  for (const PageCopy& v : versions_) {
    const VersionRow row = DescribeVersion(v.modified, v.title, v.text_size, v.encrypted);
    auto* item = new QTreeWidgetItem(lstVersions, {FromCp1252(row.stored),
                                                   TitleFromCp1252(row.title),
                                                   FromCp1252(row.size)});
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  }
  lstVersions->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  lstVersions->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  lstVersions->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  lstVersions->header()->setStretchLastSection(false);
  lstVersions->setMaximumHeight(170);

  webVersion = new Browser(this);
  webVersion->setObjectName(QStringLiteral("webVersion"));
  webVersion->setMinimumHeight(240);
  // A read-only view: its links lead nowhere (the page shown in the window stays).
  connect(webVersion, &Browser::BeforeNavigate2, this, [this](const QString&, bool* cancel) {
    if (view_ready_) *cancel = true;
  });

  lblVersion = new QLabel(QStringLiteral("Choose a version to see it."), this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblVersion->setTextFormat(Qt::PlainText);
  lblVersion->setWordWrap(true);

  cmdRestore = new QPushButton(QStringLiteral("&Restore"), this);
  cmdRestore->setObjectName(QStringLiteral("cmdRestore"));
  cmdRestore->setToolTip(
      QStringLiteral("Store this version as the page's text; the text it replaces stays in the "
                     "history"));
  // Enabled only after a version has been read and the page's state allows a restore.
  cmdRestore->setEnabled(false);
  cmdClose = new QPushButton(QStringLiteral("Close"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  cmdClose->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblVersion, 1);
  buttons->addWidget(cmdRestore);
  buttons->addWidget(cmdClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addWidget(lstVersions);
  layout->addWidget(webVersion, 1);
  layout->addLayout(buttons);

  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdRestore, &QPushButton::clicked, this, [this] {
    // Restore copies the version currently read, so the dialog returns exactly what was on view.
    chosen_ = shown_;
    accept();
  });
  connect(lstVersions, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // A null item gives -1, which clears the view's version and turns Restore off.
    ShowVersion(item ? lstVersions->indexOfTopLevelItem(item) : -1);
  });
  // Starts loading the blank page; ShowInView waits for it before writing the first body.
  webVersion->Navigate(FromPath(host_.VersionViewPage()));
}

frmHistory::~frmHistory() {
  Wipe(&password_);
  Wipe(&old_password_);
  if (shown_) Wipe(&shown_->text);
  if (chosen_) Wipe(&chosen_->text);
}

void frmHistory::ShowInView(const QString& body_html) {
  // Waits once for the blank page, then sets view_ready_, which also makes BeforeNavigate2 start
  // cancelling.
  if (!view_ready_) {
    webVersion->WaitUntilReady();
    view_ready_ = true;
  }
  webVersion->SetBodyHtml(FromCp1252(host_.PageStyleBlock()) + body_html);
}

bool frmHistory::ReadVersion(const PageCopy& copy, std::string* problem) {
  QuorDB* db = host_.PageStore();
  // With no page store it returns false and leaves problem untouched.
  if (!db) return false;
  // On success shown_ holds the copy; a QuorError becomes the dialog's problem text.
  auto read = [&](const std::string& password, const std::string& old) -> bool {
    try {
      shown_ = db->ReadCopyAt(key_, copy.position, password, old);
      return true;
    } catch (const QuorError& e) {
      *problem = VersionProblem(e.what());
      return false;
    }
  };
  // A plain copy, or one the page's own password (or the one typed before) opens.
  if (read(password_, old_password_)) return true;
  // Only an encrypted copy refused for its password leads to asking; any other error is final.
  if (!copy.encrypted || (*problem != kVersionWrongPassword && *problem != kVersionNotOpened)) {
    return false;
  }
  const QString typed = host_.AskVersionPassword(TitleFromCp1252(copy.title));
  // Cancelling the password box counts as not opened.
  if (typed.isEmpty()) {
    *problem = kVersionNotOpened;
    return false;
  }
  std::string password = PasswordToCp1252(typed);
  std::string old = ToCp1252(typed);
  // A failed password is wiped, and the remembered one is kept for later versions.
  if (!read(password, old)) {
    Wipe(&password);
    Wipe(&old);
    return false;
  }
  // The working password replaces the remembered one, so the next encrypted version is tried with
  // it before anything is asked.
  Wipe(&password_);
  Wipe(&old_password_);
  password_ = std::move(password);
  old_password_ = std::move(old);
  return true;
}

void frmHistory::ShowVersion(int row) {
  // The previous version's text is wiped before another is read, and Restore stays off unless the
  // read succeeds.
  if (shown_) Wipe(&shown_->text);
  shown_.reset();
  cmdRestore->setEnabled(false);
  if (row < 0 || row >= static_cast<int>(versions_.size())) return;
  const PageCopy& copy = versions_[static_cast<size_t>(row)];
  const VersionRow described = DescribeVersion(copy.modified, copy.title, copy.text_size,
                                               copy.encrypted);
  std::string problem;
  if (!ReadVersion(copy, &problem)) {
    ShowInView(QStringLiteral("<p><i>") + Escaped(problem) + QStringLiteral("</i></p>"));
    lblVersion->setText(FromCp1252(problem));
    return;
  }
  ShowInView(FromCp1252(shown_->text));
  // Rows count from 0, so row 1 of two versions reads "Version 2 of 2".
  QString note = QStringLiteral("Version %1 of %2, stored %3.")
                     .arg(row + 1)
                     .arg(versions_.size())
                     .arg(FromCp1252(described.stored));
  // When the page's state refuses a restore, the reason is added to the note and Restore stays
  // disabled.
  if (auto refusal = RestoreRefusal(host_.ShownHistoryState())) {
    note += QStringLiteral(" ") + FromCp1252(refusal->text);
  } else {
    cmdRestore->setEnabled(true);
  }
  lblVersion->setText(note);
}

// --- The command ----------------------------------------------------------------------------

PageHistoryCommand::PageHistoryCommand(PageHistoryHost& host) : host_(host) {
  action_ = host_.Action(QStringLiteral("mnuPageHistory"));
  // Without the entry nothing is connected and MarkBuilt is not called.
  if (!action_) return;
  connect(action_, &QAction::triggered, this, &PageHistoryCommand::ShowHistory);
  host_.MarkBuilt(action_);
  // Whether the shown page has a history that can be restored is known when the menu opens.
  for (QObject* owner : action_->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(owner)) {
      connect(menu, &QMenu::aboutToShow, this,
              [this] { action_->setEnabled(HistoryAvailable(host_.ShownHistoryState())); });
    }
  }
}

void PageHistoryCommand::ShowHistory() {
  const HistoryPageState state = host_.ShownHistoryState();
  QuorDB* db = host_.PageStore();
  if (!HistoryAvailable(state) || !db) {
    // A new, not yet stored page (page_source 2, key 0, not read-only) gets the no-current-page
    // warning; any other page gets the pages-only one.
    ShowWarning(FromCp1252(state.page_source == 2 && state.key == 0 && !state.read_only
                               ? kNoCurrentPage
                               : kHistoryOnlyForPages));
    return;
  }
  std::vector<PageCopy> versions;
  try {
    versions = EarlierVersions(db->Copies(state.key));
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    return;
  }
  if (versions.empty()) {
    ShowInfo(FromCp1252(kNoEarlierVersions));
    return;
  }
  std::optional<PageCopyText> chosen;
  {
    frmHistory dialog(host_, state.key, TitleFromCp1252(db->Title()), std::move(versions),
                      host_.HostWindow());
    if (dialog.exec() != QDialog::Accepted || !dialog.Chosen()) return;
    chosen = dialog.Chosen();
  }
  // The state is asked again after the dialog closes rather than reusing the one read before it
  // opened.
  if (auto refusal = RestoreRefusal(host_.ShownHistoryState())) {
    ShowWarning(FromCp1252(refusal->text));
  } else {
    host_.RestorePageVersion(chosen->title, chosen->text);
  }
  // The restored text is wiped once the host has had it.
  Wipe(&chosen->text);
}

}  // namespace quor
