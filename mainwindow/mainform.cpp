// The main window's controls, menus, toolbar, status bar, timers, resize rules and edit state.
// Start-up and shutdown are in startup.cpp, page display and link following in navigation.cpp.
#include "mainwindow/mainform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "editor/editor.h"
#include "editor/save_print.h"
#include "mainwindow/browser.h"
#include "mainwindow/core/notebook_access.h"
#include "mainwindow/quorw.h"
#include "mainwindow/reminder_notice.h"
#include "mainwindow/single_instance.h"
#include "mainwindow/toolbar_icons.h"
#include "mainwindow/twips.h"
#include "pagecommands/frmpwd.h"
#include "pagecommands/page_commands.h"
#include "pagecommands/page_history.h"
#include "search/core/run_engine.h"
#include "search/search_window.h"

namespace quor {
namespace {

// Control layout in twips.
constexpr int kToolbarHeight = 405;
// Width of the widget that holds the command buttons: the last button, Home, ends at 3400 + 900 =
// 4300 twips, which leaves 100 twips to spare.
constexpr int kCommandButtonsWidth = 4400;
// The box, kSearchBoxWidth, is 50 twips wider than this place; BuildToolbar takes the larger of
// the two, so the place is sized to the box.
constexpr int kSearchPlaceWidth = 3450;
constexpr int kSearchBoxWidth = 3500;
constexpr int kSearchBoxHeight = 360;
constexpr int kTitleLeft = 70;
// Browser top is title top plus this: 100 + 480 = 580 twips below the top of the central area.
constexpr int kTitleGap = 100;  // between toolbar and title box
constexpr int kBrowserBelowTitle = 480;
constexpr int kTitleHeight = 360;
// Equals 150 twips; resizeEvent takes kTitleLeft + this, 70 + 150 = 220 twips, off the central
// width to give the title box its width.
constexpr int kTitleMarginRight = 400 - 250;  // the title box ends this far before the browser
// Used for both the minimum width and the minimum height, each converted on its own axis.
constexpr int kMinWindowTwips = 5000;
// Every resize restarts the single-shot Timer1, so a burst of resizes leads to one ArrangeControls
// after the burst ends.
constexpr int kArrangeDelayMs = 1;
constexpr double kControlFontPoints = 9.75;

// One command button: object name, caption, tooltip, and its geometry in twips inside the
// CommandButtons widget.
struct ButtonSpec {
  const char* name;
  const char* caption;
  const char* tip;
  int left, top, width, height;
};

// The order must match places[] in BuildToolbar, which stores the buttons by index into cmdBack,
// cmdPrevious, cmdNext and cmdHome.
constexpr ButtonSpec kCommandButtons[] = {
    {"cmdBack", "Back", "Back To Last Viewed Page", 100, 30, 900, 315},
    {"cmdPrevious", "< Previous", "Previous Attached Page", 1000, 30, 1200, 315},
    {"cmdNext", "Next >", "Next Attached Page", 2200, 30, 1200, 315},
    {"cmdHome", "Home", "Go To Home Page", 3400, 30, 900, 315},
};

// picture is the number passed to ToolbarPicture; two_state makes the action checkable.
struct ToolSpec {
  const char* key;  // empty: a separator
  int picture;
  const char* tip;
  bool two_state;
};

// The toolbar after its two placeholders (command buttons, search box).
constexpr ToolSpec kToolButtons[] = {
    {"Search", 17, "Search", false},
    {"", 0, "", false},
    {"Edit", 1, "Edit This Page", true},
    {"", 0, "", false},
    {"Bold", 2, "Bold", false},
    {"Italic", 3, "Italic", false},
    {"Underline", 4, "Underline", false},
    {"Color", 5, "Color", false},
    {"", 0, "", false},
    {"Numbers", 6, "Numbers", false},
    {"Bullets", 7, "Bullets", false},
    {"Outdent", 8, "Outdent", false},
    {"Indent", 9, "Indent", false},
    {"LeftJustify", 10, "Left Justify", false},
    {"Center", 11, "Center", false},
    {"RightJustify", 12, "Right Justify", false},
    {"", 0, "", false},
    {"Target", 15, "Target", false},
    {"Link", 13, "Link", false},
    {"Unlink", 14, "Unlink", false},
    {"", 0, "", false},
};

// A new QFont on each call, so a caller such as the title box can make its copy bold without
// changing the font of the other controls.
QFont ControlFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(kControlFontPoints);
  return font;
}

}  // namespace

