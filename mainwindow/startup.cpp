// Start-up and shutdown of the main window, and the first run's notebook.
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <cmath>

#include "editor/editor.h"
#include "mainwindow/browser.h"
#include "mainwindow/core/data_dir.h"
#include "mainwindow/core/normalize_dir.h"
#include "mainwindow/core/notebook_access.h"
#include "mainwindow/core/window_message.h"
#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "mainwindow/reminder_notice.h"
#include "mainwindow/single_instance.h"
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

std::string RegistryDataDir() {
  QSettings store(QString::fromUtf8(kOrganisation), QString::fromUtf8(kApplication));
  return store.value(QString::fromUtf8(kDataDirKey)).toString().toStdString();
}

// The data directory an installer would set up for this user: the XDG data home's "Quorvane/".
std::string PerUserDataDir() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return NormalizeDir(ToPath(base + QStringLiteral("/Quorvane/")));
}

// Which file or setting names the data directory, for the message of a refused new notebook.
QString WhereNamed(const DataDirFound& found) {
  switch (found.source) {
    case DataDirSource::kSetting:
      return QStringLiteral("the setting DataDir of ") +
             QSettings(QString::fromUtf8(kOrganisation), QString::fromUtf8(kApplication))
                 .fileName();
    case DataDirSource::kCommandLineFolder:
      return QStringLiteral("the command line");
    default:
      return FromPath(found.named);
  }
}

}  // namespace

void RecordDataDir(const std::string& data_dir) {
  QSettings store(QString::fromUtf8(kOrganisation), QString::fromUtf8(kApplication));
  store.setValue(QString::fromUtf8(kDataDirKey), FromPath(data_dir));
  store.sync();
}

// A new notebook, with its welcome home page, whose words go into the word index at once so
// that a search finds it. When the words cannot be indexed (no engine beside the program), the
// notebook is made all the same and the next rebuild of the index takes them in.
bool MakeNotebook(const std::string& data_dir, const std::string& program_dir) {
  try {
    CreateIndexedNotebook(data_dir, program_dir);
    return true;
  } catch (const std::exception& e) {
    ShowWarning(QStringLiteral("Could not create a new notebook in %1\r\n%2")
                    .arg(FromPath(data_dir), QString::fromStdString(e.what())));
    return false;
  }
}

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

  const bool have_notebook = ChooseNotebook();
  SetUpNotebookFiles(have_notebook);
  HelpFile = ToPath(HelpDir());
  SetHelpContext(this, kHelpMainForm);

  load_done_ = true;
  if (!have_notebook || !StartUpSteps()) {
    MustQuit = true;
    return;
  }
  // Only a notebook that opened is remembered: a data directory that could not be made or
  // opened is looked for again at the next start.
  if (record_data_dir_) RecordDataDir(DataDir);
  ListenForOtherStarts();
}

void MainForm::SetUpNotebookFiles(bool have_notebook) {
  WorkDir = DataDir;
  ExchangeDir = DataDir;
  ReadOnly = false;
  exchange_dir_.reset();
  if (have_notebook) ChooseFolders();

  DatabaseBase = DataDir + "quor";
  BlankPage = DataDir + "blank.htm";
  // A notebook that cannot be written keeps a blank page of its own only when it has none.
  if (ReadOnly && !QFileInfo::exists(FromPath(BlankPage))) BlankPage = WorkDir + "blank.htm";
  Log.InitLog(LogSetup{WorkDir + "quor.log", kProgramTitle, VersionText, ProgramDir, DataDir});
  Log.SetLogOn(options_.log_on);
  SetLogSink([this](const QString& text) { Log.WriteLog(ToCp1252(text)); });

  BackList.Initialize(kBackListSize);
  AddToMRU = true;
  RecentList.Initialize(kRecentListSize);
  SearchList.Initialize(kSearchListSize);
  ReminderList.Initialize(kReminderListSize);
  IniPath = WorkDir + kIniFileName;
}

bool MainForm::ChooseNotebook() {
  DataDirFound found =
      FindDataDir(options_.data_file_arg, NormalizeDir(ToPath(QDir::currentPath())), ProgramDir,
                  RegistryDataDir, [](const std::string& text) { ShowWarning(FromCp1252(text)); });
  if (found.source == DataDirSource::kNone && found.error.empty()) {
    // Nothing configured: the first run sets up the per-user data directory as an installer
    // would. Without first_run the bare file names of the current directory are opened.
    if (!options_.first_run) return true;
    found.data_dir = PerUserDataDir();
  }
  DataDir = found.data_dir;
  const NotebookState state = GetNotebookState(DataDir);
  const StartChoice choice = ChooseStart(found.source, state, !found.error.empty());
  switch (choice.action) {
    case StartAction::kFail:
      ShowWarning(QString::fromStdString(found.error.empty() ? "Error reading data path\r\n" +
                                                                   DataDir + "\r\nNo such folder"
                                                             : found.error));
      return false;
    case StartAction::kAskCreate:
      if (!AskYesNo(QString::fromStdString(CreateQuestion(DataDir, state)))) {
        ShowWarning(QString::fromStdString(NotCreatedMessage(DataDir, ToPath(WhereNamed(found)))));
        return false;
      }
      if (!MakeNotebook(DataDir, ProgramDir)) return false;
      break;
    case StartAction::kCreate:
      if (!MakeNotebook(DataDir, ProgramDir)) return false;
      break;
    case StartAction::kOpen:
      break;
  }
  record_data_dir_ = choice.record_setting;
  return true;
}

