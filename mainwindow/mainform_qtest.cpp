// The main window against the real browser engine, offscreen, on notebooks made by the notebook
// tools in temporary directories. Message boxes and dialogs are answered through the seams.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "mainwindow/browser.h"
#include "mainwindow/core/data_dir.h"
#include "mainwindow/core/notebook_access.h"
#include "mainwindow/core/reminder_files.h"
#include "mainwindow/core/settings.h"
#include "mainwindow/frmgoto.h"
#include "mainwindow/launch_file.h"
#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "mainwindow/twips.h"
#include "search/core/reindex.h"
#include "search/core/run_engine.h"
#include "store/file_set.h"
#include "store/quordb.h"
#include "store/read_only_test_util.h"
#include "tools/notebook_compact.h"
#include "tools/notebook_create.h"
#include "tools/welcome_page.h"

using quor::MainForm;
using quor::MessageKind;

namespace {

// One message as the message sink received it: its kind and its text. shown_ keeps them in the
// order they were shown, so cases can check both which messages came and how many.
struct Shown {
  MessageKind kind;
  QString text;
};

// Page numbers that init gets from the notebook and checks with QCOMPARE after each Store. The
// first page added to a new notebook comes out as 2. kDeleted is stored and then deleted, so any
// read of it fails.
constexpr int32_t kHome = 2;   // "Contents", the home page
constexpr int32_t kThree = 3;  // first page of the chain 3 -> 5 -> 6
constexpr int32_t kFour = 4;
constexpr int32_t kChainTwo = 5;
constexpr int32_t kChainThree = 6;
constexpr int32_t kDeleted = 7;
constexpr int32_t kSecret = 8;  // encrypted with kPassword
constexpr char kPassword[] = "open sesame";

// Body of the home page. Its four links are found by id: l3 uses a lower-case scheme and L4 an
// upper-case one, web is handed to the URL opener, and missing points at a file path that does not
// exist, so clicking it brings the missing-file warning.
constexpr char kHomeText[] =
    "<P>Contents</P>\r\n"
    "<P><A id=\"l3\" href=\"quor:3\">Three</A> <A id=\"L4\" href=\"QUOR:4\">Four</A> "
    "<A id=\"web\" href=\"https://example.org/notes\">Web</A> "
    "<A id=\"missing\" href=\"file:///nonexistent/quorvane-missing.txt\">Missing</A></P>";

// A long page with links to its own anchors, as imported documentation has them.
constexpr char kLongTitle[] = "Long guide";
// The two 3000px paragraphs push "bottom" and the named anchor "end" far below the first screen. A
// jump there shows as window.scrollY above 1000, and "#top" or a bare "#" brings it back to 0. The
// quor links check that ordinary navigation still works from a scrolled page.
constexpr char kLongText[] =
    "<P><A id=\"down\" href=\"#bottom\">Down</A> <A id=\"to4\" href=\"quor:4\">Four</A></P>\r\n"
    "<P style=\"height:3000px\">A long page</P>\r\n"
    "<P id=\"bottom\"><A id=\"again\" href=\"#bottom\">Bottom</A> <A id=\"up\" "
    "href=\"#top\">Top</A> "
    "<A id=\"named\" href=\"#end\">End</A> <A id=\"to3\" href=\"quor:3\">Three</A></P>\r\n"
    "<P style=\"height:3000px\">More</P>\r\n"
    "<P><A name=\"end\">The end</A> <A id=\"totop\" href=\"#\">Top</A></P>";

// Counts the days from 1899-12-30 as a double, the form SetReminder takes in these tests. For
// example 1899-12-31 gives 1 and 1900-01-01 gives 2, so LocalToday() minus 1 is a reminder that
// fell due yesterday.
double DayNumber(std::chrono::year_month_day date) {
  using std::chrono::sys_days;
  const auto epoch = std::chrono::year{1899} / 12 / 30;
  return static_cast<double>((sys_days(date) - sys_days(epoch)).count());
}

// Writes the title and text into the record db currently holds and commits it. The caller must
// first pick a record with AddNew, Attach or Edit. Returns the record's key after Update, which is
// the page number the callers compare.
int32_t Store(quor::QuorDB& db, const char* title, const std::string& text) {
  db.SetTitle(title);
  db.SetText(text);
  db.Update();
  return db.Key();
}

// Truncates any old content and reports success only when every byte was written. Returns false
// when the file cannot be opened.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened. The cases that patch the notebook's data
// file rely on it having been read.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each private slot is one QtTest case. init builds a fresh notebook in a new temporary folder
// before every case, and cleanup closes the window, clears the stored setting and resets the seams
// afterwards, so no case sees another's files. A slot ending in _data supplies rows, and the slot
// of the same name runs once for each row.
class MainFormTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void StartUpShowsHomePageAndTitle_data();
  void StartUpShowsHomePageAndTitle();
  void FirstRunCreatesPerUserNotebook();
  void QuorLinkClickShowsPage_data();
  void QuorLinkClickShowsPage();
  void WebAndMissingFileLinksLeavePageShown();
  void AnchorLinksScrollTheShownPage();
  void RelativeLinkOfImportedPage_data();
  void RelativeLinkOfImportedPage();
  void BackStaysOffUntilThereIsAPageToGoBackTo();
  void LaunchFileMessages_data();
  void LaunchFileMessages();
  void NextPreviousAndHomeFollowTheChain();
  void GoToPageNumber_data();
  void GoToPageNumber();
  void GoToWithTextWarnsAndStaysOpen();
  void EncryptedPageAsksPassword_data();
  void EncryptedPageAsksPassword();
  void EncryptedHomePageAsksPasswordAtStart_data();
  void EncryptedHomePageAsksPasswordAtStart();
  void PasswordKeepsCharactersWindows1252Lacks_data();
  void PasswordKeepsCharactersWindows1252Lacks();
  void BackOverPagesListPageAndMissingFile();
  void ListPagesOfChainAndReminders();
  void TitleOutsideWindows1252InTitleBoxAndLists();
  void WindowPlaceAndRecentPagesRestored();
  void SavedPlaceOffTheScreenIsMovedOnto();
  void ScannerRunsOnceADay();
  void ScannerErrorIsShownAtOnce();
  void DamagedReminderFileWarnsAndScans();
  void SecondInstanceOnLockedNotebookEnds();
  void CompactDatabaseKeepsPageAndLock();
  void RebuildWordIndexStartsAgainOnTheSamePage();
  void StartPageOptionShowsThatPage();
  void LeftoverCommandFileIsCarriedOutAtStart();
  void StartFinishesACompactionCutBetweenItsRenames();
  void DamagedNotebookNamesRepair();
  void DamagedPageNamesRepair();
  void LogOptionWritesWarnings();
  void MissingNotebookIsOfferedAgain_data();
  void MissingNotebookIsOfferedAgain();
  void FirstRunThatCannotMakeItsNotebookRecordsNothing();
  void CommandLineNamesAFileOrAFolder_data();
  void CommandLineNamesAFileOrAFolder();
  void ReadOnlyNotebookIsViewedNotChanged();
  void FirstWindowGetsThreeQuartersOfTheScreen();

 private:
  // Starts a window on the test notebook with the given program directory.
  MainForm* Start(const QString& program_dir = QString(), bool expect_start = true);
  // Passed to StartOptions by Start. visible_after_load_ records whether Load itself showed the
  // window, read before Start calls show().
  bool show_at_start_ = false;     // as quorview starts: shown while it loads
  bool visible_after_load_ = false;
  void CloseForm();
  // The notebook's folder inside the temporary root. The name has a space, so every path built
  // from it contains one. It ends with a slash, so file names are appended directly.
  QString DataDir() const { return root_->filePath("data dir") + "/"; }
  // A program directory holding a stand-in "remind" made of the given shell script body.
  QString FakeProgramDir(const QByteArray& script);
  // Writes a reminder file dated today that lists the given pages. A start then finds today's scan
  // already done; ScannerRunsOnceADay removes this file so that a scan falls due.
  void WriteTodaysReminders(std::vector<int32_t> pages = {});
  // Finds the element's rectangle through the selector and clicks its centre on the browser's
  // input widget, as a user would. The case fails if the element has no area on screen.
  void ClickLink(const QString& selector);
  // Runs `answer` on the modal dialog as soon as it is open.
  void WhenModal(std::function<void(QWidget*)> answer);
  // The texts of the messages of one kind, in the order they were shown.
  QStringList Texts(MessageKind kind) const;
  // Every message shown so far, for failure reports.
  QByteArray Summary() const;
  QString BodyText();
  int ScrollY();
  // Adds a page to the test notebook (before Start); returns its number.
  int32_t AddPage(const char* title, const std::string& text);

  // The settings store's "DataDir" value; an empty text removes it.
  static void SetStoredDataDir(const QString& dir);
  // Reads "Settings/DataDir" from the same settings store the window uses; returns an empty string
  // when the value is absent.
  static QString StoredDataDir();
  // The per-user notebook folder under GenericDataLocation, ending with a slash. With the HOME and
  // XDG variables main sets, it lies inside the run's temporary home.
  static QString PerUserDataDir();

  // Owns the temporary folder that holds the notebook. cleanup closes the window before resetting
  // this, so the window's shutdown still finds its files.
  std::unique_ptr<QTemporaryDir> root_;
  // The argument passed as data_file_arg. Cases that simulate a start without a command line clear
  // it, and CommandLineNamesAFileOrAFolder sets it to a relative name.
  QString data_file_;
  QString start_dir_;  // the current directory before the test
  // The window under test. Start replaces it with a new one; CloseForm closes it and destroys it.
  std::unique_ptr<MainForm> form_;
  // Every message passed to the sink. Many cases require it to be empty, so an unexpected warning
  // fails them.
  QList<Shown> shown_;
  // Every URL handed to the URL opener seam.
  QList<QUrl> opened_;
  // Set by on_quit, which Start installs so that a window asking to end the program sets this
  // flag.
  bool quit_called_ = false;
  // The answer the sink gives to a question: true is Yes, false is No. init sets it to false after
  // installing the sink.
  bool answer_yes_ = false;
  // Copied into StartOptions.log_on by Start.
  bool log_on_ = false;
  // When set, Start installs it as ask_password before Load, so a password asked for during the
  // start is answered. Cases that set ask_password after Start affect only later reads.
  std::function<QString(const QString&)> password_answer_;
};