// Sizes the history and reminder lists, then builds the widgets, menus, toolbar and status bar, so
// that Web1 and the actions exist before ConnectBrowser runs and before the helpers that take the
// window by reference are made.
MainForm::MainForm(StartOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QString::fromUtf8(kProgramTitle));
  BackList.Initialize(kBackListSize);
  ReminderList.Initialize(kReminderListSize);
  BuildControls();
  BuildMenus();
  BuildToolbar();
  BuildStatusBar();
  ConnectBrowser();
  editor_ = std::make_unique<Editor>(*this);
  page_commands_ = std::make_unique<PageCommands>(*this);
  page_history_ = std::make_unique<PageHistoryCommand>(*this);
  search_window_ = std::make_unique<SearchWindow>(*this);
  BuildSavePrint();
  // Parented to the window, so Qt deletes it with the window. The callbacks give it the reminder
  // page file, special file 6 (the one WriteReminderPage writes), and a way to open the Reminders
  // view. Both are evaluated only when called.
  reminder_notice_ = new ReminderNotice(
      this, Web1, [this] { return SpecialFileName(6); }, [this] { ViewReminders(); });
  // Parented to the window; the window's mnuFileImport action leads to this command.
  import_files_ = new ImportFilesCommand(*this, this);
  // Default password prompt: a dialog parented to the window that shows the page title.
  ask_password = [this](const QString& title) { return AskPagePassword(this, title); };
}

// Closes the notebook only if it is open and the shutdown steps have not already closed it; errors
// are swallowed because the destructor must not throw.
MainForm::~MainForm() {
  if (db && !shutdown_done_) {
    // A window that ends without its shutdown steps (MustQuit) still lets go of the lock.
    try {
      db->CloseQuor();
    } catch (const std::exception&) {
    }
  }
}

void MainForm::BuildControls() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("centralWidget"));
  setCentralWidget(central);

  // Read-only by default. textEdited fires only for user edits, not for setText or clear, so
  // TitleChanged records changes the user made.
  txtTitle = new QLineEdit(central);
  txtTitle->setObjectName(QStringLiteral("txtTitle"));
  QFont title_font = ControlFont();
  title_font.setBold(true);
  txtTitle->setFont(title_font);
  txtTitle->setToolTip(QStringLiteral("Page Title"));
  txtTitle->setReadOnly(true);
  connect(txtTitle, &QLineEdit::textEdited, this, [this] { TitleChanged = true; });

  // Lies behind the title box; the editor moves the focus through it.
  txtHidden = new QLineEdit(QStringLiteral("txtHidden"), central);
  txtHidden->setObjectName(QStringLiteral("txtHidden"));
  txtHidden->setFont(ControlFont());
  txtHidden->setGeometry(TwipsToPixelsX(this, 9120), TwipsToPixelsY(this, 600),
                         TwipsToPixelsX(this, 855), TwipsToPixelsY(this, 285));
  txtHidden->lower();

  Web1 = new Browser(central);
  Web1->setObjectName(QStringLiteral("Web1"));

  // Initial geometry, used until the first ArrangeControls after a resize places the controls.
  txtTitle->setGeometry(TwipsToPixelsX(this, kTitleLeft), TwipsToPixelsY(this, kTitleGap),
                        TwipsToPixelsX(this, 8775), TwipsToPixelsY(this, kTitleHeight));
  Web1->setGeometry(0, TwipsToPixelsY(this, kTitleGap + kBrowserBelowTitle),
                    TwipsToPixelsX(this, 8775), TwipsToPixelsY(this, 3855));

  // Single-shot; its timeout stops it and then arranges the controls.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  Timer1->setInterval(kArrangeDelayMs);
  connect(Timer1, &QTimer::timeout, this, [this] {
    Timer1->stop();
    ArrangeControls();
  });

  // Single-shot with the reminder timeout as its interval; it is neither connected nor started
  // here.
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setSingleShot(true);
  Timer2->setInterval(kReminderTimeoutMs);

  // Keeps the window at least 5000 twips each way, which resizeEvent relies on.
  setMinimumSize(TwipsToPixelsX(this, kMinWindowTwips), TwipsToPixelsY(this, kMinWindowTwips));
}

