// Notebooks in the window: File > Open Notebook switches the window to another notebook, and a
// second quorview on a notebook open in a window hands over to that window. Offscreen, with the
// real browser engine and the built quorview.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <cstring>

#include "mainwindow/browser.h"
#include "mainwindow/core/data_dir.h"
#include "mainwindow/single_instance.h"
#include "mainwindow/window_qtest_util.h"

using quor::MainForm;
using quor::MessageKind;
using quor::QuorDB;

namespace {

constexpr int32_t kHome = 2;        // "Contents"
constexpr int32_t kOther = 3;       // "Other page"
constexpr int32_t kSecondHome = 2;  // the second notebook's "Second home"
constexpr int kProcessTimeoutMs = 60000;

QString StoredDataDir() {
  return QSettings("Quorvane", "Quorvane").value("Settings/DataDir").toString();
}

bool Holds(const quor::MRUlist& list, const std::string& page) {
  for (int32_t k = 1; k <= list.FindLast(); ++k) {
    if (list.Page(k) == page) return true;
  }
  return false;
}

// Whether the notebook's lock is free: a store can open it, and lets go again.
bool LockIsFree(const QString& data_dir) {
  QuorDB db;
  try {
    db.OpenQuor(data_dir.toStdString() + "quor", true);
  } catch (const std::exception&) {
    return false;
  }
  db.CloseQuor();
  return true;
}

// A socket file under `name` that nobody listens on, as a killed window leaves it.
bool LeaveStaleSocket(const QString& name) {
  const QByteArray path = (QDir::tempPath() + "/" + name).toLocal8Bit();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (static_cast<size_t>(path.size()) >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  ::unlink(path.constData());
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound && QFileInfo::exists(QString::fromLocal8Bit(path));
}

}  // namespace

class OpenNotebookTest : public QObject, public quor::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void OpenNotebookSwitchesToTheOther();
  void FailedSwitchKeepsTheOldNotebook_data();
  void FailedSwitchKeepsTheOldNotebook();
  void FolderWithoutNotebookIsOfferedOne();
  void SecondStartShowsItsPageInTheWindow();
  void WindowThatDoesNotAnswerLeavesTheRefusal_data();
  void WindowThatDoesNotAnswerLeavesTheRefusal();
  void StaleSocketDoesNotBlockAStart();
  void NotebookCommandsWaitForARunningSearch_data();
  void NotebookCommandsWaitForARunningSearch();

 private:
  // The window on the first notebook, answering later starts, with the programs (quorwd,
  // remind) in `program_dir`.
  MainForm* StartWindow(const QString& program_dir = QUOR_BIN_DIR "/");
  QString SecondDir() const { return root_.filePath("second notebook") + "/"; }

  QTemporaryDir root_;
};

void OpenNotebookTest::init() {
  SetUp([](QuorDB& db) {
    QCOMPARE(quor::testing::StorePage(db, "Other page", "<P>Other</P>"), kOther);
  });
  QDir(SecondDir()).removeRecursively();
  quor::CreateNotebook(SecondDir().toStdString());
  QuorDB db;
  db.OpenQuor(SecondDir().toStdString() + "quor", true);
  QCOMPARE(quor::testing::StorePage(db, "Second home", "<P>The second notebook</P>"), kSecondHome);
  db.SetHomePage();
  db.CloseQuor();
  quor::WriteReminders(SecondDir().toStdString(), quor::LocalToday(), {});
  QSettings("Quorvane", "Quorvane").remove("Settings/DataDir");
}

void OpenNotebookTest::cleanup() {
  TearDown();
  QSettings("Quorvane", "Quorvane").remove("Settings/DataDir");
}

MainForm* OpenNotebookTest::StartWindow(const QString& program_dir) {
  quor::StartOptions options;
  options.program_dir = program_dir.toStdString();
  options.data_file_arg = DataDir().toStdString();
  options.single_window = true;
  form = std::make_unique<MainForm>(options);
  form->on_quit = [] {};
  form->Load();
  form->resize(900, 600);
  form->show();
  if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
  return form.get();
}