void MainFormTest::init() {
  // Saved because CommandLineNamesAFileOrAFolder changes the current directory, and cleanup
  // restores it.
  start_dir_ = QDir::currentPath();
  show_at_start_ = false;
  root_ = std::make_unique<QTemporaryDir>();
  QVERIFY(root_->isValid());
  shown_.clear();
  opened_.clear();
  quit_called_ = false;
  log_on_ = false;
  password_answer_ = nullptr;
  // Records every message and returns whether the answer is Yes. Only a question can get Yes, and
  // only while answer_yes_ is set. The lambda reads the member on each call, so a case may change
  // the answer after init.
  quor::SetMessageSink([this](MessageKind kind, const QString& text) {
    shown_.append({kind, text});
    return kind == MessageKind::kQuestion && answer_yes_;
  });
  answer_yes_ = false;
  // Records each URL and reports success, so no outside program is launched. LaunchFileMessages
  // installs its own opener that can report failure.
  quor::SetUrlOpener([this](const QUrl& url) {
    opened_.append(url);
    return true;
  });
  // Reports that an application exists for any file. LaunchFileMessages installs one that returns
  // an empty name.
  quor::SetApplicationFinder([](const QString&) { return QStringLiteral("viewer.desktop"); });

  const std::string data = DataDir().toStdString();
  quor::CreateNotebook(data);
  quor::QuorDB db;
  // Opens the notebook for writing. It is closed at the end of this setup, before any window
  // starts and takes the notebook's lock.
  db.OpenQuor(data + "quor", true);
  db.AddNew();
  // The first page of the new notebook becomes the home page. Its number is checked against kHome.
  QCOMPARE(Store(db, "Contents", kHomeText), kHome);
  db.SetHomePage();
  db.AddNew();
  QCOMPARE(Store(db, "Page three", "<P>Three</P>"), kThree);
  db.AddNew();
  QCOMPARE(Store(db, "Page four", "<P>Four</P>"), kFour);
  // Attach, called twice after seeking page three, builds the chain three, then 5, then 6 that
  // Next and Previous follow. Page four stays outside the chain.
  db.SeekQuor(kThree);
  db.Attach();
  QCOMPARE(Store(db, "Chain two", "<P>Chain two</P>"), kChainTwo);
  db.Attach();
  QCOMPARE(Store(db, "Chain three", "<P>Chain three</P>"), kChainThree);
  db.AddNew();
  // Stored and then deleted, so going to page 7 fails with "Error reading page 7" and the home
  // page is shown.
  QCOMPARE(Store(db, "Gone", "<P>Gone</P>"), kDeleted);
  db.Delete();
  db.AddNew();
  // Encryption and password are set before Store writes the page, so page 8 opens only with
  // kPassword.
  db.SetEncrypted(true);
  db.SetPassword(kPassword);
  QCOMPARE(Store(db, "Secret", "<P>The secret text</P>"), kSecret);
  db.CloseQuor();

  data_file_ = root_->filePath("datadir.kzd");
  // The data directory file that Start passes as the command line argument: a first line, then the
  // notebook folder in quotes, each ending in CRLF.
  QVERIFY(WriteFile(data_file_, "231\r\n\"" + DataDir().toUtf8() + "\"\r\n"));
  // An empty reminder list dated today, so a start runs no scanner unless the case removes or
  // damages this file.
  WriteTodaysReminders();
}

// The window is closed first, so its shutdown runs while the notebook and settings still exist.
// The call with chopped(1) removes a plain file that
// FirstRunThatCannotMakeItsNotebookRecordsNothing may leave at the folder's path. The seams are
// reset before the temporary folder is deleted last.
void MainFormTest::cleanup() {
  CloseForm();
  QDir::setCurrent(start_dir_);
  SetStoredDataDir(QString());
  QDir(PerUserDataDir()).removeRecursively();
  QFile::remove(PerUserDataDir().chopped(1));
  quor::SetMessageSink({});
  quor::SetUrlOpener({});
  quor::SetApplicationFinder({});
  root_.reset();
}

// An empty dir removes the key instead of storing an empty value. sync writes the change out
// before the next window starts.
void MainFormTest::SetStoredDataDir(const QString& dir) {
  QSettings store("Quorvane", "Quorvane");
  if (dir.isEmpty()) {
    store.remove("Settings/DataDir");
  } else {
    store.setValue("Settings/DataDir", dir);
  }
  store.sync();
}

QString MainFormTest::StoredDataDir() {
  return QSettings("Quorvane", "Quorvane").value("Settings/DataDir").toString();
}

QString MainFormTest::PerUserDataDir() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quorvane/";
}

// Uses the same LocalToday the window compares with its ReminderDate, so the file counts as
// today's scan.
void MainFormTest::WriteTodaysReminders(std::vector<int32_t> pages) {
  quor::WriteReminders(DataDir().toStdString(), quor::LocalToday(), pages);
}

// Builds the StartOptions from the fixture's fields, makes the window, installs the quit and
// password seams, and runs Load. It then forces a normal 900x600 window and shows it. Returns
// nullptr only when expect_start is set and the window is never exposed.
MainForm* MainFormTest::Start(const QString& program_dir, bool expect_start) {
  quor::StartOptions options;
  // With no program directory given, it uses the build's binary folder, where the real scanner and
  // quorview are. Cases pass FakeProgramDir to replace the "remind" program with a script.
  options.program_dir =
      (program_dir.isEmpty() ? QString(QUOR_BIN_DIR "/") : program_dir).toStdString();
  options.data_file_arg = data_file_.toStdString();
  options.log_on = log_on_;
  options.show_at_start = show_at_start_;
  form_ = std::make_unique<MainForm>(options);
  form_->on_quit = [this] { quit_called_ = true; };
  // Installed only when a case set it, so otherwise the window keeps its own ask_password.
  if (password_answer_) form_->ask_password = password_answer_;
  form_->Load();
  // Read before show(), so it tells whether Load showed the window on its own.
  visible_after_load_ = form_->isVisible();
  // With no settings file, Load opens the window maximized. Clearing that state lets the fixed
  // size below take effect.
  form_->setWindowState(Qt::WindowNoState);
  form_->resize(900, 600);
  form_->show();
  // Starts that are expected to end with MustQuit pass false and get the form back without waiting
  // for it to be exposed.
  if (expect_start && !QTest::qWaitForWindowExposed(form_.get())) return nullptr;
  return form_.get();
}

// Does nothing when no window is open, so cleanup may call it after a case already closed the
// window. close() runs the window's own close handling before reset destroys it.
void MainFormTest::CloseForm() {
  if (!form_) return;
  form_->close();
  form_.reset();
}