// Registers the action in actions_ under its object name; a second action with the same name
// replaces the first in the map. Only actions marked built go into built_. Any other action starts
// disabled and stays disabled through SetActionEnabled until MarkBuilt adds it.
QAction* MainForm::AddAction(QMenu* menu, const QString& name, const QString& caption,
                             const QKeySequence& shortcut, bool built) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  menu->addAction(action);
  actions_[name] = action;
  if (built) {
    built_.insert(action);
  } else {
    action->setEnabled(false);
  }
  return action;
}

// Every menu is recorded in menus_ and every action in actions_, so other code finds them by
// object name.
void MainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  auto add_menu = [&](const QString& name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name + QStringLiteral("Menu"));
    menus_[name] = menu;
    return menu;
  };
  // Names the last argument of AddAction at each call.
  constexpr bool kBuilt = true;

  QMenu* file = add_menu(QStringLiteral("mnuFile"), QStringLiteral("&File"));
  // connect takes the QAction* that AddAction returns, so each action is made, registered and
  // wired in one statement.
  connect(AddAction(file, QStringLiteral("mnuFileOpenNotebook"),
                    QStringLiteral("&Open Notebook..."), {}, kBuilt),
          &QAction::triggered, this, &MainForm::FileOpenNotebook);
  file->addSeparator();
  // Actions added without kBuilt are neither connected nor enabled here.
  AddAction(file, QStringLiteral("mnuFileWebTarget"), QStringLiteral("Set &Web Page As Target..."));
  AddAction(file, QStringLiteral("mnuFileFileTarget"), QStringLiteral("Set File As &Target..."));
  AddAction(file, QStringLiteral("mnuFileSaveAs"), QStringLiteral("&Save As..."));
  AddAction(file, QStringLiteral("mnuFileSaveAsQuor"), QStringLiteral("Save &As Quorvane Page"));
  // Built but not connected here; the ImportFilesCommand made in the constructor is reached
  // through this action.
  AddAction(file, QStringLiteral("mnuFileImport"), QStringLiteral("I&mport Files..."), {}, kBuilt);
  file->addSeparator();
  AddAction(file, QStringLiteral("mnuFilePrint"), QStringLiteral("&Print..."),
            QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(AddAction(file, QStringLiteral("mnuFileCompact"), QStringLiteral("&Compact Database"), {},
                    kBuilt),
          &QAction::triggered, this, &MainForm::FileCompact);
  connect(AddAction(file, QStringLiteral("mnuFileReindex"),
                    QStringLiteral("Rebuild Word &Index..."), {}, kBuilt),
          &QAction::triggered, this, &MainForm::FileReindex);
  connect(
      AddAction(file, QStringLiteral("mnuFileUpdate"), QStringLiteral("&Update..."), {}, kBuilt),
      &QAction::triggered, this, &MainForm::FileUpdate);
  file->addSeparator();
  // Exit closes the window the same way as closing it from its frame.
  connect(AddAction(file, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"), {}, kBuilt),
          &QAction::triggered, this, &QWidget::close);

  QMenu* edit = add_menu(QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
  AddAction(edit, QStringLiteral("EditPage"), QStringLiteral("&Here"));
  AddAction(edit, QStringLiteral("EditDone"), QStringLiteral("&Done"));
  edit->addSeparator();
  AddAction(edit, QStringLiteral("EditUndo"), QStringLiteral("&Undo"));
  AddAction(edit, QStringLiteral("EditRedo"), QStringLiteral("&Redo"));
  edit->addSeparator();
  AddAction(edit, QStringLiteral("mnuEditCut"), QStringLiteral("Cu&t"));
  AddAction(edit, QStringLiteral("mnuEditCopy"), QStringLiteral("&Copy"));
  AddAction(edit, QStringLiteral("mnuEditPaste"), QStringLiteral("&Paste"));
  AddAction(edit, QStringLiteral("mnuEditSelectAll"), QStringLiteral("Select &All"));
  edit->addSeparator();
  AddAction(edit, QStringLiteral("mnuEditSpelling"), QStringLiteral("Check &Spelling"));

  QMenu* search = add_menu(QStringLiteral("mnuSearch"), QStringLiteral("&Search"));
  AddAction(search, QStringLiteral("mnuSearchWords"), QStringLiteral("Find &Words..."),
            QKeySequence(Qt::CTRL | Qt::Key_W));
  AddAction(search, QStringLiteral("mnuSearchFind"), QStringLiteral("&Find On This Page..."),
            QKeySequence(Qt::Key_F3));

  QMenu* page = add_menu(QStringLiteral("mnuPage"), QStringLiteral("&Page"));
  AddAction(page, QStringLiteral("mnuPageNew"), QStringLiteral("&New"));
  AddAction(page, QStringLiteral("mnuPageAttach"), QStringLiteral("&Attach"));
  AddAction(page, QStringLiteral("mnuPageDelete"), QStringLiteral("&Delete"));
  page->addSeparator();
  AddAction(page, QStringLiteral("mnuPageNext"), QStringLiteral("Ne&xt"));
  AddAction(page, QStringLiteral("mnuPageRemoveNext"), QStringLiteral("&Remove Next"));
  page->addSeparator();
  AddAction(page, QStringLiteral("mnuPageMark"), QStringLiteral("&Mark"));
  AddAction(page, QStringLiteral("mnuPageUnmark"), QStringLiteral("Unmar&k"));
  AddAction(page, QStringLiteral("mnuPageUnmarkAll"), QStringLiteral("Unmark A&ll"));
  AddAction(page, QStringLiteral("mnuPageUnmarkByNumber"), QStringLiteral("Unmark &By Number..."));
  page->addSeparator();
  AddAction(page, QStringLiteral("mnuPageProtect"), QStringLiteral("&Protect"));
  AddAction(page, QStringLiteral("mnuPageUnprotect"), QStringLiteral("&Unprotect"));
  page->addSeparator();
  AddAction(page, QStringLiteral("mnuPageEncrypt"), QStringLiteral("&Encrypt..."));
  AddAction(page, QStringLiteral("mnuPageSetTarget"), QStringLiteral("Set As &Target"));
  AddAction(page, QStringLiteral("mnuPageSetReminder"), QStringLiteral("&Set Reminder Date..."));
  AddAction(page, QStringLiteral("mnuPageClearReminder"), QStringLiteral("&Clear Reminder Date"));
  AddAction(page, QStringLiteral("mnuPageMakeHome"), QStringLiteral("Make &Home Page"));
  page->addSeparator();
  AddAction(page, QStringLiteral("mnuPageInformation"), QStringLiteral("&Information"));
  AddAction(page, QStringLiteral("mnuPageHistory"), QStringLiteral("Histor&y..."));
  AddAction(page, QStringLiteral("mnuPageOptions"), QStringLiteral("&Options..."));

  QMenu* view = add_menu(QStringLiteral("mnuView"), QStringLiteral("&View"));
  connect(AddAction(view, QStringLiteral("mnuViewRecent"), QStringLiteral("Recently-&Viewed Pages"),
                    {}, kBuilt),
          &QAction::triggered, this, &MainForm::ShowRecent);
  connect(AddAction(view, QStringLiteral("mnuViewMarked"), QStringLiteral("&Marked Pages"),
                    QKeySequence(Qt::CTRL | Qt::Key_M), kBuilt),
          &QAction::triggered, this, &MainForm::ViewMarked);
  AddAction(view, QStringLiteral("mnuViewSearchResults"), QStringLiteral("&Search Results"));
  connect(AddAction(view, QStringLiteral("mnuViewReminders"), QStringLiteral("&Reminders"),
                    QKeySequence(Qt::CTRL | Qt::Key_R), kBuilt),
          &QAction::triggered, this, &MainForm::ViewReminders);
  connect(AddAction(view, QStringLiteral("mnuViewAttached"), QStringLiteral("&Attached Pages"), {},
                    kBuilt),
          &QAction::triggered, this, &MainForm::ViewAttached);
  view->addSeparator();
  connect(AddAction(view, QStringLiteral("mnuViewStop"), QStringLiteral("Sto&p"), {}, kBuilt),
          &QAction::triggered, this, &MainForm::ViewStop);
  connect(AddAction(view, QStringLiteral("mnuViewRefresh"), QStringLiteral("R&efresh"), {}, kBuilt),
          &QAction::triggered, this, &MainForm::ViewRefresh);

  QMenu* go = add_menu(QStringLiteral("mnuGo"), QStringLiteral("&Go"));
  connect(AddAction(go, QStringLiteral("mnuGoBack"), QStringLiteral("&Back"),
                    QKeySequence(Qt::ALT | Qt::Key_Left), kBuilt),
          &QAction::triggered, this, &MainForm::GoBack);
  connect(AddAction(go, QStringLiteral("mnuGoPrevious"), QStringLiteral("&Previous"), {}, kBuilt),
          &QAction::triggered, this, &MainForm::GoPrevious);
  connect(AddAction(go, QStringLiteral("mnuGoNext"), QStringLiteral("Ne&xt"), {}, kBuilt),
          &QAction::triggered, this, &MainForm::GoNext);
  connect(AddAction(go, QStringLiteral("mnuGoHome"), QStringLiteral("&Home Page"), {}, kBuilt),
          &QAction::triggered, this, &MainForm::GoHome);
  connect(AddAction(go, QStringLiteral("mnuGoPageNumber"), QStringLiteral("Page &Number..."), {},
                    kBuilt),
          &QAction::triggered, this, &MainForm::GoPageNumber);

  QMenu* insert = add_menu(QStringLiteral("mnuInsert"), QStringLiteral("&Insert"));
  AddAction(insert, QStringLiteral("mnuInsertLinkToTarget"), QStringLiteral("&Link To Target"),
            QKeySequence(Qt::CTRL | Qt::Key_E));
  AddAction(insert, QStringLiteral("mnuInsertRemoveLink"), QStringLiteral("&Remove Link"));
  insert->addSeparator();
  AddAction(insert, QStringLiteral("mnuInsertPicture"), QStringLiteral("&Picture..."));
  AddAction(insert, QStringLiteral("mnuInsertWebLink"), QStringLiteral("&Web Link..."));
  AddAction(insert, QStringLiteral("mnuInsertTable"), QStringLiteral("&Table..."));
  AddAction(insert, QStringLiteral("mnuInsertLineBreak"), QStringLiteral("Line &Break"));
  AddAction(insert, QStringLiteral("mnuInsertDate"), QStringLiteral("&Date"),
            QKeySequence(Qt::CTRL | Qt::Key_D));
  AddAction(insert, QStringLiteral("mnuInsertDateTime"), QStringLiteral("Date &And Time"));

  QMenu* format = add_menu(QStringLiteral("mnuFormat"), QStringLiteral("&Format"));
  AddAction(format, QStringLiteral("mnuFormatQuickFont"), QStringLiteral("&Quick Font..."));
  AddAction(format, QStringLiteral("mnuFormatFont"), QStringLiteral("&Font..."));
  AddAction(format, QStringLiteral("mnuFormatRemoveFormatting"),
            QStringLiteral("&Remove Formatting"));
  AddAction(format, QStringLiteral("mnuFormatAbsolute"), QStringLiteral("&Absolute Position"));
  format->addSeparator();
  AddAction(format, QStringLiteral("mnuFormatHighlight"), QStringLiteral("&Highlight"));
  AddAction(format, QStringLiteral("mnuFormatRemoveHighlight"),
            QStringLiteral("R&emove Highlight"));
  format->addSeparator();
  AddAction(format, QStringLiteral("mnuFormatSubscript"), QStringLiteral("&Subscript"));
  AddAction(format, QStringLiteral("mnuFormatSuperscript"), QStringLiteral("S&uperscript"));
  format->addSeparator();
  // The submenu is registered in menus_ by hand because add_menu adds only to the menu bar.
  QMenu* table = format->addMenu(QStringLiteral("&Table"));
  table->setObjectName(QStringLiteral("mnuFormatTable"));
  table->menuAction()->setObjectName(QStringLiteral("mnuFormatTableMenu"));
  menus_[QStringLiteral("mnuFormatTable")] = table;
  AddAction(table, QStringLiteral("mnuTableAddRow"), QStringLiteral("&Add Row"));
  AddAction(table, QStringLiteral("mnuTableRemoveRow"), QStringLiteral("&Remove Row"));
  table->addSeparator();
  AddAction(table, QStringLiteral("mnuTableAddColumn"), QStringLiteral("Add &Column"));
  AddAction(table, QStringLiteral("mnuTableRemoveColumn"), QStringLiteral("Re&move Column"));

  QMenu* help = add_menu(QStringLiteral("mnuHelp"), QStringLiteral("Help"));
  connect(AddAction(help, QStringLiteral("mnuHelpContents"), QStringLiteral("&Contents..."), {},
                    kBuilt),
          &QAction::triggered, this, [this] { ShowHelpTopic(this, kHelpContents); });
  // Both help pages first ask the editor to finish; when FinishEditing returns false the page
  // being edited stays open.
  connect(
      AddAction(help, QStringLiteral("mnuHelpTutorial"), QStringLiteral("&Tutorial"), {}, kBuilt),
      &QAction::triggered, this, [this] {
        if (!editor_->FinishEditing()) return;
        OpenDocument(QUrl::fromLocalFile(TutorialFile()).toString(), true);
      });
  connect(AddAction(help, QStringLiteral("mnuHelpWeb"), QStringLiteral("Quorvane On The &Web"), {},
                    kBuilt),
          &QAction::triggered, this, [this] {
            if (!editor_->FinishEditing()) return;
            FollowLink(QString::fromUtf8(kProductPage), false);
          });
  connect(AddAction(help, QStringLiteral("mnuHelpAbout"), QStringLiteral("&About Quorvane..."), {},
                    kBuilt),
          &QAction::triggered, this, [this] {
            ShowAbout(this, QString::fromStdString(ProgramDir), QString::fromStdString(DataDir));
          });

  // F1 opens the help at the window's own topic; the dialogs handle F1 themselves.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  f1->setObjectName(QStringLiteral("shortcutHelp"));
  connect(f1, &QShortcut::activated, this, [this] { ShowHelpTopic(this, kHelpMainForm); });
}

// The toolbar cannot be moved, floated or hidden from a context menu, and its toggle action is
// invisible, so it always stays in place.
void MainForm::BuildToolbar() {
  Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
  Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
  Toolbar1->setMovable(false);
  Toolbar1->setFloatable(false);
  Toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);
  Toolbar1->toggleViewAction()->setVisible(false);
  Toolbar1->setIconSize(QSize(TwipsToPixelsX(this, 240), TwipsToPixelsY(this, 240)));
  Toolbar1->setMinimumHeight(TwipsToPixelsY(this, kToolbarHeight));

  // Placeholder 1: the four command buttons.
  auto* buttons = new QWidget(Toolbar1);
  buttons->setObjectName(QStringLiteral("CommandButtons"));
  buttons->setFixedSize(TwipsToPixelsX(this, kCommandButtonsWidth),
                        TwipsToPixelsY(this, kToolbarHeight - 30));
  // Maps the kCommandButtons entries by index onto the member pointers that the click handlers
  // below use.
  QPushButton** places[] = {&cmdBack, &cmdPrevious, &cmdNext, &cmdHome};
  for (size_t i = 0; i < std::size(kCommandButtons); ++i) {
    const ButtonSpec& button = kCommandButtons[i];
    auto* push_button = new QPushButton(QString::fromUtf8(button.caption), buttons);
    push_button->setObjectName(QString::fromUtf8(button.name));
    push_button->setToolTip(QString::fromUtf8(button.tip));
    push_button->setFont(ControlFont());
    push_button->setFocusPolicy(Qt::TabFocus);
    push_button->setGeometry(TwipsToPixelsX(this, button.left), TwipsToPixelsY(this, button.top),
                             TwipsToPixelsX(this, button.width),
                             TwipsToPixelsY(this, button.height));
    *places[i] = push_button;
  }
  connect(cmdBack, &QPushButton::clicked, this, &MainForm::GoBack);
  connect(cmdPrevious, &QPushButton::clicked, this, &MainForm::GoPrevious);
  connect(cmdNext, &QPushButton::clicked, this, &MainForm::GoNext);
  connect(cmdHome, &QPushButton::clicked, this, &MainForm::GoHome);
  Toolbar1->addWidget(buttons);

  // Placeholder 2 ("Words"): the search box.
  auto* words = new QWidget(Toolbar1);
  words->setObjectName(QStringLiteral("Words"));
  words->setToolTip(QStringLiteral("Enter search words"));
  // The box is a little wider than its place, as it always was; the place grows to hold it.
  words->setFixedSize(
      std::max(TwipsToPixelsX(this, kSearchPlaceWidth), TwipsToPixelsX(this, kSearchBoxWidth)),
      TwipsToPixelsY(this, kSearchBoxHeight));
  // The box is kSearchBoxWidth wide and sits at the top left of its place.
  txtSearch = new QLineEdit(words);
  txtSearch->setObjectName(QStringLiteral("txtSearch"));
  txtSearch->setToolTip(QStringLiteral("Type Search Words"));
  txtSearch->setFont(ControlFont());
  txtSearch->setGeometry(0, 0, TwipsToPixelsX(this, kSearchBoxWidth),
                         TwipsToPixelsY(this, kSearchBoxHeight));
  Toolbar1->addWidget(words);

  // An empty key marks a separator. Each tool action starts disabled and is registered twice:
  // under its key in toolbar_buttons_ and under "tb" plus the key in actions_, e.g. "Bold" gives
  // tbBold. None is added to built_, so SetActionEnabled keeps them disabled until MarkBuilt.
  for (const ToolSpec& tool : kToolButtons) {
    if (tool.key[0] == '\0') {
      Toolbar1->addSeparator();
      continue;
    }
    const QString key = QString::fromUtf8(tool.key);
    auto* action = new QAction(ToolbarPicture(tool.picture), QString::fromUtf8(tool.tip), this);
    action->setObjectName(QStringLiteral("tb") + key);
    action->setToolTip(QString::fromUtf8(tool.tip));
    action->setCheckable(tool.two_state);
    action->setEnabled(false);
    Toolbar1->addAction(action);
    toolbar_buttons_[key] = action;
    actions_[action->objectName()] = action;
  }
}

// Panels 0 to 3 are Status, Link, Empty and Insert. Link takes the spare width (stretch 1), and
// Insert is permanent at the right end.
void MainForm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(true);
  const char* keys[] = {"Status", "Link", "Empty", "Insert"};
  for (int i = 0; i < 4; ++i) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QStringLiteral("pnl") + QString::fromUtf8(keys[i]));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    panel->setMinimumWidth(TwipsToPixelsX(this, 1440));
    StatusPanel[i] = panel;
  }
  StatusPanel[1]->setToolTip(QStringLiteral("Link"));
  // Plain text, so a link target shows literally and is never read as markup.
  StatusPanel[1]->setTextFormat(Qt::PlainText);
  // The browser view has no overwrite mode, so the keyboard is always in insert mode.
  StatusPanel[3]->setText(QStringLiteral("INS"));
  StatusPanel[3]->setToolTip(QStringLiteral("Insert Mode"));
  StatusPanel[3]->setAlignment(Qt::AlignCenter);
  bar->addWidget(StatusPanel[0], 0);
  bar->addWidget(StatusPanel[1], 1);
  bar->addWidget(StatusPanel[2], 0);
  bar->addPermanentWidget(StatusPanel[3], 0);
}