void MainForm::ChooseFolders() {
  ReadOnly = OpenReadOnly(GetNotebookAccess(DataDir));
  if (!ReadOnly) return;
  // The user's own folder for this notebook keeps its settings, reminder files, list pages and
  // log from one run to the next; the engine's command and answer files go to a private
  // temporary folder that ends with the window.
  exchange_dir_ =
      std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvane-XXXXXX"));
  const std::string temporary =
      exchange_dir_->isValid() ? NormalizeDir(ToPath(exchange_dir_->path())) : std::string();
  const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/Quorvane/notebooks/") +
                      QString::fromStdString(NotebookConfigFolderName(DataDir)) +
                      QStringLiteral("/");
  WorkDir = QDir().mkpath(own) ? ToPath(own) : temporary;
  ExchangeDir = temporary.empty() ? WorkDir : temporary;
}

bool MainForm::StartUpSteps(std::unique_ptr<QuorDB> opened) {
  const bool switching = opened != nullptr;
  try {
    if (switching) {
      db = std::move(opened);
    } else {
      db = std::make_unique<QuorDB>();
      db->OpenQuor(DatabaseBase, true,
                   ReadOnly ? QuorDB::OpenMode::kReadOnly : QuorDB::OpenMode::kReadWrite);
    }
    if (ReadOnly) ApplyReadOnly();
    CommandFile = ExchangeDir + "in.txt";
    AnswerFile = ExchangeDir + "out.txt";
    if (!ReadOnly) RecoverWordIndexAtStart();
    if (!ReadOnly) MakeDailyBackup();
    Marks.Clear();
    const std::string ini_warning =
        ReadIni(ReadOnly ? SettingsFileToRead(IniPath, DataDir + kIniFileName) : IniPath, settings);
    if (!ini_warning.empty()) ShowWarning(FromCp1252(ini_warning));

    ReminderDate = ReadRemindersFile();
    const bool scan_today = ReminderDate < LocalToday();
    if (scan_today) StartReminders();
    // The scanner did not deliver: the program ends at the window's first activation, and
    // every navigation is refused from now on, so the remaining steps have nothing to do.
    if (MustQuit) return false;

    if (!QFileInfo::exists(FromPath(BlankPage))) MakeBlank(BlankPage, kBlankTitle);
    StartBlankPage();
    if (options_.show_at_start && !switching) {
      // The window takes its place and is drawn while the engine loads the blank page; it
      // takes no input until its first page is shown.
      SetControlsEnabled(false);
      PlaceWindow();
      show();
    }
    FinishBlankPage();
    SetControlsEnabled(true);
    EditState = kEditNone;
    int32_t rn = !switching && db->Exists(options_.start_page) ? options_.start_page : 0;
    rdrec(rn, true);
    BlankURL = Web1->LocationURL();
    EnableBack(false);
    if (!switching) PlaceWindow();
    FindText.clear();
    Web1->move(0, Web1->y());
    reminder_notice_->StartUpDone(ReminderList.FindLast(), scan_today);
    return true;
  } catch (const std::exception& e) {
    MustQuit = true;
    // The notebook is open in another window of this user: that one comes to the front.
    if (options_.single_window && NotebookInUse(e.what()) &&
        AskRunningWindow(DataDir, options_.start_page)) {
      handed_over_ = true;
      return false;
    }
    // A damaged notebook is refused with the way to repair it.
    ShowWarning(FromCp1252(e.what() + RepairAdvice(e.what(), DataDir)));
    return false;
  }
}

void MainForm::SetControlsEnabled(bool on) {
  // Dialogs (a password, a warning) are windows of their own and stay usable.
  menuBar()->setEnabled(on);
  for (QToolBar* bar : findChildren<QToolBar*>()) bar->setEnabled(on);
  centralWidget()->setEnabled(on);
}

void MainForm::PlaceWindow() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const int min_size =
      std::max(PixelsToTwipsX(this, minimumWidth()), PixelsToTwipsY(this, minimumHeight()));
  const WindowPlace place = WindowPlaceFor(settings, PixelsToTwipsX(this, area.width()),
                                           PixelsToTwipsY(this, area.height()), min_size);
  resize(TwipsToPixelsX(this, place.width), TwipsToPixelsY(this, place.height));
  move(area.x() + TwipsToPixelsX(this, place.left), area.y() + TwipsToPixelsY(this, place.top));
  setWindowState(place.state == 0 ? Qt::WindowNoState : Qt::WindowMaximized);
}

void MainForm::Shutdown() {
  if (shutdown_done_) return;
  shutdown_done_ = true;
  SaveRec();
  CloseHelp(this);
  RememberWindowPlace();
  CloseNotebook();
}

void MainForm::RememberWindowPlace() {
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
}

void MainForm::CloseNotebook() {
  if (window_server_) window_server_->Stop();
  const std::string ini_error = WriteIni(IniPath, settings);
  if (!ini_error.empty()) ShowWarning(FromCp1252(ini_error));
  WriteRemindersFile();
  if (db) db->CloseQuor();
  if (Log.LogOn()) Log.CloseLog();
  SetLogSink({});
}

void MainForm::closeEvent(QCloseEvent* event) {
  if (!quitting_ && !MustQuit && load_done_ && !shutdown_done_) {
    if (DeferUntilWaitsEnd([this] { close(); })) {
      event->ignore();
      return;
    }
    // Edits that cannot be written are never dropped without the user's word.
    if (!SaveRec()) {
      if (!AskYesNo(QStringLiteral("The changes to this page could not be stored.\r\n\r\n"
                                   "Close Quorvane and lose them?"))) {
        event->ignore();
        return;
      }
      editor_->ForgetEdits();
    }
    Shutdown();
  }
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
    QCoreApplication::exit(handed_over_ ? 0 : 1);
  }
}

}  // namespace quor