// Writes a shell script named "remind" into root/program/ and gives only its owner read, write and
// execute rights, so the window can run it from that program directory. The scripts used here
// write into "$1…" paths, that is, into the folder passed as their first argument. A second call
// overwrites the script.
QString MainFormTest::FakeProgramDir(const QByteArray& script) {
  const QString dir = root_->filePath("program") + "/";
  QDir().mkpath(dir);
  const QString path = dir + "remind";
  WriteFile(path, "#!/bin/sh\n" + script);
  QFile::setPermissions(path,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return dir;
}

void MainFormTest::ClickLink(const QString& selector) {
  const QRect r = form_->Web1->ElementRect(selector);
  QVERIFY2(!r.isEmpty(), qPrintable(selector));
  QTest::mouseClick(form_->Web1->InputWidget(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// The action that opens a dialog blocks in the dialog's own event loop, so the answer has to come
// from a timer. The first poll runs on the next turn of the event loop and then re-arms every 10
// ms until activeModalWidget returns a widget; answer then runs once. Call it before triggering
// the action.
void MainFormTest::WhenModal(std::function<void(QWidget*)> answer) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [answer, poll] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      answer(modal);
    } else {
      // Re-arms with a copy of the function. The copy holds the shared pointer, which keeps the
      // function alive between rounds.
      QTimer::singleShot(10, *poll);
    }
  };
  QTimer::singleShot(0, *poll);
}

QStringList MainFormTest::Texts(MessageKind kind) const {
  QStringList texts;
  for (const Shown& s : shown_) {
    if (s.kind == kind) texts << s.text;
  }
  return texts;
}

// The texts of all messages joined with " | ", for the text of a failed check.
QByteArray MainFormTest::Summary() const {
  QStringList all;
  for (const Shown& s : shown_) all << s.text;
  return all.join(" | ").toUtf8();
}

// The HTML of the page body as the browser holds it.
QString MainFormTest::BodyText() { return form_->Web1->BodyHtml(); }

// window.scrollY from the page: 0 at the top, and growing as the page scrolls down.
int MainFormTest::ScrollY() { return form_->Web1->Evaluate("window.scrollY").toInt(); }

// Opens the notebook for writing, so it must run before Start. While a window holds the lock,
// OpenQuor throws, as CompactDatabaseKeepsPageAndLock shows. Returns the new page's number.
int32_t MainFormTest::AddPage(const char* title, const std::string& text) {
  quor::QuorDB db;
  db.OpenQuor(DataDir().toStdString() + "quor", true);
  db.AddNew();
  const int32_t rn = Store(db, title, text);
  db.CloseQuor();
  return rn;
}

// ---------------------------------------------------------------------------------------------

void MainFormTest::StartUpShowsHomePageAndTitle_data() {
  // One row lets Load show the window while it loads, the other leaves showing to Start.
  QTest::addColumn<bool>("show_at_start");
  QTest::newRow("shown after loading") << false;
  QTest::newRow("shown while loading, as quorview starts") << true;
}

void MainFormTest::StartUpShowsHomePageAndTitle() {
  QFETCH(bool, show_at_start);
  show_at_start_ = show_at_start;
  MainForm* form = Start();
  QVERIFY(form);
  // Load shows the window itself exactly when show_at_start is set.
  QCOMPARE(visible_after_load_, show_at_start);
  QVERIFY(!form->MustQuit);
  QCOMPARE(form->windowTitle(), QString("Quorvane 3"));
  QCOMPARE(form->db->Key(), kHome);
  QCOMPARE(form->txtTitle->text(), QString("Contents"));
  QCOMPARE(form->PageSource, int(quor::kPageDatabase));
  QVERIFY(BodyText().contains("Contents"));
  // The home page is the one entry of the Back list; Back starts disabled.
  QCOMPARE(form->BackList.FindLast(), int16_t(1));
  QVERIFY(!form->cmdBack->isEnabled());
  QVERIFY(!form->Action("mnuGoBack")->isEnabled());
  QVERIFY(form->cmdHome->isEnabled());
  QVERIFY(!form->cmdNext->isEnabled());
  QCOMPARE(form->EditState, quor::kEditReady);
  QVERIFY(QFileInfo::exists(DataDir() + "blank.htm"));
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  // Commands not written yet are in place but disabled; every entry has its name and caption.
  QCOMPARE(form->Action("mnuPageNew")->text(), QString("&New"));
  // Only actions that Action() maps back to themselves are checked, so unnamed actions and others
  // registered under another name are skipped. Each one that IsBuilt reports as not built must be
  // disabled.
  for (QAction* action : form->findChildren<QAction*>()) {
    if (action->objectName().isEmpty() || form->Action(action->objectName()) != action) continue;
    if (!form->IsBuilt(action)) QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
  }
  // Page > New needs no page: it is there from the start.
  QVERIFY(form->Action("mnuPageNew")->isEnabled());
  QCOMPARE(form->Action("mnuSearchWords")->shortcut(), QKeySequence("Ctrl+W"));
  QCOMPARE(form->Action("mnuGoBack")->shortcut(), QKeySequence("Alt+Left"));
  QCOMPARE(form->StatusPanel[3]->text(), QString("INS"));
  // WinState 2 is what Load uses when no settings file exists; the window then opens maximized.
  QCOMPARE(form->settings.WinState, int16_t(2));  // no settings file: the window opens maximized
  QVERIFY(form->ToolbarButton("Search")->isEnabled());  // the word search is built
  QVERIFY(form->ToolbarButton("Edit")->isEnabled());    // a page ready to edit
  QVERIFY(!form->Menu("mnuInsert")->isEnabled());
}

void MainFormTest::FirstRunCreatesPerUserNotebook() {
  // With no stored setting, no per-user folder and no data file argument, the start must create a
  // notebook in the per-user folder, record that folder in the setting, and show the welcome page.
  QSettings("Quorvane", "Quorvane").remove("Settings/DataDir");
  const QString expected =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quorvane/";
  QDir(expected).removeRecursively();
  data_file_.clear();  // no command line, no "datadir.kzd" in the program directory
  MainForm* form = Start(
      FakeProgramDir("printf '230\\r\\n#%s#\\r\\n' \"$(date +%Y-%m-%d)\" > \"$1reminder.kzd\"\n"));
  QVERIFY(form);
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  QCOMPARE(QString::fromStdString(form->DataDir), expected);
  QCOMPARE(QSettings("Quorvane", "Quorvane").value("Settings/DataDir").toString(), expected);
  QCOMPARE(form->txtTitle->text(),
           QString::fromUtf8(quor::kWelcomeTitle.data(), int(quor::kWelcomeTitle.size())));
  // The welcome page is page 1 of the new notebook.
  QCOMPARE(form->db->Key(), 1);
  CloseForm();
  QSettings("Quorvane", "Quorvane").remove("Settings/DataDir");
  QDir(expected).removeRecursively();
}

void MainFormTest::QuorLinkClickShowsPage_data() {
  QTest::addColumn<QString>("selector");
  QTest::addColumn<int>("page");
  QTest::addColumn<QString>("title");
  // The same link in lower and upper case, to check that the scheme's case does not matter.
  QTest::newRow("quor:") << "#l3" << kThree << "Page three";
  QTest::newRow("QUOR:") << "#L4" << kFour << "Page four";
}

void MainFormTest::QuorLinkClickShowsPage() {
  QFETCH(QString, selector);
  QFETCH(int, page);
  QFETCH(QString, title);
  MainForm* form = Start();
  QVERIFY(form);
  // The address of the link under the mouse shows in the status bar.
  const QRect r = form->Web1->ElementRect(selector);
  QTest::mouseMove(form->Web1->InputWidget(), r.center());
  QTRY_COMPARE(form->StatusPanel[1]->text().toLower(), QString("quor:%1").arg(page));
  ClickLink(selector);
  // QTRY, because the browser reports the click asynchronously.
  QTRY_COMPARE(form->db->Key(), page);
  QTRY_COMPARE(form->txtTitle->text(), title);
  QCOMPARE(form->PageSource, int(quor::kPageDatabase));
  // The Back list records the page as "quor:N" in lower case, even for the upper-case link.
  QCOMPARE(QString::fromStdString(form->BackList.Page(form->BackList.FindLast())),
           QString("quor:%1").arg(page));
  QVERIFY(form->cmdBack->isEnabled());
  QVERIFY2(shown_.isEmpty(), Summary().constData());
}

// A web link goes to the URL opener, and a link to a missing file gives one warning. Neither
// changes the page shown.
void MainFormTest::WebAndMissingFileLinksLeavePageShown() {
  MainForm* form = Start();
  QVERIFY(form);
  ClickLink("#web");
  QTRY_COMPARE(opened_.size(), 1);
  QCOMPARE(opened_.first(), QUrl("https://example.org/notes"));
  // The web address enters the recent pages with the address as its title as well.
  QCOMPARE(form->RecentList.Page(form->RecentList.FindLast()), "https://example.org/notes");
  QCOMPARE(form->RecentList.Title(form->RecentList.FindLast()), "https://example.org/notes");

  ClickLink("#missing");
  QTRY_COMPARE(Texts(MessageKind::kWarning),
               QStringList{"Could not find the file:\r\n/nonexistent/quorvane-missing.txt"});
  // The missing file is never handed to the opener, so the count stays at one.
  QCOMPARE(opened_.size(), 1);
  QCOMPARE(form->db->Key(), kHome);
  QCOMPARE(form->txtTitle->text(), QString("Contents"));
  QCOMPARE(form->PageSource, int(quor::kPageDatabase));
  QVERIFY(BodyText().contains("Contents"));
}

// An anchor link scrolls the shown page and is done: the page, its title, its edit state and
// the history stay as they were, however often it is clicked, and the next page shown starts
// at the top. QUOR_CLICK_ROUNDS raises the number of rounds for a stress run by hand.
void MainFormTest::AnchorLinksScrollTheShownPage() {
  // Added before Start, while the notebook is still free to write.
  const int32_t page = AddPage(kLongTitle, kLongText);
  MainForm* form = Start();
  QVERIFY(form);
  form->FollowLink(QStringLiteral("quor:%1").arg(page), true);
  QCOMPARE(form->db->Key(), page);
  // The history sizes after showing the long page. Anchor clicks must leave them unchanged.
  const int16_t back_entries = form->BackList.FindLast();
  const int16_t recent_entries = form->RecentList.FindLast();
  // QCOMPARE inside a lambda returns only from the lambda, so the loop checks currentTestFailed
  // after each call and stops there.
  auto unchanged = [&] {
    QCOMPARE(form->txtTitle->text(), QString(kLongTitle));
    QCOMPARE(form->db->Key(), page);
    QCOMPARE(form->PageSource, int(quor::kPageDatabase));
    QCOMPARE(form->EditState, quor::kEditReady);
    QVERIFY(form->Action("mnuViewAttached")->isEnabled());
    QCOMPARE(form->BackList.FindLast(), back_entries);
    QCOMPARE(form->RecentList.FindLast(), recent_entries);
    // The location never takes on the fragment of an anchor jump.
    QVERIFY2(!form->Web1->LocationURL().contains('#'), qPrintable(form->Web1->LocationURL()));
    QVERIFY(BodyText().contains("A long page"));
    QVERIFY2(shown_.isEmpty(), Summary().constData());
  };
  // At least 20 rounds. std::max means the environment variable can only raise the count.
  const int rounds = std::max(20, qEnvironmentVariableIntValue("QUOR_CLICK_ROUNDS"));
  for (int i = 1; i <= rounds; ++i) {
    ClickLink("#down");
    QTRY_VERIFY(ScrollY() > 1000);
    // Clicks on the anchor the page is already scrolled to, three times, must change nothing.
    for (int k = 0; k < 3; ++k) ClickLink("#again");
    ClickLink("#up");
    QTRY_COMPARE(ScrollY(), 0);
    unchanged();
    if (QTest::currentTestFailed()) return;
  }
  ClickLink("#down");
  QTRY_VERIFY(ScrollY() > 1000);
  const int at_bottom = ScrollY();
  ClickLink("#named");
  // The named anchor "end" lies more than 1000px below "bottom", so the scroll must grow by more
  // than that.
  QTRY_VERIFY(ScrollY() > at_bottom + 1000);
  ClickLink("#totop");
  QTRY_COMPARE(ScrollY(), 0);
  unchanged();

  // Other links after them: a page link, Back, Home and the page again, each from the top.
  ClickLink("#down");
  QTRY_VERIFY(ScrollY() > 1000);
  ClickLink("#to3");
  QTRY_COMPARE(form->db->Key(), kThree);
  QCOMPARE(form->txtTitle->text(), QString("Page three"));
  // Back returns to the long page at the top, although it was scrolled when left. This is checked
  // at once, without waiting.
  form->Action("mnuGoBack")->trigger();
  QCOMPARE(form->db->Key(), page);
  QCOMPARE(form->txtTitle->text(), QString(kLongTitle));
  QCOMPARE(ScrollY(), 0);
  ClickLink("#down");
  QTRY_VERIFY(ScrollY() > 1000);
  QTest::mouseClick(form->cmdHome, Qt::LeftButton);
  QCOMPARE(form->db->Key(), kHome);
  QCOMPARE(form->txtTitle->text(), QString("Contents"));
  QCOMPARE(ScrollY(), 0);
  // Showing the page again after Home also starts at the top, with no fragment in the location.
  form->FollowLink(QStringLiteral("quor:%1").arg(page), true);
  QCOMPARE(form->txtTitle->text(), QString(kLongTitle));
  QCOMPARE(ScrollY(), 0);
  QVERIFY(!form->Web1->LocationURL().contains('#'));
  QVERIFY2(shown_.isEmpty(), Summary().constData());
}

void MainFormTest::RelativeLinkOfImportedPage_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<bool>("exists");
  // The row that exists writes the file into the notebook folder; the missing row leaves it
  // absent.
  QTest::newRow("missing file") << "chapter2.html" << false;
  QTest::newRow("file in the notebook folder") << "notes.txt" << true;
}

// A relative link of an imported page points into the notebook's folder. A file that is not
// there is refused with the missing file message and enters neither history list.
void MainFormTest::RelativeLinkOfImportedPage() {
  QFETCH(QString, file);
  QFETCH(bool, exists);
  if (exists) QVERIFY(WriteFile(DataDir() + file, "a note"));
  // A relative href, which is resolved against the notebook's folder.
  const std::string text = "<P><A id=\"rel\" href=\"" + file.toStdString() + "\">Next</A></P>";
  const int32_t page = AddPage("Imported", text);
  MainForm* form = Start();
  QVERIFY(form);
  form->FollowLink(QStringLiteral("quor:%1").arg(page), true);
  const int16_t back_entries = form->BackList.FindLast();
  const int16_t recent_entries = form->RecentList.FindLast();
  ClickLink("#rel");
  const QString path = DataDir() + file;
  if (exists) {
    // An existing file goes to the opener as a local file URL and enters the recent pages under
    // that URL's text. Either way the Back list, the page and its source stay as they were.
    QTRY_COMPARE(opened_, QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(form->RecentList.FindLast(), recent_entries + 1);
    QCOMPARE(QString::fromStdString(form->RecentList.Page(form->RecentList.FindLast())),
             QUrl::fromLocalFile(path).toString());
    QVERIFY2(shown_.isEmpty(), Summary().constData());
  } else {
    // A missing file gives a warning with its full path, is never opened, and no recent entry
    // mentions it.
    QTRY_COMPARE(Texts(MessageKind::kWarning), QStringList{"Could not find the file:\r\n" + path});
    QVERIFY(opened_.isEmpty());
    QCOMPARE(form->RecentList.FindLast(), recent_entries);
    for (int k = 1; k <= form->RecentList.FindLast(); ++k) {
      QVERIFY(!QString::fromStdString(form->RecentList.Page(k)).contains(file));
    }
  }
  QCOMPARE(form->BackList.FindLast(), back_entries);
  QCOMPARE(form->db->Key(), page);
  QCOMPARE(form->txtTitle->text(), QString("Imported"));
  QCOMPARE(form->PageSource, int(quor::kPageDatabase));
}

// Back is on only while the Back list holds a page before the one shown: not after the start,
// nor after Home or a link to the page shown, nor after a web link or a missing file.
void MainFormTest::BackStaysOffUntilThereIsAPageToGoBackTo() {
  MainForm* form = Start();
  QVERIFY(form);
  // Returns 1 when the menu entry and the button are both on, 0 when both are off, and -1 when
  // they disagree. Each check therefore also proves the two match.
  auto back_enabled = [form] {
    const bool menu = form->Action("mnuGoBack")->isEnabled();
    const bool button = form->cmdBack->isEnabled();
    return menu && button ? 1 : (!menu && !button ? 0 : -1);
  };
  QCOMPARE(back_enabled(), 0);
  QTest::mouseClick(form->cmdHome, Qt::LeftButton);
  QCOMPARE(back_enabled(), 0);
  // A link to the page already shown adds no Back entry.
  form->FollowLink(QStringLiteral("quor:%1").arg(kHome), true);
  QCOMPARE(back_enabled(), 0);
  ClickLink("#web");
  QTRY_COMPARE(opened_.size(), 1);
  QCOMPARE(back_enabled(), 0);
  ClickLink("#missing");
  QTRY_COMPARE(Texts(MessageKind::kWarning).size(), 1);
  QCOMPARE(back_enabled(), 0);
  ClickLink("#l3");
  QTRY_COMPARE(form->db->Key(), kThree);
  // Only a database page shown after the home page turns Back on.
  QCOMPARE(back_enabled(), 1);
  form->Action("mnuGoBack")->trigger();
  QCOMPARE(form->db->Key(), kHome);
  // Back to the home page leaves only its entry, so Back is off again.
  QCOMPARE(back_enabled(), 0);
  // A list page is a page to go back from.
  form->Action("mnuViewRecent")->trigger();
  QCOMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
  QCOMPARE(back_enabled(), 1);
}

void MainFormTest::LaunchFileMessages_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("application");
  QTest::addColumn<bool>("opens");
  QTest::addColumn<QString>("warning");
  // Each row gives the file name, what the application finder returns, what the URL opener
  // returns, and the expected warning. An empty warning means none is expected, and %1 stands for
  // the notebook folder.
  QTest::newRow("opened") << "notes.txt"
                          << "viewer.desktop" << true << "";
  QTest::newRow("as file: address") << "file://notes.txt"
                                    << "viewer.desktop" << true << "";
  QTest::newRow("missing") << "gone.txt"
                           << "viewer.desktop" << true << "Could not find the file:\r\n%1gone.txt";
  QTest::newRow("no application") << "notes.txt"
                                  << "" << true << "Could not find the application.";
  QTest::newRow("cannot start") << "notes.txt"
                                << "viewer.desktop" << false << "Could not start application";
}

