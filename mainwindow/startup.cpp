// Start-up and shutdown of the main window, and the first run's notebook.
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>

#include "mainwindow/browser.h"
#include "mainwindow/core/data_dir.h"
#include "mainwindow/core/normalize_dir.h"
#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "mainwindow/twips.h"
#include "search/core/run_engine.h"
#include "store/notebook_recovery.h"
#include "tools/notebook_create.h"

namespace quor {
namespace {

constexpr char kOrganisation[] = "Quorvane";
constexpr char kApplication[] = "Quorvane";
constexpr char kDataDirKey[] = "Settings/DataDir";
constexpr char kBlankTitle[] = "Loading...";
constexpr char kDataFileName[] = "quor.qdb";
constexpr char kIndexFileName[] = "quor.ix0";

std::string RegistryDataDir() {
  QSettings store(QString::fromUtf8(kOrganisation), QString::fromUtf8(kApplication));
  return store.value(QString::fromUtf8(kDataDirKey)).toString().toStdString();
}

// The data directory file the command line names, or "datadir.kzd", taken in ProgramDir.
bool DataDirFileExists(const std::string& command_line, const std::string& program_dir) {
  QString name = QString::fromStdString(command_line).trimmed();
  if (name.isEmpty()) name = QString::fromUtf8(kDataDirFileName);
  return QFileInfo(QDir(FromPath(program_dir)).filePath(name)).isFile();
}

// The data directory an installer would set up for this user: the XDG data home's "Quorvane/".
std::string PerUserDataDir() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return NormalizeDir(ToPath(base + QStringLiteral("/Quorvane/")));
}

// A data directory that exists but holds no notebook gets a new one, with its welcome home
// page, whose words go into the word index at once so that a search finds it; an empty data
// file has no home page to start on. When the words cannot be indexed (no engine beside the
// program), the notebook is made all the same and the next rebuild of the index takes them in.
void MakeNotebookIfMissing(const std::string& data_dir, const std::string& program_dir) {
  if (data_dir.empty()) return;
  const QDir dir(FromPath(data_dir));
  if (!dir.exists()) return;
  if (dir.exists(QString::fromUtf8(kDataFileName)) ||
      dir.exists(QString::fromUtf8(kIndexFileName))) {
    return;
  }
  try {
    CreateIndexedNotebook(data_dir, program_dir);
  } catch (const std::exception& e) {
    ShowWarning(QStringLiteral("Could not create a new notebook in %1\r\n%2")
                    .arg(FromPath(data_dir), QString::fromStdString(e.what())));
  }
}

}  // namespace

void MainForm::Load() {
  ClearTitle();
  PageSource = kPageDatabase;
  Downloading = false;
  MustQuit = false;
  txtHidden->move(txtTitle->x(), txtHidden->y());
  setWindowTitle(QString::fromUtf8(kProgramTitle));
  VersionText = quor::VersionText().toStdString();
  ProgramDir =
      NormalizeDir(options_.program_dir.empty() ? ToPath(QCoreApplication::applicationDirPath())
                                                : options_.program_dir);

  const bool configured =
      DataDirFileExists(options_.data_file_arg, ProgramDir) || !RegistryDataDir().empty();
  DataDir = GetDataDir(options_.data_file_arg, ProgramDir, RegistryDataDir,
                       [](const std::string& text) { ShowWarning(FromCp1252(text)); });
  if (!configured && options_.first_run) {
    // First run: set up the per-user data directory as an installer would, and remember it.
    DataDir = PerUserDataDir();
    QDir().mkpath(FromPath(DataDir));
    QSettings store(QString::fromUtf8(kOrganisation), QString::fromUtf8(kApplication));
    store.setValue(QString::fromUtf8(kDataDirKey), FromPath(DataDir));
    store.sync();
  }
  MakeNotebookIfMissing(DataDir, ProgramDir);

  DatabaseBase = DataDir + "quor";
  BlankPage = DataDir + "blank.htm";
  Log.InitLog(LogSetup{DataDir + "quor.log", kProgramTitle, VersionText, ProgramDir, DataDir});
  Log.SetLogOn(options_.log_on);
  SetLogSink([this](const QString& text) { Log.WriteLog(ToCp1252(text)); });

  BackList.Initialize(kBackListSize);
  AddToMRU = true;
  RecentList.Initialize(kRecentListSize);
  SearchList.Initialize(kSearchListSize);
  ReminderList.Initialize(kReminderListSize);
  HelpFile = ToPath(HelpDir());
  SetHelpContext(this, kHelpMainForm);
  IniPath = DataDir + kIniFileName;

  load_done_ = true;
  if (!StartUpSteps()) MustQuit = true;
}

