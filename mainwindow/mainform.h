// MainForm: the one main window of quorview. It owns the notebook's page store, the history
// lists, the marks and the settings for the whole run, shows every page in its browser view, and
// decides what each navigation of that view becomes (a database page, a list page, or a document
// handed to another program).
//
// Life of a window: construct, Load() (the start-up steps), show(), events, close() (the shutdown
// steps run in closeEvent). When start-up fails, MustQuit is set, every navigation is cancelled,
// and the window ends the program at its first activation without running the shutdown steps.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "editor/core/edit_state.h"
#include "editor/editor_host.h"
#include "editor/save_print_host.h"
#include "mainwindow/import_files.h"
#include "mainwindow/core/markslist.h"
#include "mainwindow/core/mrulist.h"
#include "mainwindow/core/quor_log.h"
#include "mainwindow/core/reminder_files.h"
#include "mainwindow/core/settings.h"
#include "pagecommands/page_commands_host.h"
#include "pagecommands/page_history_host.h"
#include "search/search_host.h"
#include "store/quordb.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTemporaryDir;
class QTimer;
class QToolBar;

namespace quor {

class Browser;
class Editor;
class PageCommands;
class ReminderNotice;
class PageHistoryCommand;
class SavePrint;
class SearchWindow;
struct TitleRecord;
class WordEngine;
class WindowServer;

// The page number of a "quor:" link (the text after "quor:", a whole number with optional blanks
// and sign); nothing when it is not one.
std::optional<int32_t> QuorLinkNumber(const QString& link);

// How quorview was started.
struct StartOptions {
  std::string program_dir;    // empty: the directory of the running program
  std::string data_file_arg;  // the command line's notebook folder or data directory file name
  bool log_on = false;        // switch the log "quor.log" on for this run
  bool first_run = true;      // with no data directory configured, set up the per-user one
  int32_t start_page = 0;     // show this page first instead of the home page (quorview --page N)
  bool show_at_start = false; // show the window, in its place, as soon as the notebook is open
  // One window per notebook: the window answers later starts on its notebook, and a start on
  // a notebook open in another window hands over to it (quorview sets it; tests choose).
  bool single_window = false;
  std::function<std::time_t()> clock;  // the time backups are named after; empty: the system's
};

// Makes a new notebook with its welcome home page in data_dir; false after a message when
// none could be made.
bool MakeNotebook(const std::string& data_dir, const std::string& program_dir);

// Records data_dir as the setting "DataDir", the notebook the next start opens.
void RecordDataDir(const std::string& data_dir);

// What the browser shows.
enum PageSourceKind : int {
  kPageFile = 0,
  kPageExternal = 1,
  kPageDatabase = 2,
  kPageNone = 3,
};

// Waits of the window.
constexpr int kReminderTimeoutMs = 10000;

// The window is the host of the editor, saving and printing, the page commands and the word
// search (the small interfaces they reach it through, in their own folders).
class MainForm : public QMainWindow,
                 public EditorHost,
                 public SavePrintHost,
                 public PageCommandsHost,
                 public PageHistoryHost,
                 public SearchHost,
                 public ImportFilesHost {
  Q_OBJECT

 public:
  explicit MainForm(StartOptions options, QWidget* parent = nullptr);
  ~MainForm() override;

  // The start-up sequence. Failures are shown and set MustQuit; never throws.
  void Load();

  // --- Application-wide values ------------------------------------------------------------
  std::string ProgramDir;    // ends with "/"
  std::string DataDir;       // ends with "/" unless empty
  std::string DatabaseBase;  // DataDir + "quor"
  std::string IniPath;       // DataDir + "quor.ini"
  std::string HelpFile;      // the help pages' folder (HelpDir of the support routines)
  std::string VersionText;   // "3.08"
  std::string CommandFile;   // ExchangeDir + "in.txt"
  std::string AnswerFile;    // ExchangeDir + "out.txt"
  // A notebook the user may read but not write is open read-only: nothing that would change it
  // is enabled, and the window's own files go elsewhere. WorkDir holds the settings, reminder
  // files, list pages and log (DataDir, or the user's own folder for a read-only notebook);
  // ExchangeDir the engine's command and answer files (DataDir, or a private temporary folder).
  bool ReadOnly = false;
  std::string WorkDir;
  std::string ExchangeDir;
  Settings settings;  // Verbose, TableLabels, page style, window place, marks, recent lists
  MRUlist BackList;
  MRUlist& RecentList = settings.RecentList;
  MRUlist& SearchList = settings.SearchList;
  MRUlist ReminderList;
  MarksList& Marks = settings.Marks;
  std::unique_ptr<QuorDB> db;
  QString DialogText;
  QString DialogText2;
  QString FindText;
  QuorLog Log;  // "quor.log"; its switch is the command line's --log

  // --- Main window variables ---------------------------------------------------------------
  int PageSource = kPageDatabase;
  int SpecialLink = 0;
  bool AddToMRU = true;
  bool Downloading = false;
  bool MustQuit = false;
  bool LoadingBlank = false;
  std::string BlankPage;
  QString BlankURL;
  std::chrono::year_month_day ReminderDate = kNoReminderScan;
  int EditState = kEditNone;  // see editor/core/edit_state.h; changed only by ChangeEditState
  bool TitleChanged = false;
  std::string ShownText;   // Windows-1252, as stored
  std::string ShownTitle;  // Windows-1252, as stored
  QString Target;
  bool PageSealed = false;  // the page shown is encrypted and was not opened: no text, read only

  // --- Controls ----------------------------------------------------------------------------
  QToolBar* Toolbar1 = nullptr;
  QPushButton* cmdBack = nullptr;
  QPushButton* cmdPrevious = nullptr;
  QPushButton* cmdNext = nullptr;
  QPushButton* cmdHome = nullptr;
  QLineEdit* txtSearch = nullptr;
  QLineEdit* txtTitle = nullptr;
  QLineEdit* txtHidden = nullptr;
  Browser* Web1 = nullptr;
  QLabel* StatusPanel[4] = {};
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;

  // Every menu entry and toolbar button, by objectName ("mnuGoHome", "tbEdit", ...).
  QAction* Action(const QString& object_name) const override;
  // The toolbar button with the given key ("Search", "Edit", "Bold", ..., "Target").
  QAction* ToolbarButton(const QString& key) const override;
  QMenu* Menu(const QString& object_name) const;

  // Commands whose code is not written yet stay disabled until it calls MarkBuilt; the edit
  // state and the page commands then enable and disable them like the rest.
  void MarkBuilt(QAction* action) override;
  bool IsBuilt(const QAction* action) const;

  // --- Display and link following ----------------------------------------------------------
  void rdrec(int32_t& rn, bool add_to_mru);
  bool rdrec2(int32_t& rn);  // false when the page could not be read (a message was shown)
  // rdrec2 for the list pages: title and next link.
  TitleRecord ReadTitleRecord(int32_t rn) override;
  bool rdrn(int32_t rn);
  void ShowRec();
  // Asks the shown record's password (ask_password) and decrypts it; false when cancelled, or
  // after a wrong password when the user chose not to try again ("Wrong password." asks).
  bool OpenEncryptedPage();
  void LoadBlankPage();
  // LoadBlankPage in two halves, for work done while the engine loads it.
  void StartBlankPage();
  void FinishBlankPage();
  // The menus, toolbar and page at start-up, while the window shows before its first page.
  void SetControlsEnabled(bool on);
  bool OnBlankPage() const;
  void WaitUntilReady();
  void EnablePageCommands(bool enabled);
  int GetPageSource(const QString& link) const;
  std::string SpecialFileName(int n) const override;
  QString SpecialLinkFile(const QString& link);
  static bool WebLink(const QString& link);
  static bool MailtoLink(const QString& link);
  void FollowLink(const QString& link, bool add_to_mru);
  // After a "quor:N#anchor" link has shown page N: scrolls to the anchor.
  void JumpToQuorAnchor(const QString& link);
  void OpenDocument(const QString& link, bool add_to_mru) override;
  void SetNextPrev();
  void DisableNextPrev();
  void AbortDownload();
  // The decision for every navigation of the browser: true lets it go on.
  bool BeforeNavigate2(const QString& url);
  void AddStyle();

  // --- Edit state: the page editor (editor/editor.h) keeps it -----------------------------
  void ChangeEditState(int state);
  // Writes the shown page back when it was edited; false when edits could not be written (a
  // message was shown): they stay on the page, and the page must not be replaced.
  bool SaveRec();
  Editor& PageEditor() override { return *editor_; }
  void ClearTitle();
  QString GetThisPage() override;
  void ShowTarget() override;

  // --- History ---------------------------------------------------------------------------
  void AddQuorToMRU(int32_t rn, const std::string& title);
  void EnableBack(bool enabled);
  void ShowRecent();

  // --- List pages and reminders ----------------------------------------------------------
  void ShowAttached();
  void WriteReminderPage();
  void WriteMarked();
  void StartReminders();
  // ReadReminders on "reminder.kzd": adds the due pages to ReminderList, shows a warning for a
  // damaged file, and returns the date of the scan.
  std::chrono::year_month_day ReadRemindersFile();
  void WriteRemindersFile();

  // --- Commands ----------------------------------------------------------------------------
  void GoBack();
  void GoNext();
  void GoPrevious();
  void GoHome();
  void GoPageNumber();
  void ViewStop();
  void ViewRefresh();
  void ViewReminders();
  void ViewAttached();
  void ViewMarked() override;
  void FileCompact();
  void FileReindex();
  void FileUpdate();

  // Ends the program after a failed start-up or an index rebuild (default:
  // QCoreApplication::exit with 1, or 0 after the rebuild). Tests replace it.
  std::function<void()> on_quit;

  // Starts quorview again after File > Rebuild Word Index (default: QProcess::startDetached in
  // the current directory). Tests replace it.
  std::function<bool(const QString& program, const QStringList& arguments)> start_program;

  // Asks the password of an encrypted page; empty when cancelled. Tests may replace it.
  std::function<QString(const QString& title)> ask_password;

  // --- Other notebooks (open_notebook.cpp) -------------------------------------------------
  // File > Open Notebook...: asks for a folder and switches to its notebook.
  void FileOpenNotebook();
  // Switches the window to the notebook in `folder`, offering a new one when it holds none.
  // The page shown is stored first; the old notebook stays open and working unless the new one
  // opened. True when the window shows the new notebook. Asked for inside a wait of another
  // command, it runs once that command has finished (false now).
  bool OpenNotebook(const std::string& folder);
  // Comes to the front and shows `page` (0: the page shown), for a later start of quorview on
  // this notebook.
  void ShowForOtherStart(int32_t page);
  // The start found its notebook open in another window, which took over (exit status 0).
  bool HandedOver() const { return handed_over_; }
  // The name this window answers later starts under; empty when it does not.
  QString ListeningName() const;
  // Asks for the folder of File > Open Notebook; empty when cancelled. Tests replace it.
  std::function<QString()> choose_notebook_folder;

  // --- What the page commands and the word search reach (subsystems.cpp) -------------------
  QWidget* HostWindow() override { return this; }
  int ShownSpecialLink() const override { return SpecialLink; }
  QString TitleBoxText() const override;
  MarksList& MarkedPages() override { return Marks; }
  QLineEdit* SearchBox() override { return txtSearch; }
  Settings& UserSettings() override { return settings; }
  std::string NotebookDir() const override { return ReadOnly ? std::string() : DataDir; }
  // The notebook's word index engine, made at its first use.
  WordEngine& Engine() override;
  void SetDialogText(const QString& text, const QString& text2) override;
  ResultRecord ReadResultRecord(int32_t rn, bool with_text) override;
  void WhenPageShown(QObject* receiver, std::function<void()> shown) override {
    connect(this, &MainForm::PageShown, receiver, std::move(shown));
  }
  // Protection, encryption, reminder dates and page information (page_state_link.cpp).
  int ShownPageSource() const override { return PageSource; }
  QString ShownLocation() const override;
  bool SaveShownPage() override { return SaveRec(); }
  void LeaveDesignMode() override;
  void SetEditState(int state) override { ChangeEditState(state); }
  void MarkShownPageChanged() override;
  MRUlist& Reminders() override { return ReminderList; }
  // New, attach, chain and delete (page_commands_link.cpp).
  QuorDB* PageStore() override { return db.get(); }
  bool ShownPageSealed() const override { return PageSealed; }
  QString LinkTarget() const override { return Target; }
  void ShowEmptyPage() override;
  void ShowChainButtons() override { SetNextPrev(); }
  void ShowReadOnly() override { ChangeEditState(kEditReadOnly); }
  void ForgetPage(int32_t record) override;
  void SendIndexUpdate(const std::string& commands) override { UpdateWordIndex(commands); }
  void ShowPageNumber(int32_t record) override;

  // Page > History (page_history_link.cpp).
  HistoryPageState ShownHistoryState() const override;
  QString AskVersionPassword(const QString& title) override;
  std::string VersionViewPage() const override { return BlankPage; }
  bool RestorePageVersion(const std::string& title, const std::string& text) override;

  // The window's placement in twips, as the settings file keeps it.
  void PlaceWindow();
  void ArrangeControls();

  // --- What saving and printing use of the window (save_print_host.cpp) ---------------
  bool ShowsNotebookPage() const override;
  ShownPage ShownNotebookPage() const override;
  std::string PrintPagePath() const override;
  std::string PageStyleBlock() const override;
  std::string PicturesBase() const override { return DataDir; }
  void ShowPrintPage() override;
  void ReturnFromPrintPage() override;
  Browser& PageView() override;

  // --- File > Import Files... (import_files_link.cpp) ----------------------------------
  void ShowImportedList(const std::string& text) override;

 signals:
  // A database page, list page or document has been shown (for tests and benchmarks).
  void PageShown();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void BuildToolbar();
  void BuildStatusBar();
  void ConnectBrowser();
  QAction* AddAction(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& shortcut = {}, bool built = false);
  void SetActionEnabled(QAction* action, bool enabled);
  void SetMenuEnabled(const QString& name, bool enabled);
  void Shutdown();
  // Steps 14 to 29; false after a failure (shown, MustQuit set). `opened`: the notebook of a
  // switch, open already; its home page is shown and the window stays where it is.
  bool StartUpSteps(std::unique_ptr<QuorDB> opened = nullptr);
  // Folders, files, log and lists of the notebook in DataDir, before it is opened.
  void SetUpNotebookFiles(bool have_notebook);
  // The window's place into the settings, as they are written at close.
  void RememberWindowPlace();
  // Writes the notebook's settings and reminder files, closes it and its log.
  void CloseNotebook();
  // Answers later starts on this notebook, when the window does that.
  void ListenForOtherStarts();
  // Enables again what a read-only notebook disabled.
  void ClearReadOnly();
  // Finds the data directory, and makes a new notebook there when that is the choice; false
  // after a message when there is no notebook to open.
  bool ChooseNotebook();
  void ChooseFolders();  // ReadOnly, WorkDir and ExchangeDir for DataDir
  void ApplyReadOnly();  // disables what would write, says "Read-only" in the status bar
  // At start, with the notebook open: what a run that died left in the word index is dealt
  // with; a word index that must be rebuilt is rebuilt when the user agrees.
  void RecoverWordIndexAtStart();
  // The notebook's backups (notebook_backups.cpp): the first start of a day makes one, and so
  // does File > Compact Database before it changes anything; false when no backup was made and
  // the user chose not to compact without one.
  void MakeDailyBackup();
  bool BackupBeforeCompaction();
  // Rebuilds the word index of the open notebook with a progress window; shows the outcome.
  bool RebuildWordIndexWithProgress();
  void QuitNow();
  // File > Save As and File > Print, handled by the editor's SavePrint.
  void BuildSavePrint();

  // Browser events.
  void OnDownloadComplete();
  void OnNavigateComplete2();
  void OnNavigateError(const QString& url);
  void OnStatusTextChange(const QString& text);

  // What the page editor needs of the window (editor_link.cpp).
  EditorControls Controls() override;
  EditVariables Variables() override;
  QuorDB* Notebook() override { return db.get(); }
  bool NotebookReadOnly() const override;
  QAction* Command(const QString& object_name) const override { return Action(object_name); }
  std::vector<std::pair<QString, QAction*>> ToolbarButtons() const override;
  void EnableCommand(QAction* action, bool enabled) override { SetActionEnabled(action, enabled); }
  void CommandBuilt(QAction* action) override { MarkBuilt(action); }
  void EnableMenu(const QString& object_name, bool enabled) override {
    SetMenuEnabled(object_name, enabled);
  }
  void ChainButtons(bool from_chain) override;
  void ShowRecord() override { ShowRec(); }
  void WaitForDocument() override { WaitUntilReady(); }
  void AddPageStyle() override { AddStyle(); }
  void AddToHistory(int32_t rn, const std::string& title) override { AddQuorToMRU(rn, title); }
  void UpdateWordIndex(const std::string& commands) override;
  // Lets pending events run, inside a wait of the command running now.
  void LetEventsRun() override;
  QString& LinkTarget() override { return Target; }
  QString PageColor() const override;
  void ShowPageAgain() override;
  QString& LastFindText() override { return FindText; }

  StartOptions options_;
  std::unique_ptr<QTemporaryDir> exchange_dir_;  // ExchangeDir of a read-only notebook
  bool record_data_dir_ = false;  // a first run: DataDir becomes the setting once it has opened
  std::unique_ptr<WordEngine> engine_;  // searches and index updates, made at first use

  // Waits of a command (for the engine, the browser, an import) let the window's events run,
  // so the user can start another command meanwhile. One that closes the notebook, or replaces
  // or rewrites its files, would pull them away from under the waiting command, which goes on
  // with them afterwards (switching notebooks then crashed): it waits for the end instead.
  bool InsideAWait() const;
  // When InsideAWait, runs `command` once the waits have ended and returns true.
  bool DeferUntilWaitsEnd(std::function<void()> command) override;
  int own_waits_ = 0;  // LetEventsRun calls running now
  std::unique_ptr<Editor> editor_;
  std::unique_ptr<PageCommands> page_commands_;
  std::unique_ptr<PageHistoryCommand> page_history_;
  std::unique_ptr<SearchWindow> search_window_;
  std::unique_ptr<SavePrint> save_print_;
  ReminderNotice* reminder_notice_ = nullptr;  // due reminders told unasked; a child object
  std::unique_ptr<WindowServer> window_server_;  // one window per notebook
  bool handed_over_ = false;
  ImportFilesCommand* import_files_ = nullptr;
  std::map<QString, QAction*> actions_;
  std::map<QString, QMenu*> menus_;
  std::map<QString, QAction*> toolbar_buttons_;
  std::set<const QAction*> built_;
  bool shutdown_done_ = false;
  bool load_done_ = false;
  bool quitting_ = false;
};

}  // namespace quor