void MainFormTest::LaunchFileMessages() {
  QFETCH(QString, file);
  QFETCH(QString, application);
  QFETCH(bool, opens);
  QFETCH(QString, warning);
  QVERIFY(WriteFile(DataDir() + "notes.txt", "a note"));
  quor::SetApplicationFinder([application](const QString&) { return application; });
  quor::SetUrlOpener([this, opens](const QUrl& url) {
    opened_.append(url);
    return opens;
  });
  const QString path =
      file.startsWith("file://") ? "file://" + DataDir() + file.mid(7) : DataDir() + file;
  // Calls LaunchFile directly, without any window.
  quor::LaunchFile(path, QString());
  QCOMPARE(Texts(MessageKind::kWarning),
           warning.isEmpty() ? QStringList() : QStringList{warning.arg(DataDir())});
  if (warning.isEmpty()) {
    QCOMPARE(opened_, QList<QUrl>{QUrl::fromLocalFile(DataDir() + "notes.txt")});
  }
}

void MainFormTest::NextPreviousAndHomeFollowTheChain() {
  MainForm* form = Start();
  QVERIFY(form);
  int32_t rn = kThree;
  // rdrec takes the page number by reference. EncryptedPageAsksPassword shows that it writes back
  // the page actually shown.
  form->rdrec(rn, true);
  QVERIFY(form->cmdNext->isEnabled());
  // Page three is first in its chain, so only Next is on.
  QVERIFY(!form->cmdPrevious->isEnabled());
  QTest::mouseClick(form->cmdNext, Qt::LeftButton);
  QCOMPARE(form->db->Key(), kChainTwo);
  QVERIFY(form->cmdPrevious->isEnabled());
  form->Action("mnuGoNext")->trigger();
  QCOMPARE(form->db->Key(), kChainThree);
  QCOMPARE(form->txtTitle->text(), QString("Chain three"));
  // The last page of the chain has no next page.
  QVERIFY(!form->cmdNext->isEnabled());
  QVERIFY(!form->Action("mnuGoNext")->isEnabled());
  form->Action("mnuGoPrevious")->trigger();
  QCOMPARE(form->db->Key(), kChainTwo);
  QTest::mouseClick(form->cmdHome, Qt::LeftButton);
  QCOMPARE(form->db->Key(), kHome);
  QVERIFY(BodyText().contains("Contents"));
  QVERIFY2(shown_.isEmpty(), Summary().constData());
}

void MainFormTest::GoToPageNumber_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("page");
  QTest::addColumn<QString>("warning");
  // The case shows page 4 first. A failed read of a deleted or absent page falls back to the home
  // page. A negative number only warns and leaves page 4 shown.
  QTest::newRow("number") << "4" << kFour << "";
  QTest::newRow("blanks") << " 3 " << kThree << "";
  QTest::newRow("deleted page") << "7" << kHome << "Error reading page 7\r\n";
  QTest::newRow("no such page") << "999" << kHome << "Error reading page 999\r\n";
  QTest::newRow("negative") << "-2" << kFour << "Invalid page number (-2)";
}

void MainFormTest::GoToPageNumber() {
  QFETCH(QString, typed);
  QFETCH(int, page);
  QFETCH(QString, warning);
  MainForm* form = Start();
  QVERIFY(form);
  int32_t rn = kFour;
  form->rdrec(rn, true);
  // Set up before the trigger, because the trigger blocks until the dialog closes.
  WhenModal([typed](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmGoto*>(modal);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("Go To Quorvane Page"));
    dialog->txtSearch->setText(typed);
    dialog->cmdOK->click();
  });
  form->Action("mnuGoPageNumber")->trigger();
  QCOMPARE(form->db->Key(), page);
  const QStringList warnings = Texts(MessageKind::kWarning);
  if (warning.isEmpty()) {
    QVERIFY(warnings.isEmpty());
  } else {
    QCOMPARE(warnings.size(), 1);
    // Only the start of the warning is compared; the text may go on after it.
    QVERIFY2(warnings.first().startsWith(warning), qPrintable(warnings.first()));
  }
  // DialogText keeps the typed text with the blanks trimmed, for example " 3 " becomes "3".
  QVERIFY(form->DialogText == typed.trimmed());
}

void MainFormTest::GoToWithTextWarnsAndStaysOpen() {
  MainForm* form = Start();
  QVERIFY(form);
  bool stayed_open = false;
  // The lambda runs during the trigger, while stayed_open still exists. It records whether OK with
  // text left the dialog open, before Cancel closes it.
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmGoto*>(modal);
    QVERIFY(dialog);
    dialog->txtSearch->setText("abc");
    dialog->cmdOK->click();
    stayed_open = dialog->isVisible();
    dialog->cmdCancel->click();
  });
  form->Action("mnuGoPageNumber")->trigger();
  QVERIFY(stayed_open);
  QCOMPARE(Texts(MessageKind::kWarning), QStringList{"Not a valid number."});
  // Cancel leaves DialogText empty, and the home page stays shown.
  QVERIFY(form->DialogText.isEmpty());
  QCOMPARE(form->db->Key(), kHome);
}

void MainFormTest::EncryptedPageAsksPassword_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<int>("page");
  QTest::addColumn<QStringList>("warnings");
  // For the wrong password the sink answers No to "Try again?", which returns to the home page. An
  // empty answer is a cancel and returns to the home page without a question.
  QTest::newRow("right password") << kPassword << kSecret << QStringList{};
  // A wrong password asks whether to try again; No goes back to the home page.
  QTest::newRow("wrong password") << "guess" << kHome << QStringList{};
  QTest::newRow("cancelled") << "" << kHome << QStringList{};
}

void MainFormTest::EncryptedPageAsksPassword() {
  QFETCH(QString, answer);
  QFETCH(int, page);
  QFETCH(QStringList, warnings);
  MainForm* form = Start();
  QVERIFY(form);
  QString asked_for;
  // Set after Start, because the home page is not encrypted and asks for nothing.
  form->ask_password = [&](const QString& title) {
    asked_for = title;
    return answer;
  };
  // Page four is shown first, so the home page after a failure is a fallback to home, not to the
  // previous page.
  int32_t rn = kFour;
  form->rdrec(rn, true);
  rn = kSecret;
  form->rdrec(rn, true);
  QCOMPARE(asked_for, QString("Secret"));
  QCOMPARE(form->db->Key(), page);
  // rdrec writes the page number actually shown back into rn.
  QCOMPARE(rn, page);
  QCOMPARE(Texts(MessageKind::kWarning), warnings);
  QCOMPARE(Texts(MessageKind::kQuestion),
           answer == "guess" ? QStringList{"Wrong password.\r\n\r\nTry again?"} : QStringList{});
  QCOMPARE(BodyText().contains("The secret text"), page == kSecret);
  QVERIFY(form->DialogText.isEmpty());
}

void MainFormTest::EncryptedHomePageAsksPasswordAtStart_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("opened");
  QTest::newRow("right password") << kPassword << true;
  QTest::newRow("cancelled") << "" << false;
}

void MainFormTest::EncryptedHomePageAsksPasswordAtStart() {
  QFETCH(QString, answer);
  QFETCH(bool, opened);
  {
    // Makes page 8 the home page before any window starts. The block closes the notebook and frees
    // its lock.
    quor::QuorDB db;
    db.OpenQuor(DataDir().toStdString() + "quor", true);
    db.SeekQuor(kSecret);
    db.SetHomePage();
    db.CloseQuor();
  }
  int asked = 0;
  // Start installs this before Load, so the prompt during the start uses it.
  password_answer_ = [&](const QString&) {
    ++asked;
    return answer;
  };
  MainForm* form = Start();
  QVERIFY(form);
  // Asked exactly once during the start.
  QCOMPARE(asked, 1);
  // Even when cancelled, page 8 is the current record and its title is shown. Only the body stays
  // closed, and the edit state is read-only.
  QCOMPARE(form->db->Key(), kSecret);
  QCOMPARE(form->txtTitle->text(), QString("Secret"));
  QCOMPARE(BodyText().contains("The secret text"), opened);
  // The stored cipher text is never put into the page; a closed page cannot be edited.
  QVERIFY(!BodyText().contains(QString::fromStdString(form->db->Text()).left(16)) || opened);
  QCOMPARE(form->EditState, opened ? quor::kEditReady : quor::kEditReadOnly);
}

void MainFormTest::PasswordKeepsCharactersWindows1252Lacks_data() {
  // Two three-character strings built from UTF-8 bytes, used only as passwords, each different
  // from the other.
  const QString pi = QString::fromUtf8("\xCF\x80\xCF\x80\xCF\x80");
  const QString alpha = QString::fromUtf8("\xCE\xB1\xCE\xB1\xCE\xB1");
  QTest::addColumn<QString>("encrypted_with");
  QTest::addColumn<bool>("lossy_store");  // stored under the "?" form, as earlier versions did
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("opens");
  QTest::newRow("its own password") << pi << false << pi << true;
  QTest::newRow("another in the same places") << pi << false << alpha << false;
  QTest::newRow("the question marks it once became") << pi << false << "???" << false;
  QTest::newRow("page of an earlier version") << pi << true << pi << true;
}

void MainFormTest::PasswordKeepsCharactersWindows1252Lacks() {
  QFETCH(QString, encrypted_with);
  QFETCH(bool, lossy_store);
  QFETCH(QString, answer);
  QFETCH(bool, opens);
  {
    quor::QuorDB db;
    db.OpenQuor(DataDir().toStdString() + "quor", true);
    db.SeekQuor(kSecret);
    // Decrypts with kPassword, then stores the page under the new password in the form this row
    // picks.
    db.Decrypt(kPassword);
    db.Edit();
    db.SetPassword(lossy_store ? quor::ToCp1252(encrypted_with)
                               : quor::PasswordToCp1252(encrypted_with));
    db.Update();
    db.CloseQuor();
  }
  MainForm* form = Start();
  QVERIFY(form);
  // Installed after Start, so it answers only the read of page 8.
  form->ask_password = [&](const QString&) { return answer; };
  int32_t rn = kSecret;
  form->rdrec(rn, true);
  QCOMPARE(form->db->Key(), opens ? kSecret : kHome);
  QCOMPARE(BodyText().contains("The secret text"), opens);
  // A password that does not open it asks whether to try again (answered No here).
  QVERIFY(Texts(MessageKind::kWarning).isEmpty());
  QCOMPARE(Texts(MessageKind::kQuestion),
           opens ? QStringList{} : QStringList{"Wrong password.\r\n\r\nTry again?"});
}