void OpenNotebookTest::OpenNotebookSwitchesToTheOther() {
  MainForm* window = StartWindow();
  QVERIFY(window);
  QCOMPARE(window->ListeningName(), quor::WindowServerNameFor(DataDir().toStdString()));
  window->FollowLink("quor:3", true);
  QTRY_COMPARE(window->txtTitle->text(), QString("Other page"));
  QVERIFY(window->Action("mnuGoBack")->isEnabled());
  QVERIFY(!LockIsFree(DataDir()));

  window->choose_notebook_folder = [this] { return SecondDir(); };
  window->Action("mnuFileOpenNotebook")->trigger();
  QTRY_COMPARE(window->txtTitle->text(), QString("Second home"));
  QVERIFY2(shown.isEmpty(), Summary().constData());
  QCOMPARE(window->db->Key(), kSecondHome);
  QCOMPARE(QString::fromStdString(window->DataDir), SecondDir());
  QCOMPARE(StoredDataDir(), SecondDir());
  // The first notebook is let go, with its settings and the page last seen in them.
  QVERIFY(LockIsFree(DataDir()));
  QVERIFY(!LockIsFree(SecondDir()));
  quor::Settings first;
  QCOMPARE(quor::ReadIni(DataDir().toStdString() + "quor.ini", first), std::string());
  QVERIFY(Holds(first.RecentList, "quor:3"));
  // The second notebook's own history, and later starts now reach the window under its name.
  QVERIFY(!window->Action("mnuGoBack")->isEnabled());
  QVERIFY(window->RecentList.FindLast() <= 1);
  QCOMPARE(window->ListeningName(), quor::WindowServerNameFor(SecondDir().toStdString()));
  QVERIFY(window->Action("mnuFileCompact")->isEnabled());

  // Back to the first: its settings come back with it.
  window->choose_notebook_folder = [this] { return DataDir(); };
  window->Action("mnuFileOpenNotebook")->trigger();
  QTRY_COMPARE(window->txtTitle->text(), QString("Contents"));
  QVERIFY(Holds(window->RecentList, "quor:3"));
  QVERIFY(LockIsFree(SecondDir()));
  QCOMPARE(StoredDataDir(), DataDir());
}

void OpenNotebookTest::FailedSwitchKeepsTheOldNotebook_data() {
  QTest::addColumn<QString>("damage");
  QTest::addColumn<QString>("message");
  QTest::newRow("in use") << "lock"
                          << "Database currently in use";
  QTest::newRow("unreadable") << "data"
                              << "Error opening Quorvane database";
  QTest::newRow("missing") << "gone"
                           << "No such folder";
}

void OpenNotebookTest::FailedSwitchKeepsTheOldNotebook() {
  QFETCH(QString, damage);
  QFETCH(QString, message);
  QuorDB holder;
  if (damage == "lock") holder.OpenQuor(SecondDir().toStdString() + "quor", true);
  if (damage == "data") {
    QVERIFY(quor::testing::WriteBytes(SecondDir() + "quor.qdb", "not a notebook\r\n"));
  }
  if (damage == "gone") QVERIFY(QDir(SecondDir()).removeRecursively());

  MainForm* window = StartWindow();
  QVERIFY(window);
  window->FollowLink("quor:3", true);
  QTRY_COMPARE(window->txtTitle->text(), QString("Other page"));
  window->choose_notebook_folder = [this] { return SecondDir(); };
  window->Action("mnuFileOpenNotebook")->trigger();
  QCOMPARE(Texts(MessageKind::kWarning).size(), 1);
  QVERIFY2(Texts(MessageKind::kWarning).first().contains(message), Summary().constData());

  // The first notebook stays open and working.
  QVERIFY(!window->MustQuit);
  QCOMPARE(QString::fromStdString(window->DataDir), DataDir());
  QCOMPARE(window->db->Key(), kOther);
  QCOMPARE(window->txtTitle->text(), QString("Other page"));
  QVERIFY(!LockIsFree(DataDir()));
  QVERIFY(StoredDataDir().isEmpty());
  QCOMPARE(window->ListeningName(), quor::WindowServerNameFor(DataDir().toStdString()));
  window->Action("mnuGoBack")->trigger();
  QTRY_COMPARE(window->txtTitle->text(), QString("Contents"));
  QCOMPARE(window->db->Key(), kHome);
}