// Returns null for an unknown name; SetActionEnabled and MarkBuilt accept null.
QAction* MainForm::Action(const QString& object_name) const {
  auto it = actions_.find(object_name);
  return it == actions_.end() ? nullptr : it->second;
}

// Looks up by key without the "tb" prefix, e.g. "Bold".
QAction* MainForm::ToolbarButton(const QString& key) const {
  auto it = toolbar_buttons_.find(key);
  return it == toolbar_buttons_.end() ? nullptr : it->second;
}

QMenu* MainForm::Menu(const QString& object_name) const {
  auto it = menus_.find(object_name);
  return it == menus_.end() ? nullptr : it->second;
}

void MainForm::MarkBuilt(QAction* action) {
  if (action) built_.insert(action);
}

bool MainForm::IsBuilt(const QAction* action) const { return built_.count(action) != 0; }

// Enables only when asked to, when the action is built, and when a read-only notebook does not
// forbid it. A read-only notebook blocks an action only if its command writes the notebook.
void MainForm::SetActionEnabled(QAction* action, bool enabled) {
  if (!action) return;
  action->setEnabled(enabled && IsBuilt(action) &&
                     !(ReadOnly && CommandWritesNotebook(action->objectName().toStdString())));
}

// Goes over the toolbar actions too, since actions_ holds them under their "tb" names. Later
// SetActionEnabled calls check ReadOnly again, so these actions stay off.
void MainForm::ApplyReadOnly() {
  for (auto& [name, action] : actions_) {
    if (CommandWritesNotebook(name.toStdString())) action->setEnabled(false);
  }
  StatusPanel[2]->setText(QString::fromUtf8(kReadOnlyStatus));
  StatusPanel[2]->setToolTip(QStringLiteral("This notebook cannot be changed"));
}