void MainFormTest::BackOverPagesListPageAndMissingFile() {
  MainForm* form = Start();
  QVERIFY(form);
  ClickLink("#l3");
  QTRY_COMPARE(form->db->Key(), kThree);
  form->Action("mnuGoNext")->trigger();
  QCOMPARE(form->db->Key(), kChainTwo);

  form->Action("mnuViewRecent")->trigger();
  // A list page comes from outside the database. It has no chain neighbours and cannot be edited.
  QCOMPARE(form->PageSource, int(quor::kPageExternal));
  QCOMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
  // The value SpecialLink takes for the recent pages list; the reminders page gives 6.
  QCOMPARE(form->SpecialLink, 2);
  QVERIFY(!form->cmdNext->isEnabled());
  QVERIFY(!form->cmdPrevious->isEnabled());
  QCOMPARE(form->EditState, quor::kEditReadOnly);
  // The list page enters the Back list under its special name, not under a file path.
  QCOMPARE(form->BackList.Page(form->BackList.FindLast()), "##RECENT");
  const QString list = BodyText();
  // The recent pages list puts the newest first: Chain two above Page three.
  QVERIFY2(list.indexOf("Chain two") < list.indexOf("Page three"), qPrintable(list));

  form->FollowLink("quor:4", true);
  QCOMPARE(form->db->Key(), kFour);
  QCOMPARE(form->PageSource, int(quor::kPageDatabase));

  form->Action("mnuGoBack")->trigger();  // the list page, opened again by its special name
  QTRY_COMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
  QCOMPARE(form->PageSource, int(quor::kPageExternal));
  QCOMPARE(form->SpecialLink, 2);

  // A document that is gone: handing it over fails, and the page shown stays.
  form->BackList.Add("/nonexistent/gone.htm", "Gone");
  form->BackList.Add("##RECENT", "Recently-Viewed Pages");
  // Handing over the missing document fails with a warning, and the list page stays shown.
  form->Action("mnuGoBack")->trigger();
  QTRY_COMPARE(Texts(MessageKind::kWarning),
               QStringList{"Could not find the file:\r\n/nonexistent/gone.htm"});
  QCOMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));

  // The failed entry is not tried again: the next Back reaches Chain two.
  form->Action("mnuGoBack")->trigger();
  QCOMPARE(form->db->Key(), kChainTwo);
  QCOMPARE(form->PageSource, int(quor::kPageDatabase));
  QVERIFY(BodyText().contains("Chain two"));
  // Chain two has page three before it, so Previous is on.
  QVERIFY(form->cmdPrevious->isEnabled());
  form->Action("mnuGoBack")->trigger();
  QCOMPARE(form->db->Key(), kThree);
  form->Action("mnuGoBack")->trigger();
  QCOMPARE(form->db->Key(), kHome);
  // Only the home page is left: Back disables itself and shows nothing new.
  form->Action("mnuGoBack")->trigger();
  QCOMPARE(form->db->Key(), kHome);
  QVERIFY(!form->Action("mnuGoBack")->isEnabled());
  QVERIFY(!form->cmdBack->isEnabled());
  // Going through the history raised only the one warning.
  QCOMPARE(Texts(MessageKind::kWarning).size(), 1);
}

void MainFormTest::ListPagesOfChainAndReminders() {
  // Today's reminder file lists pages 4 and 5, so no scan runs and the reminders page shows them.
  WriteTodaysReminders({kFour, kChainTwo});
  MainForm* form = Start();
  QVERIFY(form);
  // The reminders page is the window's own, with present titles.
  form->Action("mnuViewReminders")->trigger();
  QCOMPARE(form->txtTitle->text(), QString("Reminders"));
  // The SpecialLink value of the reminders page.
  QCOMPARE(form->SpecialLink, 6);
  QString body = BodyText();
  QVERIFY2(body.contains("Page four") && body.contains("Chain two"), qPrintable(body));
  // The reminders page has no attached pages to show.
  QVERIFY(!form->Action("mnuViewAttached")->isEnabled());

  // Page three is first in its chain, so the attached list shows 3, 5 and 6 in chain order.
  int32_t rn = kThree;
  form->rdrec(rn, true);
  form->Action("mnuViewAttached")->trigger();
  QCOMPARE(form->txtTitle->text(), QString("Attached Pages"));
  body = BodyText();
  QVERIFY2(body.indexOf("Page three") < body.indexOf("Chain two") &&
               body.indexOf("Chain two") < body.indexOf("Chain three"),
           qPrintable(body));
  // From a list page to the reminders page: the window writes it first, reading titles.
  form->Action("mnuViewReminders")->trigger();
  QCOMPARE(form->txtTitle->text(), QString("Reminders"));
  QVERIFY(BodyText().contains("Chain two"));
  form->Action("mnuGoBack")->trigger();
  QTRY_COMPARE(form->txtTitle->text(), QString("Attached Pages"));
  // A link on a list page shows the database page again.
  ClickLink("a[href='quor:6']");
  QTRY_COMPARE(form->db->Key(), kChainThree);
  QTRY_COMPARE(form->txtTitle->text(), QString("Chain three"));
  QVERIFY(BodyText().contains("Chain three"));

  QVERIFY2(shown_.isEmpty(), Summary().constData());
  // Called on Chain three; the only message is the "No attached pages." warning, which follows the
  // empty check above.
  form->ViewAttached();
  QCOMPARE(Texts(MessageKind::kWarning), QStringList{"No attached pages."});
}

// A title keeps characters Windows-1252 lacks as character references in the data file; the
// title box and the list pages show the characters, and a reference typed as text (stored
// "&#38;#960;") as typed.
void MainFormTest::TitleOutsideWindows1252InTitleBoxAndLists() {
  // The expected title, given as UTF-8 bytes. The pages below store the same title as character
  // references.
  const QString greek = QString::fromUtf8("\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1 \xCF\x80 \xE4\xB8\xAD");
  const QString typed = QStringLiteral("&#960; & Jerry");
  int32_t greek_page = 0, typed_page = 0, secret_page = 0;
  {
    quor::QuorDB db;
    db.OpenQuor(DataDir().toStdString() + "quor", true);
    db.AddNew();
    // The title is stored as numeric character references, as the data file keeps characters
    // outside Windows-1252.
    greek_page = Store(db, "&#913;&#955;&#966;&#945; &#960; &#20013;", "<P>Greek</P>");
    db.AddNew();
    // An escaped reference, which must show as the typed text, not as the character it names.
    typed_page = Store(db, "&#38;#960; & Jerry", "<P>Typed</P>");
    db.AddNew();
    db.SetEncrypted(true);
    db.SetPassword(kPassword);
    // The same title on an encrypted page, so the title named by the password prompt can be
    // checked.
    secret_page = Store(db, "&#913;&#955;&#966;&#945; &#960; &#20013;", "<P>Locked</P>");
    db.CloseQuor();
  }
  // Both pages are in today's reminders, numbered 1 and 2 in this order.
  WriteTodaysReminders({greek_page, typed_page});
  // A shared pointer, so the copy of the lambda that the form keeps writes into the same string
  // this case reads.
  auto asked_for = std::make_shared<QString>();
  password_answer_ = [asked_for](const QString& title) {
    *asked_for = title;
    return QString(kPassword);
  };
  MainForm* form = Start();
  QVERIFY(form);
  // The prompt gets the title with its references resolved to characters.
  form->rdrec(secret_page, false);
  QCOMPARE(*asked_for, greek);  // the password prompt names the page by its title
  form->rdrec(typed_page, true);
  QCOMPARE(form->txtTitle->text(), typed);
  form->rdrec(greek_page, true);
  QCOMPARE(form->txtTitle->text(), greek);
  QCOMPARE(form->windowTitle(), QString("Quorvane 3"));

  // innerText gives the text as rendered, with references resolved, unlike BodyText's HTML.
  const auto shown_text = [this] {
    return form_->Web1->Evaluate(QStringLiteral("document.body.innerText")).toString();
  };
  form->Action("mnuViewRecent")->trigger();
  QCOMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
  QString list = shown_text();
  // Recent pages come newest first: the greek page, read last, is 1 and the typed page is 2. The
  // reminders keep the order they were written in.
  QVERIFY2(list.contains("1. " + greek) && list.contains("2. " + typed), qPrintable(list));
  form->Action("mnuViewReminders")->trigger();
  QCOMPARE(form->txtTitle->text(), QString("Reminders"));
  list = shown_text();
  QVERIFY2(list.contains("1. " + greek) && list.contains("2. " + typed), qPrintable(list));
  QVERIFY2(shown_.isEmpty(), Summary().constData());

  // The recent pages keep the characters in the settings file and across a restart.
  CloseForm();
  QFile ini(DataDir() + "quor.ini");
  QVERIFY(ini.open(QIODevice::ReadOnly));
  QVERIFY(ini.readAll().contains("\"&#913;&#955;&#966;&#945; &#960; &#20013;\""));
  form = Start();
  QVERIFY(form);
  form->Action("mnuViewRecent")->trigger();
  QVERIFY2(shown_text().contains(greek), qPrintable(shown_text()));
}

void MainFormTest::WindowPlaceAndRecentPagesRestored() {
  MainForm* form = Start();
  QVERIFY(form);
  // Leaves the maximized state first, so the geometry applies. QTRY, because the window system
  // applies it later.
  form->showNormal();
  form->setGeometry(40, 50, 720, 480);
  QTRY_COMPARE(form->geometry(), QRect(40, 50, 720, 480));
  int32_t rn = kFour;
  form->rdrec(rn, true);
  rn = kThree;
  form->rdrec(rn, true);
  // The frame's position, with the window frame included, is what the saved left and top must
  // match. The saved width and height are the 720x480 client area.
  const QRect placed = form->frameGeometry();
  CloseForm();

  form = Start();
  QVERIFY(form);
  QCOMPARE(form->settings.WinState, int16_t(0));
  // Start() puts the window to its own size after Load; the settings hold the saved place.
  const int twips_per_pixel = quor::kTwipsPerInch / form->logicalDpiX();
  QCOMPARE(form->settings.WinLeft, placed.x() * twips_per_pixel);
  QCOMPARE(form->settings.WinTop, placed.y() * twips_per_pixel);
  QCOMPARE(form->settings.WinWidth, 720 * twips_per_pixel);
  QCOMPARE(form->settings.WinHeight, 480 * twips_per_pixel);
  const int n = form->RecentList.FindLast();
  // The newest entry is the home page of this start, then 3 and 4 from the previous run.
  QCOMPARE(form->RecentList.Page(n), "quor:2");  // the home page shown at this start
  QCOMPARE(form->RecentList.Page(n - 1), "quor:3");
  QCOMPARE(form->RecentList.Title(n - 1), "Page three");
  QCOMPARE(form->RecentList.Page(n - 2), "quor:4");
  // The Back list is not kept between runs.
  QCOMPARE(form->BackList.FindLast(), int16_t(1));
}