bool MainForm::StartUpSteps() {
  try {
    db = std::make_unique<QuorDB>();
    db->OpenQuor(DatabaseBase, true);
    Marks.Clear();
    const std::string ini_warning = ReadIni(IniPath, settings);
    if (!ini_warning.empty()) ShowWarning(FromCp1252(ini_warning));

    ReminderDate = ReadRemindersFile();
    if (ReminderDate < LocalToday()) StartReminders();
    // The scanner did not deliver: the program ends at the window's first activation, and
    // every navigation is refused from now on, so the remaining steps have nothing to do.
    if (MustQuit) return false;

    if (!QFileInfo::exists(FromPath(BlankPage))) MakeBlank(BlankPage, kBlankTitle);
    LoadBlankPage();
    EditState = kEditNone;
    int32_t rn = 0;
    rdrec(rn, true);
    BlankURL = Web1->LocationURL();
    EnableBack(false);
    CommandFile = DataDir + "in.txt";
    AnswerFile = DataDir + "out.txt";
    KillFile(CommandFile);
    PlaceWindow();
    FindText.clear();
    Web1->move(0, Web1->y());
    return true;
  } catch (const std::exception& e) {
    MustQuit = true;
    // A damaged notebook is refused with the way to repair it.
    ShowWarning(FromCp1252(e.what() + RepairAdvice(e.what(), DataDir)));
    return false;
  }
}

void MainForm::PlaceWindow() {
  // Sizes below the minimum are raised to 5000 twips by the window's minimum size.
  resize(TwipsToPixelsX(this, settings.WinWidth), TwipsToPixelsY(this, settings.WinHeight));
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const int screen_width = PixelsToTwipsX(this, area.width());
  const int screen_height = PixelsToTwipsY(this, area.height());
  const int width = std::max(settings.WinWidth, PixelsToTwipsX(this, minimumWidth()));
  const int height = std::max(settings.WinHeight, PixelsToTwipsY(this, minimumHeight()));
  if (settings.WinTop < 0) settings.WinTop = 0;
  if (settings.WinTop + height > screen_height) settings.WinTop = screen_height - height;
  if (settings.WinLeft < 0) settings.WinLeft = 0;
  if (settings.WinLeft + width > screen_width) settings.WinLeft = screen_width - width;
  move(area.x() + TwipsToPixelsX(this, settings.WinLeft),
       area.y() + TwipsToPixelsY(this, settings.WinTop));
  if (settings.WinState != 0) settings.WinState = 2;
  setWindowState(settings.WinState == 0 ? Qt::WindowNoState : Qt::WindowMaximized);
}

void MainForm::Shutdown() {
  if (shutdown_done_) return;
  shutdown_done_ = true;
  SaveRec();
  CloseHelp(this);
  if (isMinimized()) {
    settings.WinState = 1;
  } else if (isMaximized() || isFullScreen()) {
    settings.WinState = 2;
  } else {
    settings.WinState = 0;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    settings.WinWidth = PixelsToTwipsX(this, width());
    settings.WinHeight = PixelsToTwipsY(this, height());
    settings.WinLeft = PixelsToTwipsX(this, x() - origin.x());
    settings.WinTop = PixelsToTwipsY(this, y() - origin.y());
  }
  const std::string ini_error = WriteIni(IniPath, settings);
  if (!ini_error.empty()) ShowWarning(FromCp1252(ini_error));
  WriteRemindersFile();
  if (db) db->CloseQuor();
  if (Log.LogOn()) Log.CloseLog();
  SetLogSink({});
}

void MainForm::closeEvent(QCloseEvent* event) {
  if (!quitting_ && !MustQuit && load_done_) Shutdown();
  event->accept();
}

void MainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A window that could not start ends as soon as it is shown, whether or not the desktop
  // activates it.
  if (MustQuit) QTimer::singleShot(0, this, &MainForm::QuitNow);
}

void MainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && MustQuit) QuitNow();
}

void MainForm::QuitNow() {
  if (quitting_) return;
  quitting_ = true;
  hide();
  if (on_quit) {
    on_quit();
  } else {
    QCoreApplication::exit(1);
  }
}

}  // namespace quor
