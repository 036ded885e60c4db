#ifndef QUOR_MAINWINDOW_QUORW_H_
#define QUOR_MAINWINDOW_QUORW_H_

// quorw: the routines every window and dialog of quorview uses — the four message boxes, the
// help window, the About box, the Open file dialog and the check box helpers.
//
// Every message box and every file dialog goes through one replaceable seam, so tests answer
// them and see what was shown; without a seam installed the real Qt dialogs appear.
// Texts are QStrings; text that comes from the notebook's files is converted by the caller
// through the one conversion module (store/cp1252.h) before it gets here.

#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QIcon;
class QWidget;

namespace quor {

// Caption of every message box of the window program.
inline constexpr char kProgramTitle[] = "Quorvane 3";
// The maker's line and web address in the About box, and the product page that
// Help > Quorvane On The Web opens.
inline constexpr char kMakerLine[] = "The Quorvane developers";
inline constexpr char kMakerWebAddress[] = "https://quorvane.github.io/";
inline constexpr char kProductPage[] = "https://quorvane.github.io/";

// The application id shared by the desktop entry, the AppStream metainfo and the icon; main()
// gives it to QGuiApplication::setDesktopFileName so the desktop matches windows to the entry.
inline constexpr char kAppId[] = "io.github.quorvane.Quorvane";

// The program icon (for QApplication::setWindowIcon and the About box).
QIcon ProgramIcon();

// "3.08" for version 3.8: the major version, ".", the minor version as two digits.
QString VersionText();

// ---- Message boxes ----

enum class MessageKind { kWarning, kError, kInfo, kQuestion };

// The seam. A sink gets every box instead of the screen: the kind, the text (parts joined with
// CR LF as the callers give them) and returns the answer (only read for kQuestion: true = Yes).
using MessageSink = std::function<bool(MessageKind kind, const QString& text)>;
// Installs `sink` (an empty function restores the real boxes); returns the previous one.
MessageSink SetMessageSink(MessageSink sink);

// A box with the warning icon, caption "Quorvane 3", OK. The text also goes to the log.
void ShowWarning(const QString& text);
// A box with the error (stop) icon. The text also goes to the log.
void ShowError(const QString& text);
// A box with the information icon. Not logged.
void ShowInfo(const QString& text);
// A box with the question icon and Yes and No; true only when Yes was chosen (closing the box
// counts as No). Not logged.
bool AskYesNo(const QString& text);
// The same with No as the default button, for questions whose Yes risks the user's data.
bool AskYesNoDefaultNo(const QString& text);

// Where warnings and errors go besides the box. quorview points this at the log routines of
// mainwindow/core/quor_log.h once the log is set up; until then (and in tests) it may be empty.
// The text is handed over as the box shows it.
using LogSink = std::function<void(const QString& text)>;
void SetLogSink(LogSink sink);

// ---- Check boxes ----
void SetCheck(QCheckBox* box, bool flag);
bool CheckValue(const QCheckBox* box);

// ---- File dialogs ----

enum class FileDialogKind { kOpen, kSave };
// The seam for file dialogs: returns the chosen path, or nothing for a cancel. `filter` is in
// the notebook's form: "Web Page (*.htm;*.html)|*.htm;*.html" (pairs of caption and patterns
// separated by "|").
using FileDialogSink = std::function<std::optional<QString>(
    FileDialogKind kind, const QString& file_name, const QString& filter, const QString& title)>;
FileDialogSink SetFileDialogSink(FileDialogSink sink);

// Asks for a file name with the real dialog (or the seam). The Save dialog asks before
// overwriting. Returns the path, or nothing when cancelled.
std::optional<QString> AskFileName(QWidget* parent, FileDialogKind kind, const QString& file_name,
                                   const QString& filter, const QString& title);

// The Open dialog: shows it preset with *FileName; on a choice puts the path in *FileName and
// returns true; on a cancel returns false and leaves *FileName as it was.
bool ShowOpenDialog(QString* FileName, QWidget* dialog, const QString& Filter,
                    const QString& DialogTitle);

// A file dialog of a command's own (one with more controls) asks through the seam when it is
// set, and offers the filter in Qt's form ("Web Page (*.htm *.html);;All Files (*)").
bool FileDialogSinkSet();
QString QtFileFilter(const QString& filter);

// ---- Help ----

// Topic numbers of the help pages.
inline constexpr int kHelpMainForm = 2231;
inline constexpr int kHelpContents = 1040;
inline constexpr int kHelpSearch = 2151;    // frmSearch
inline constexpr int kHelpFind = 2171;      // frmFind
inline constexpr int kHelpNumber = 2182;    // frmNumber
inline constexpr int kHelpOptions = 2192;   // frmOptions
inline constexpr int kHelpGoto = 2205;      // frmGoto
inline constexpr int kHelpTable = 2214;     // InsertTableDlg
inline constexpr int kHelpFont = 2216;      // frmFont
inline constexpr int kHelpEnterUrl = 2229;  // EnterURL
inline constexpr int kHelpPwd = 2230;       // frmPwd
inline constexpr int kHelpDate = 2232;      // frmDate

// The folder holding the help pages, ending with "/": the "help/" folder next to the program
// when it has one (a build tree), else the installed share/quorvane/help/ beside the program's
// bin/ folder. Tests and odd installs may set it with SetHelpDir.
QString HelpDir();
void SetHelpDir(const QString& dir);
// The help page file of a topic number: HelpDir() + "topic" + n + ".htm".
QString HelpTopicFile(int n);
// The tutorial page (HelpDir() + "tutquor.htm"), opened by Help > Tutorial.
QString TutorialFile();

// Gives the form its help topic number. For a QDialog it also makes F1 open that topic (the
// main window gives F1 to its Help menu entry instead).
void SetHelpContext(QWidget* form, int n);
// The form's topic number, or 0 when it has none.
int HelpContext(const QWidget* form);
// Shows the help page of topic n in the help window (one window, reused, raised). A topic
// without a page shows the contents page with a note. Returns the help window.
QWidget* ShowHelpTopic(QWidget* form, int n);
// ShowHelpTopic with the form's own topic number; every dialog's Help button calls it.
QWidget* ShowFormHelp(QWidget* form);
// Closes every help window of the program (at shutdown).
void CloseHelp(QWidget* form = nullptr);
// The open help window, or null.
QWidget* HelpWindow();

// ---- About box ----
// Shows the About box (frmAbout, frmabout.h) modally, centred on `owner`.
void ShowAbout(QWidget* owner, const QString& program_dir, const QString& data_dir);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_QUORW_H_