void MainFormTest::SavedPlaceOffTheScreenIsMovedOnto() {
  // A 6000-twip square placed left of the screen and far below it.
  quor::Settings saved;
  saved.WinState = 0;
  saved.WinWidth = 6000;
  saved.WinHeight = 6000;
  saved.WinLeft = -300;
  saved.WinTop = 999999;
  // WriteIni returns an empty string on success.
  QVERIFY(quor::WriteIni((DataDir() + "quor.ini").toStdString(), saved).empty());
  quor::StartOptions options;
  options.program_dir = QUOR_BIN_DIR "/";
  options.data_file_arg = data_file_.toStdString();
  // Built without Start: Load alone must apply the corrected placement.
  MainForm form(options);
  form.Load();
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  const int twips_per_pixel = quor::kTwipsPerInch / form.logicalDpiY();
  const int screen_height = form.screen()->geometry().height() * twips_per_pixel;
  // Left is clamped to 0, and top is moved so the window's bottom meets the screen's bottom. With
  // a 1080px screen and 15 twips a pixel, the screen is 16200 twips, so top becomes 10200 and y
  // becomes 680px.
  QCOMPARE(form.settings.WinLeft, 0);
  QCOMPARE(form.settings.WinTop, screen_height - 6000);
  QCOMPARE(form.pos(), QPoint(0, (screen_height - 6000) / twips_per_pixel));
  QCOMPARE(form.size(), QSize(6000 / twips_per_pixel, 6000 / twips_per_pixel));
  QCOMPARE(form.windowState(), Qt::WindowNoState);
}

void MainFormTest::ScannerRunsOnceADay() {
  // No reminder file, so a scan is due at this start.
  QFile::remove(DataDir() + "reminder.kzd");
  {
    quor::QuorDB db;
    db.OpenQuor(DataDir().toStdString() + "quor", true);
    db.SeekQuor(kFour);
    // Page 4 gets a reminder due yesterday, so the scan must list it.
    db.SetReminder(DayNumber(quor::LocalToday()) - 1);
    db.CloseQuor();
  }
  MainForm* form = Start();  // the real scanner beside the test program
  QVERIFY(form);
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  QVERIFY(form->ReminderDate == quor::LocalToday());
  QCOMPARE(form->ReminderList.FindLast(), int16_t(1));
  // Reminder list entries are page numbers as text.
  QCOMPARE(form->ReminderList.Page(1), "4");
  // The real scanner leaves quor2.log, which serves here as proof that it ran.
  QVERIFY(QFileInfo::exists(DataDir() + "quor2.log"));
  CloseForm();

  QVERIFY(QFile::remove(DataDir() + "quor2.log"));
  form = Start();
  QVERIFY(form);
  // With the log removed, its absence shows the second start did not run the scanner.
  QVERIFY(!QFileInfo::exists(DataDir() + "quor2.log"));  // not scanned again today
  QCOMPARE(form->ReminderList.Page(1), "4");             // the list kept at shutdown
}

void MainFormTest::ScannerErrorIsShownAtOnce() {
  QFile::remove(DataDir() + "reminder.kzd");
  // The script prints a three-line error on stderr and exits with 3. The window must show that
  // text as one warning long before its scanner timeout.
  const QString program = FakeProgramDir(
      "printf 'Error reading Quorvane database\\n%s\\nInvalid database format\\n' "
      "\"$1quor.qdb\" >&2\nexit 3\n");
  QElapsedTimer clock;
  clock.start();
  MainForm* form = Start(program);
  QVERIFY(form);
  QVERIFY2(clock.elapsed() < quor::kReminderTimeoutMs / 2,
           qPrintable(QString::number(clock.elapsed())));
  QCOMPARE(Texts(MessageKind::kWarning),
           QStringList{"Error reading Quorvane database\n" + DataDir() +
                       "quor.qdb\nInvalid database format"});
  QVERIFY(!form->MustQuit);
  QCOMPARE(form->db->Key(), kHome);
  // ReminderDate stays before today, so a later start scans again.
  QVERIFY(form->ReminderDate < quor::LocalToday());
}

void MainFormTest::DamagedReminderFileWarnsAndScans() {
  // A reminder file whose first line the window refuses with "Bad magic number". The script
  // records each run in runs.txt and writes today's list holding page 3.
  QVERIFY(WriteFile(DataDir() + "reminder.kzd", "999\r\n#2026-01-01#\r\n"));
  MainForm* form = Start(FakeProgramDir(
      "echo run >> \"$1runs.txt\"\n"
      "printf '230\\r\\n#%s#\\r\\n3\\r\\n' \"$(date +%Y-%m-%d)\" > \"$1reminder.kzd\"\n"));
  QVERIFY(form);
  QCOMPARE(Texts(MessageKind::kWarning),
           QStringList{"Error reading reminders\r\nBad magic number"});
  QVERIFY(QFileInfo::exists(DataDir() + "runs.txt"));
  QCOMPARE(form->ReminderList.Page(1), "3");
  QVERIFY(form->ReminderDate == quor::LocalToday());
  QCOMPARE(form->db->Key(), kHome);
}

void MainFormTest::SecondInstanceOnLockedNotebookEnds() {
  // The first instance: quorview itself, holding the notebook's lock.
  QProcess first;
  // The real quorview on the same notebook. blank.htm, which a start writes into the notebook
  // folder, is taken as the sign that it has opened the notebook; the wait is up to 60 seconds.
  first.setProgram(QUOR_BIN_DIR "/quorview");
  first.setArguments({data_file_});
  first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  first.start();
  QVERIFY(first.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(DataDir() + "blank.htm"), 60000);

  // expect_start false, because this start ends with MustQuit.
  MainForm* form = Start(QString(), false);
  QVERIFY(form);
  const QStringList warnings = Texts(MessageKind::kWarning);
  QCOMPARE(warnings.size(), 1);
  QVERIFY2(warnings.first().startsWith("Error opening Quorvane database\r\n") &&
               warnings.first().contains("Database currently in use"),
           qPrintable(warnings.first()));
  QVERIFY(form->MustQuit);
  // Nothing navigates any more: links, documents, list pages.
  QVERIFY(!form->BeforeNavigate2("quor:1"));
  QVERIFY(!form->BeforeNavigate2("file://" + DataDir() + "recent.htm"));
  // Navigate does nothing: the ready state stays uninitialized and there is no location.
  form->Web1->Navigate(DataDir() + "blank.htm");
  QCOMPARE(form->Web1->ReadyState(), int(quor::kReadyUninitialized));
  QVERIFY(form->Web1->LocationURL().isEmpty());
  // The window ends the program at once, without its shutdown steps.
  QTRY_VERIFY(quit_called_);
  form_->close();
  // No quor.ini was written: the shutdown steps did not run.
  QVERIFY(!QFileInfo::exists(DataDir() + "quor.ini"));

  // Killed, because the first window is never asked to close.
  first.kill();
  first.waitForFinished();
}

void MainFormTest::CompactDatabaseKeepsPageAndLock() {
  MainForm* form = Start();
  QVERIFY(form);
  int32_t rn = kFour;
  form->rdrec(rn, true);
  const qint64 before = QFileInfo(DataDir() + "quor.qdb").size();
  // Yes to the compact question. Then exactly two messages: the question and the report.
  answer_yes_ = true;
  form->Action("mnuFileCompact")->trigger();
  QCOMPARE(shown_.size(), 2);
  QCOMPARE(shown_[0].kind, MessageKind::kQuestion);
  QCOMPARE(shown_[0].text, QString("Compacting removes deleted records so the database will take "
                                   "up less disk space.\r\n\r\nCompact the database now?"));
  QCOMPARE(shown_[1].kind, MessageKind::kInfo);
  QVERIFY2(shown_[1].text.startsWith("The database has been compacted: "),
           qPrintable(shown_[1].text));
  // Compacting drops the deleted page 7's record, so the data file shrinks.
  QVERIFY(QFileInfo(DataDir() + "quor.qdb").size() < before);
  QCOMPARE(form->db->Key(), kFour);
  QVERIFY(BodyText().contains("Four"));
  // The window holds the notebook's lock again.
  quor::QuorDB other;
  // A second open while the window runs throws QuorError, because the window has taken the lock
  // back after compacting.
  QVERIFY_THROWS_EXCEPTION(quor::QuorError, other.OpenQuor(DataDir().toStdString() + "quor", true));
}

void MainFormTest::RebuildWordIndexStartsAgainOnTheSamePage() {
  MainForm* form = Start();
  QVERIFY(form);
  int32_t rn = kFour;
  form->rdrec(rn, true);
  QString program;
  QStringList arguments;
  bool lock_free_at_start = false;
  // Replaces starting the next program. It records the program and arguments, then tries to open
  // the notebook. That succeeds only if the window released the lock before starting the next
  // program. It reports that the program started.
  form->start_program = [&](const QString& p, const QStringList& a) {
    program = p;
    arguments = a;
    quor::QuorDB next;  // the new window must find the notebook free
    try {
      next.OpenQuor(DataDir().toStdString() + "quor", true);
      lock_free_at_start = true;
      next.CloseQuor();
    } catch (const quor::QuorError&) {
    }
    return true;
  };
  answer_yes_ = true;
  form->Action("mnuFileReindex")->trigger();
  QTRY_VERIFY(quit_called_);
  QVERIFY2(shown_.size() == 2, Summary().constData());
  QCOMPARE(shown_[0].kind, MessageKind::kQuestion);
  QCOMPARE(shown_[0].text,
           QString("The word index is used for word searches.  You only need to rebuild the index "
                   "if it is damaged or deleted.\r\n\r\nRebuild the word index now?\r\n\r\nWhen "
                   "you click Yes, Quorvane will exit and the indexing program will start."));
  QCOMPARE(shown_[1].text, QString("The word index has been rebuilt: 7 pages."));
  QCOMPARE(program, QString(QUOR_BIN_DIR "/quorview"));
  // The next window is quorview, started with "--page 4" and the same data file argument, so it
  // reopens on the page that was shown.
  QCOMPARE(arguments, QStringList({"--page", "4", data_file_}));
  QVERIFY(lock_free_at_start);
  // The new index finds the pages.
  quor::WordEngine engine(QUOR_BIN_DIR "/", DataDir().toStdString());
  std::string report;
  // Only page 4 has both words, so the rebuilt index returns only it.
  engine.WordSearch("PAGE AND FOUR", &report);
  QCOMPARE(engine.ResultList, std::vector<int32_t>{kFour});
}

void MainFormTest::StartPageOptionShowsThatPage() {
  // The start page asked for and the page expected. The deleted page and page 999 fall back to the
  // home page without any message.
  struct Row {
    int32_t page;
    int32_t shown;
  };
  for (const Row row : {Row{kChainTwo, kChainTwo}, Row{kDeleted, kHome}, Row{999, kHome}}) {
    quor::StartOptions options;
    options.program_dir = QUOR_BIN_DIR "/";
    options.data_file_arg = data_file_.toStdString();
    options.start_page = row.page;
    // Built without Start, because start_page is set only here.
    form_ = std::make_unique<MainForm>(options);
    form_->on_quit = [this] { quit_called_ = true; };
    form_->Load();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QCOMPARE(form_->db->Key(), row.shown);
    QVERIFY2(shown_.isEmpty(), Summary().constData());
    CloseForm();
  }
}