// Disables both the menu and its entry in the menu bar or parent menu, so it can be neither opened
// nor triggered.
void MainForm::SetMenuEnabled(const QString& name, bool enabled) {
  if (QMenu* menu = Menu(name)) {
    menu->setEnabled(enabled);
    menu->menuAction()->setEnabled(enabled);
  }
}

// --- Resize rules -------------------------------------------------------------------------

void MainForm::resizeEvent(QResizeEvent* event) {
  // Only the widths follow the resize at once; positions and the browser height wait for Timer1.
  QMainWindow::resizeEvent(event);
  if (isMinimized()) return;
  // The minimum size keeps the window at least 5000 twips each way.
  const int width = centralWidget()->width();
  // Clamped at 0 so a narrow central area never gives a negative width.
  txtTitle->resize(std::max(0, width - TwipsToPixelsX(this, kTitleLeft + kTitleMarginRight)),
                   txtTitle->height());
  Web1->resize(width, Web1->height());
  Timer1->start();
}

// Places the title and browser from the fixed offsets and lets the browser fill the remaining
// height, clamped at 0.
void MainForm::ArrangeControls() {
  if (isMinimized()) return;
  // The toolbar and status bar are laid out by the window, so tops count from the area
  // between them.
  const int title_top = TwipsToPixelsY(this, kTitleGap);
  txtTitle->move(TwipsToPixelsX(this, kTitleLeft), title_top);
  const int browser_top = title_top + TwipsToPixelsY(this, kBrowserBelowTitle);
  Web1->setGeometry(0, browser_top, centralWidget()->width(),
                    std::max(0, centralWidget()->height() - browser_top));
  // Gives focus back to the search box after each rearrangement, but only when the box can take
  // it.
  if (txtSearch->isEnabled() && isVisible()) txtSearch->setFocus();
}

// --- Edit state -----------------------------------------------------------------------------

// A read-only notebook never leaves state 0 once a page is shown.
void MainForm::ChangeEditState(int state) {
  // AllowedEditState limits the requested state by ReadOnly before the editor applies it.
  editor_->ChangeEditState(AllowedEditState(state, ReadOnly));
}

// Save As Quorvane Page works the opposite way from the page commands: it is offered only while
// they are off.
void MainForm::EnablePageCommands(bool enabled) {
  SetActionEnabled(Action(QStringLiteral("mnuFileSaveAsQuor")), !enabled);
  for (const char* name :
       {"mnuPageAttach", "mnuPageDelete", "mnuPageNext", "mnuPageRemoveNext", "mnuPageProtect",
        "mnuPageUnprotect", "mnuPageEncrypt", "mnuPageSetReminder", "mnuPageClearReminder",
        "mnuPageMakeHome", "mnuViewAttached", "mnuPageHistory"}) {
    SetActionEnabled(Action(QString::fromUtf8(name)), enabled);
  }
}

// clear() does not emit textEdited, so TitleChanged is reset here explicitly.
void MainForm::ClearTitle() {
  txtTitle->clear();
  TitleChanged = false;
}

}  // namespace quor