void OpenNotebookTest::FolderWithoutNotebookIsOfferedOne() {
  const QString empty = root_.filePath("empty") + "/";
  QVERIFY(QDir().mkpath(empty));
  MainForm* window = StartWindow();
  QVERIFY(window);
  window->choose_notebook_folder = [&] { return empty; };

  // No: nothing is made, the window stays where it was.
  window->Action("mnuFileOpenNotebook")->trigger();
  QCOMPARE(Texts(MessageKind::kQuestion), QStringList{QString::fromStdString(quor::CreateQuestion(
                                              empty.toStdString(), quor::NotebookState::kEmpty))});
  QVERIFY(!QFileInfo::exists(empty + "quor.qdb"));
  QCOMPARE(window->db->Key(), kHome);
  QCOMPARE(QString::fromStdString(window->DataDir), DataDir());
  QVERIFY(!LockIsFree(DataDir()));

  // Yes: a new notebook with its welcome page.
  answer_yes = true;
  window->Action("mnuFileOpenNotebook")->trigger();
  QTRY_VERIFY(QString::fromStdString(window->DataDir) == empty);
  QTRY_VERIFY(!window->txtTitle->text().isEmpty() && window->txtTitle->text() != "Contents");
  QVERIFY(QFileInfo::exists(empty + "quor.qdb"));
  QCOMPARE(StoredDataDir(), empty);
  QVERIFY(LockIsFree(DataDir()));
}

void OpenNotebookTest::SecondStartShowsItsPageInTheWindow() {
  MainForm* window = StartWindow();
  QVERIFY(window);
  QCOMPARE(window->db->Key(), kHome);
  QProcess second;
  second.setProgram(QUOR_BIN_DIR "/quorview");
  second.setArguments({"--page", QString::number(kOther), DataDir()});
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start();
  QVERIFY(second.waitForStarted());
  // The window answers from this event loop while the second quorview waits.
  QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, kProcessTimeoutMs);
  QCOMPARE(second.exitStatus(), QProcess::NormalExit);
  QCOMPARE(second.exitCode(), 0);
  QTRY_COMPARE(window->db->Key(), kOther);
  QTRY_COMPARE(window->txtTitle->text(), QString("Other page"));
  QVERIFY2(shown.isEmpty(), Summary().constData());
  // The page came the way a link comes: Back returns to the one shown before.
  window->Action("mnuGoBack")->trigger();
  QTRY_COMPARE(window->db->Key(), kHome);
}

void OpenNotebookTest::WindowThatDoesNotAnswerLeavesTheRefusal_data() {
  QTest::addColumn<bool>("listener");
  QTest::newRow("accepts, never answers") << true;
  QTest::newRow("nobody listens") << false;
}