void MainFormTest::LeftoverCommandFileIsCarriedOutAtStart() {
  // A window (or quortool) that died after writing an index change, before its engine ran.
  QVERIFY(WriteFile(DataDir() + "in.txt", "$-\r\n$+\r\nLEFTOVER\r\n$U4\r\n\r\n"));
  QElapsedTimer clock;
  clock.start();
  MainForm* form = Start();
  QVERIFY(form);
  QVERIFY(!QFileInfo::exists(DataDir() + "in.txt"));
  quor::WordEngine engine(QUOR_BIN_DIR "/", DataDir().toStdString());
  std::string report;
  engine.WordSearch("LEFTOVER", &report);
  QCOMPARE(engine.ResultList, std::vector<int32_t>{kFour});
  // The start must not wait long over the leftover file.
  QVERIFY2(clock.elapsed() < 10000, "the start waited for the leftover");
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  CloseForm();

  // One the engine refuses (the index is damaged): the window offers a rebuild and does it.
  QVERIFY(WriteFile(DataDir() + "quor.ixB", QByteArray(4, '\0')));
  QVERIFY(WriteFile(DataDir() + "in.txt", "$-\r\n$+\r\nLEFTOVER\r\n$U4\r\n\r\n"));
  // Yes to the rebuild question. The second message reports the rebuild, and the search works
  // again.
  answer_yes_ = true;
  QVERIFY(Start());
  QVERIFY2(shown_.size() == 2, Summary().constData());
  QCOMPARE(shown_[0].kind, MessageKind::kQuestion);
  QVERIFY2(shown_[0].text.endsWith("the word index must be rebuilt.\r\n\r\nRebuild the word "
                                   "index now?"),
           qPrintable(shown_[0].text));
  QCOMPARE(shown_[1].text, QString("The word index has been rebuilt: 7 pages."));
  engine.WordSearch("PAGE AND FOUR", &report);
  QCOMPARE(engine.ResultList, std::vector<int32_t>{kFour});
}

void MainFormTest::StartFinishesACompactionCutBetweenItsRenames() {
  const std::string dir = DataDir().toStdString();
  const std::string data = ReadBytes(DataDir() + "quor.qdb").toStdString();
  const std::string index = ReadBytes(DataDir() + "quor.ix0").toStdString();
  std::string new_data, new_index, err;
  int32_t pages = 0;
  // Builds compacted data and index from the notebook's current bytes.
  QVERIFY(quor::BuildCompacted(data, index, &new_data, &new_index, &pages, &err));
  // Killed after the marker and the data file's rename, before the index's.
  QVERIFY(WriteFile(DataDir() + "quor.qdb", QByteArray::fromStdString(new_data)));
  QVERIFY(WriteFile(DataDir() + "quor.ix0.compact", QByteArray::fromStdString(new_index)));
  QVERIFY(WriteFile(DataDir() + "quor.qdb.set",
                    QByteArray::fromStdString(quor::FormatFileSetMarker(quor::kDataFileSet))));
  MainForm* form = Start();
  QVERIFY(form);
  QCOMPARE(Texts(MessageKind::kWarning), QStringList());
  QVERIFY(quor::FileSetLeftoverNames(dir).empty());
  QCOMPARE(ReadBytes(DataDir() + "quor.ix0").toStdString(), new_index);
  int32_t rn = kFour;
  form->rdrec(rn, true);
  QCOMPARE(form->db->Key(), kFour);
  QVERIFY(BodyText().contains("Four"));
}

void MainFormTest::DamagedNotebookNamesRepair() {
  QByteArray data = ReadBytes(DataDir() + "quor.qdb");
  // A changed first byte makes the data file unreadable. The warning names quortool repair with
  // the folder, and the window must quit.
  data[0] = 'X';
  QVERIFY(WriteFile(DataDir() + "quor.qdb", data));
  MainForm* form = Start(QString(), false);
  QVERIFY(form);
  QCOMPARE(Texts(MessageKind::kWarning),
           QStringList{"Error opening Quorvane database\r\n" + DataDir() +
                       "quor.qdb\r\nInvalid database format\r\n\r\nThe notebook's files may be "
                       "damaged. To keep every page that can still be read, close Quorvane and "
                       "run:\r\nquortool repair \"" +
                       DataDir() + "\""});
  QVERIFY(form->MustQuit);
}

// A page whose copy is damaged says so, names the tool that keeps what can be read, and the
// home page is shown instead.
void MainFormTest::DamagedPageNamesRepair() {
  QByteArray data = ReadBytes(DataDir() + "quor.qdb");
  // The last occurrence of record 4's marker; its <BODY> tag is broken so that reading page 4
  // fails.
  const qsizetype copy = data.lastIndexOf("RA000004");
  QVERIFY(copy > 0);
  data.replace(data.indexOf("<BODY>", copy), 6, "<BXDY>");
  QVERIFY(WriteFile(DataDir() + "quor.qdb", data));
  MainForm* form = Start();
  QVERIFY(form);
  int32_t rn = kFour;
  form->rdrec(rn, true);
  QCOMPARE(Texts(MessageKind::kWarning),
           QStringList{"Error reading page 4\r\nExpected <BODY> in record 4\r\n\r\nThe notebook's "
                       "files may be damaged. To keep every page that can still be read, close "
                       "Quorvane and run:\r\nquortool repair \"" +
                       DataDir() + "\""});
  // After the failure the home page is current.
  QVERIFY(form->db->HomePage());
}

void MainFormTest::LogOptionWritesWarnings() {
  // A truncated reminder file, which gives exactly one warning. With logging on, quor.log records
  // it as well.
  QVERIFY(WriteFile(DataDir() + "reminder.kzd", "230\r\n#20"));
  log_on_ = true;
  MainForm* form = Start(
      FakeProgramDir("printf '230\\r\\n#%s#\\r\\n' \"$(date +%Y-%m-%d)\" > \"$1reminder.kzd\"\n"));
  QVERIFY(form);
  QCOMPARE(Texts(MessageKind::kWarning).size(), 1);
  CloseForm();
  QFile log(DataDir() + "quor.log");
  QVERIFY(log.open(QIODevice::ReadOnly));
  // The log's lines end in CRLF, so each piece keeps a trailing "\r". The text ends with a
  // newline, so the last piece is empty, and "Closed at" is second from the end.
  const QList<QByteArray> lines = log.readAll().split('\n');
  QVERIFY(lines.size() >= 7);
  QCOMPARE(lines[0], QByteArray("Quorvane 3 Version 3.08\r"));
  QCOMPARE(lines[2], "Data location: " + DataDir().toUtf8() + "\r");
  QVERIFY2(lines[4].startsWith("1. Error reading reminders\r"), lines[4].constData());
  QVERIFY(lines[lines.size() - 2].startsWith("Closed at "));
}

// The default notebook deleted, or a configured folder emptied: the start offers a new notebook
// there instead of failing at every start; No ends the program with a message naming where the
// folder is configured.
void MainFormTest::MissingNotebookIsOfferedAgain_data() {
  QTest::addColumn<bool>("keep_folder");
  QTest::addColumn<bool>("yes");
  QTest::newRow("folder deleted, Yes") << false << true;
  QTest::newRow("folder deleted, No") << false << false;
  QTest::newRow("folder emptied, Yes") << true << true;
  QTest::newRow("folder emptied, No") << true << false;
}

void MainFormTest::MissingNotebookIsOfferedAgain() {
  QFETCH(bool, keep_folder);
  QFETCH(bool, yes);
  const QString program =
      FakeProgramDir("printf '230\\r\\n#%s#\\r\\n' \"$(date +%Y-%m-%d)\" > \"$1reminder.kzd\"\n");
  // quorwd is copied from the build folder next to the script.
  QFile::copy(QUOR_BIN_DIR "/quorwd", program + "quorwd");
  data_file_.clear();
  const QString dir = PerUserDataDir();
  // The first start creates the per-user notebook and records its folder in the setting.
  QVERIFY(Start(program));
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  QCOMPARE(StoredDataDir(), dir);
  CloseForm();

  // The notebook is deleted, and for keep_folder the folder is made again empty.
  QVERIFY(QDir(dir).removeRecursively());
  if (keep_folder) QVERIFY(QDir().mkpath(dir));
  answer_yes_ = yes;
  // A start that answers No ends, so the window is awaited only for Yes.
  MainForm* form = Start(program, yes);
  QVERIFY(form);
  // The question comes from CreateQuestion, with kEmpty for an emptied folder and kMissing for a
  // deleted one.
  QCOMPARE(Texts(MessageKind::kQuestion),
           QStringList{QString::fromStdString(quor::CreateQuestion(
               dir.toStdString(),
               keep_folder ? quor::NotebookState::kEmpty : quor::NotebookState::kMissing))});
  if (yes) {
    QVERIFY2(Texts(MessageKind::kWarning).isEmpty(), Summary().constData());
    QVERIFY(!form->MustQuit);
    QCOMPARE(form->txtTitle->text(),
             QString::fromUtf8(quor::kWelcomeTitle.data(), int(quor::kWelcomeTitle.size())));
    QVERIFY(QFileInfo::exists(dir + "quor.qdb"));
  } else {
    // No ends the program with a warning naming the folder and the settings file that holds
    // DataDir.
    QCOMPARE(Texts(MessageKind::kWarning),
             QStringList{"No notebook was opened: Quorvane ends.\r\nThe notebook folder " + dir +
                         "\r\nis named in the setting DataDir of " +
                         QSettings("Quorvane", "Quorvane").fileName() + "."});
    QVERIFY(form->MustQuit);
    QTRY_VERIFY(quit_called_);
    QVERIFY(!QFileInfo::exists(dir + "quor.qdb"));
  }
  // The setting keeps the folder either way.
  QCOMPARE(StoredDataDir(), dir);
}

// A first run whose data location cannot be written: the program ends with the reason, and the
// setting is not recorded, so that the next start, once the location is sound, is a first run.
void MainFormTest::FirstRunThatCannotMakeItsNotebookRecordsNothing() {
  const QString program =
      FakeProgramDir("printf '230\\r\\n#%s#\\r\\n' \"$(date +%Y-%m-%d)\" > \"$1reminder.kzd\"\n");
  data_file_.clear();
  const QString dir = PerUserDataDir();
  QDir(dir).removeRecursively();
  // A file where the folder should be: no folder can be made there, not even by root.
  QVERIFY(QDir().mkpath(QFileInfo(dir.chopped(1)).path()));
  QVERIFY(WriteFile(dir.chopped(1), "in the way"));
  MainForm* form = Start(program, false);
  QVERIFY(form);
  const QStringList warnings = Texts(MessageKind::kWarning);
  QCOMPARE(warnings.size(), 1);
  QVERIFY2(warnings.first().contains(dir), qPrintable(warnings.first()));
  QVERIFY(form->MustQuit);
  QTRY_VERIFY(quit_called_);
  // The failed first run leaves the setting empty.
  QCOMPARE(StoredDataDir(), QString());
  CloseForm();

  // Once the file is removed, the next start is a first run again and succeeds.
  QVERIFY(QFile::remove(dir.chopped(1)));
  shown_.clear();
  form = Start(program);
  QVERIFY(form);
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  QCOMPARE(QString::fromStdString(form->DataDir), dir);
  QCOMPARE(StoredDataDir(), dir);
}

// quorview NAME: a relative name is taken from the current directory; a notebook folder opens
// directly; a name that cannot be used ends the program with its name and the reason, and never
// opens the notebook of the setting instead.
void MainFormTest::CommandLineNamesAFileOrAFolder_data() {
  QTest::addColumn<QString>("arg");
  // Rows give the argument, the expected warning and whether the notebook opens. Relative names
  // resolve against the root, a folder opens with or without a trailing slash, and a file that is
  // not a data directory file is refused with "Bad magic number".
  QTest::addColumn<QString>("warning");  // %1: the test's root folder
  QTest::addColumn<bool>("opens");
  QTest::newRow("data directory file, relative") << "datadir.kzd"
                                                 << "" << true;
  QTest::newRow("notebook folder") << "data dir/"
                                   << "" << true;
  QTest::newRow("notebook folder without slash") << "./data dir"
                                                 << "" << true;
  QTest::newRow("missing file") << "nothere.kzd"
                                << "Error reading data path\r\n%1/nothere.kzd\r\nNo such file "
                                   "or directory"
                                << false;
  QTest::newRow("missing folder") << "gone/"
                                  << "Error reading data path\r\n%1/gone/\r\nNo such file or "
                                     "directory"
                                  << false;
  QTest::newRow("not a data directory file") << "data dir/notes.txt"
                                             << "Error reading data path\r\n%1/data "
                                                "dir/notes.txt\r\nBad magic number"
                                             << false;
  QTest::newRow("folder without notebook")
      << "empty"
      << "No notebook was opened: Quorvane ends.\r\nThe notebook folder %1/empty/\r\nis named "
         "in the command line."
      << false;
}

void MainFormTest::CommandLineNamesAFileOrAFolder() {
  QFETCH(QString, arg);
  QFETCH(QString, warning);
  QFETCH(bool, opens);
  // The canonical path, so the expected paths match the resolved names in the window's messages
  // and DataDir.
  const QString root = QFileInfo(root_->path()).canonicalFilePath();
  QVERIFY(QDir().mkpath(root + "/empty"));
  QVERIFY(WriteFile(DataDir() + "notes.txt", "Some notes"));
  // A notebook of the setting that must never be opened in place of the one named.
  const QString other = root + "/other/";
  quor::CreateNotebook(other.toStdString());
  SetStoredDataDir(other);
  // Relative arguments then resolve against the root.
  QVERIFY(QDir::setCurrent(root));
  data_file_ = arg;
  MainForm* form = Start(QString(), opens);
  QVERIFY(form);
  if (opens) {
    QVERIFY2(shown_.isEmpty(), Summary().constData());
    QCOMPARE(QString::fromStdString(form->DataDir), root + "/data dir/");
    QCOMPARE(form->db->Key(), kHome);
    QCOMPARE(form->txtTitle->text(), QString("Contents"));
  } else {
    QCOMPARE(Texts(MessageKind::kWarning), QStringList{warning.arg(root)});
    QVERIFY(form->MustQuit);
    QTRY_VERIFY(quit_called_);
    QVERIFY(!QFileInfo::exists(root + "/empty/quor.qdb"));
    // db stays null: no notebook at all was opened.
    QVERIFY(!form->db);  // nothing was opened, least of all the notebook of the setting
  }
}

// A notebook the user may read but not write: viewed read-only, its pages, lists, Back and the
// word search working, every command that would write disabled, and the window's own files kept
// in the user's own folder for it and a private temporary folder.
void MainFormTest::ReadOnlyNotebookIsViewedNotChanged() {
  // The index is rebuilt while the folder can still be written, so the word search works
  // afterwards.
  quor::RebuildWordIndex(DataDir().toStdString(), QUOR_BIN_DIR "/");
  // A scan falls due, and page 4 gets a reminder from yesterday.
  QFile::remove(DataDir() + "reminder.kzd");  // a scan is due: it cannot write here
  {
    quor::QuorDB db;
    db.OpenQuor(DataDir().toStdString() + "quor", true);
    db.SeekQuor(kFour);
    db.SetReminder(DayNumber(quor::LocalToday()) - 1);
    db.CloseQuor();
  }
  // blank.htm is removed, so its later absence shows the window wrote it elsewhere.
  QFile::remove(DataDir() + "blank.htm");
  // The file list before, compared after the window closes, to show nothing in the folder changed.
  const QStringList files_before = QDir(DataDir()).entryList(QDir::Files, QDir::Name);
  quor::testing::ReadOnlyDir read_only(DataDir().toStdString());
  if (!read_only.ok()) {
    // When the folder cannot be made read-only, the case fails only if ReadOnlyDir::Required()
    // says so, and is skipped otherwise.
    if (quor::testing::ReadOnlyDir::Required()) QFAIL(read_only.how().c_str());
    QSKIP(read_only.how().c_str());
  }

  MainForm* form = Start();
  QVERIFY(form);
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  QVERIFY(form->ReadOnly);
  QVERIFY(form->db->ReadOnly());
  QCOMPARE(form->StatusPanel[2]->text(), QString("Read-only"));
  QCOMPARE(form->db->Key(), kHome);
  QVERIFY(BodyText().contains("Contents"));
  QCOMPARE(form->EditState, quor::kEditReadOnly);
  // The window's own folder for this notebook: under the config location, in notebooks/ and a
  // folder name derived from DataDir.
  const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      "/Quorvane/notebooks/" +
                      QString::fromStdString(quor::NotebookConfigFolderName(form->DataDir)) + "/";
  QCOMPARE(QString::fromStdString(form->WorkDir), own);
  QVERIFY(form->ExchangeDir != form->DataDir && form->ExchangeDir != form->WorkDir);
  // ExchangeDir gives the group no read access and others no read or write access.
  QCOMPARE(QFileInfo(QString::fromStdString(form->ExchangeDir)).permissions() &
               (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup),
           QFileDevice::Permissions());
  QCOMPARE(QString::fromStdString(form->CommandFile),
           QString::fromStdString(form->ExchangeDir) + "in.txt");
  // The day's reminder scan ran, into the user's own folder.
  QVERIFY(form->ReminderDate == quor::LocalToday());
  // The scan's result was written to the own folder; the notebook folder is never written.
  QCOMPARE(form->ReminderList.Page(1), "4");
  QVERIFY(QFileInfo::exists(own + "reminder.kzd"));

  // Every command that would write is disabled, and stays so whatever the page.
  for (const char* name : {"mnuFileCompact", "mnuFileReindex"}) {
    QVERIFY2(!form->Action(name)->isEnabled(), name);
  }
  QVERIFY(!form->ToolbarButton("Edit")->isEnabled());
  QVERIFY(form->Action("mnuFileExit")->isEnabled());
  QVERIFY(form->Action("mnuViewMarked")->isEnabled());

  ClickLink("#l3");
  QTRY_COMPARE(form->db->Key(), kThree);
  QCOMPARE(form->EditState, quor::kEditReadOnly);
  form->Action("mnuGoNext")->trigger();
  QCOMPARE(form->db->Key(), kChainTwo);
  form->Action("mnuViewAttached")->trigger();
  QCOMPARE(form->txtTitle->text(), QString("Attached Pages"));
  QVERIFY(QFileInfo::exists(own + "attached.htm"));
  form->Action("mnuViewReminders")->trigger();
  QCOMPARE(form->txtTitle->text(), QString("Reminders"));
  QVERIFY(BodyText().contains("Page four"));
  form->Action("mnuViewRecent")->trigger();
  QCOMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
  form->Action("mnuGoBack")->trigger();
  QTRY_COMPARE(form->txtTitle->text(), QString("Reminders"));
  form->Action("mnuGoBack")->trigger();
  QTRY_COMPARE(form->txtTitle->text(), QString("Attached Pages"));
  form->Action("mnuGoBack")->trigger();
  QCOMPARE(form->db->Key(), kChainTwo);
  QVERIFY(!form->Action("mnuFileCompact")->isEnabled());
  QVERIFY(!form->ToolbarButton("Edit")->isEnabled());

  // The word search, through the window's folders.
  quor::WordEngine engine(form->ProgramDir, form->DataDir);
  engine.SetExchangeDir(form->ExchangeDir);
  QStringList engine_warnings;
  engine.SetWarning(
      [&](const std::string& text) { engine_warnings << QString::fromStdString(text); });
  const quor::SearchResult found = quor::SearchWords(engine, "chain");
  QVERIFY2(found.ok, qPrintable(engine_warnings.join(" | ")));
  // Each chain page is found exactly once.
  QVERIFY(std::count(found.references.begin(), found.references.end(), kChainTwo) == 1 &&
          std::count(found.references.begin(), found.references.end(), kChainThree) == 1);
  // And from the search box: the results page goes to the user's own folder.
  form->txtSearch->setText("chain");
  // Return in the search box runs the search. The results page is written to the own folder, not
  // the notebook folder.
  QTest::keyClick(form->txtSearch, Qt::Key_Return);
  QTRY_COMPARE(form->txtTitle->text(), QString("Search Results: CHAIN"));
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  QVERIFY(QFileInfo::exists(own + "list.htm"));
  QVERIFY(!QFileInfo::exists(DataDir() + "list.htm"));
  // Marks live in the settings, so they work on a read-only notebook too.
  QVERIFY(form->Action("mnuPageMark")->isEnabled());

  // A second window on the same notebook is refused, as for any notebook.
  {
    quor::StartOptions options;
    options.program_dir = QUOR_BIN_DIR "/";
    options.data_file_arg = data_file_.toStdString();
    // A second window on the read-only notebook is still refused with "Database currently in use".
    // Its on_quit does nothing.
    MainForm second(options);
    second.on_quit = [] {};
    second.Load();
    QVERIFY(second.MustQuit);
    QVERIFY2(Texts(MessageKind::kWarning).size() == 1 &&
                 Texts(MessageKind::kWarning).first().contains("Database currently in use"),
             Summary().constData());
  }
  // Cleared, so the messages from closing are checked on their own.
  shown_.clear();

  CloseForm();
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  QVERIFY(QFileInfo::exists(own + "quor.ini"));
  // Restores write access; the folder's file list must match the list saved before.
  read_only.Restore();
  QCOMPARE(QDir(DataDir()).entryList(QDir::Files, QDir::Name), files_before);

  QVERIFY(!QFileInfo::exists(DataDir() + "blank.htm"));
  QVERIFY(QFileInfo::exists(own + "blank.htm"));

  // The next start reads the user's own settings again: the pages viewed are recent ones.
  quor::testing::ReadOnlyDir again(DataDir().toStdString());
  QVERIFY2(again.ok(), again.how().c_str());
  form = Start();
  QVERIFY(form);
  QStringList recent;
  for (int i = 1; i <= form->RecentList.FindLast(); ++i) {
    recent << QString::fromStdString(form->RecentList.Page(i));
  }
  QVERIFY2(recent.contains("quor:5"), qPrintable(recent.join(" ")));
}

// No saved place and no desktop to maximize the window: its normal size is three quarters of the
// screen, centred, not the minimum size in the corner.
void MainFormTest::FirstWindowGetsThreeQuartersOfTheScreen() {
  // No settings file, so WinState is 2. After showNormal the size is three quarters of the screen
  // and the window is centred: on 1920x1080, 1440x810 at 240,135.
  quor::StartOptions options;
  options.program_dir = QUOR_BIN_DIR "/";
  options.data_file_arg = data_file_.toStdString();
  MainForm form(options);
  form.Load();
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  QCOMPARE(form.settings.WinState, int16_t(2));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.showNormal();
  const QRect screen = form.screen()->geometry();
  QTRY_COMPARE(form.size(), QSize(screen.width() * 3 / 4, screen.height() * 3 / 4));
  QCOMPARE(form.pos(), QPoint(screen.x() + screen.width() / 8, screen.y() + screen.height() / 8));
  form.close();
}

int main(int argc, char** argv) {
  // Settings, data locations and the engine's profile live in a home of this run only.
  QTemporaryDir home;
  // Set before the QApplication is made, so settings, data locations and the browser engine's
  // profile all land in this run's temporary home.
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  // Schemes are registered and the shared OpenGL context attribute is set before the QApplication
  // is made, since the attribute must be set before the application object exists.
  quor::Browser::RegisterSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  MainFormTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "mainform_qtest.moc"