void OpenNotebookTest::WindowThatDoesNotAnswerLeavesTheRefusal() {
  QFETCH(bool, listener);
  // Another program holds the notebook; a window of it, if any, never answers.
  QuorDB holder;
  holder.OpenQuor(DataDir().toStdString() + "quor", true);
  QLocalServer silent;
  const QString name = quor::WindowServerNameFor(DataDir().toStdString());
  QLocalServer::removeServer(name);
  if (listener) QVERIFY(silent.listen(name));

  quor::StartOptions options;
  options.program_dir = QUOR_BIN_DIR "/";
  options.data_file_arg = DataDir().toStdString();
  options.single_window = true;
  options.start_page = kOther;
  MainForm second(options);
  bool quit = false;
  second.on_quit = [&] { quit = true; };
  QElapsedTimer clock;
  clock.start();
  second.Load();
  QVERIFY(clock.elapsed() >= quor::kWindowAnswerTimeoutMs - 100);
  QVERIFY(second.MustQuit);
  QVERIFY(!second.HandedOver());
  const QStringList warnings = Texts(MessageKind::kWarning);
  QCOMPARE(warnings.size(), 1);
  QVERIFY2(warnings.first().startsWith("Error opening Quorvane database\r\n") &&
               warnings.first().contains("Database currently in use"),
           qPrintable(warnings.first()));
  second.show();
  QTRY_VERIFY(quit);
}

void OpenNotebookTest::StaleSocketDoesNotBlockAStart() {
  const QString name = quor::WindowServerNameFor(DataDir().toStdString());
  QVERIFY(LeaveStaleSocket(name));
  MainForm* window = StartWindow();
  QVERIFY(window);
  QVERIFY2(shown.isEmpty(), Summary().constData());
  QCOMPARE(window->ListeningName(), name);
  QLocalSocket probe;
  probe.connectToServer(name);
  QVERIFY(probe.waitForConnected(1000));
}

// A command that lets go of the notebook, given while a search waits for the engine (the window
// keeps taking commands meanwhile), runs once the search has shown its results: switching
// notebooks under the waiting search crashed the window.
void OpenNotebookTest::NotebookCommandsWaitForARunningSearch_data() {
  QTest::addColumn<QString>("command");
  QTest::newRow("open notebook") << "open notebook";
  QTest::newRow("close") << "close";
}

void OpenNotebookTest::NotebookCommandsWaitForARunningSearch() {
  QFETCH(QString, command);
  // An engine that takes a second before it starts, beside the build's reminder scanner.
  const QString slow = root_.filePath("slow engine") + "/";
  QDir(slow).removeRecursively();
  QVERIFY(QDir().mkpath(slow));
  QVERIFY(quor::testing::WriteBytes(
      slow + "quorwd", "#!/bin/sh\nsleep 1\nexec '" QUOR_BIN_DIR "/quorwd' \"$@\"\n"));
  QVERIFY(QFile(slow + "quorwd").setPermissions(QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ExeOwner));
  QVERIFY(QFile::link(QUOR_BIN_DIR "/remind", slow + "remind"));
  MainForm* window = StartWindow(slow);
  QVERIFY(window);
  window->choose_notebook_folder = [this] { return SecondDir(); };

  // Each page shown, and whether the first notebook was still open then.
  QStringList shown_pages;
  connect(window, &MainForm::PageShown, this, [&] {
    shown_pages << window->txtTitle->text() + (LockIsFree(DataDir()) ? " (closed)" : "");
  });
  QTimer::singleShot(200, window, [window, command] {
    if (command == "close") {
      window->close();
    } else {
      window->Action("mnuFileOpenNotebook")->trigger();
    }
  });
  window->txtSearch->setText("other");
  QTest::keyClick(window->txtSearch, Qt::Key_Return);  // returns once the search has ended
  QCOMPARE(shown_pages.value(0), QString("Search Results: OTHER"));

  if (command == "close") {
    QTRY_VERIFY(LockIsFree(DataDir()));
    QVERIFY(!window->isVisible());
  } else {
    QTRY_COMPARE(window->txtTitle->text(), QString("Second home"));
    QCOMPARE(QString::fromStdString(window->DataDir), SecondDir());
    QVERIFY(LockIsFree(DataDir()));
  }
  QVERIFY2(shown.isEmpty(), Summary().constData());
}

int main(int argc, char** argv) {
  // Settings, data locations and the engine's profile live in a home of this run only; the
  // quorview started by a test gets the same home.
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  quor::Browser::RegisterSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  OpenNotebookTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "open_notebook_qtest.moc"
