// A notebook the user may read but not write (a read-only folder, read-only media, another
// user's files) is opened read-only: pages, lists, search and Back work, nothing that would
// change the notebook's files is offered, and the window's own files go elsewhere: the
// settings, the reminder files, the list pages and the log to the user's own folder for that
// notebook, the engine's command and answer files to a private temporary folder.
#ifndef QUOR_MAINWINDOW_CORE_NOTEBOOK_ACCESS_H_
#define QUOR_MAINWINDOW_CORE_NOTEBOOK_ACCESS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quor {

// The status bar's word for a notebook opened read-only.
inline constexpr char kReadOnlyStatus[] = "Read-only";

// Whether this process may write what a notebook's window writes. A file that does not exist
// counts as writable when the folder is (it can be made).
struct NotebookAccess {
  bool folder = true;  // the data directory: settings, list pages, compaction's new files
  bool data = true;    // "quor.qdb"
  bool index = true;   // "quor.ix0"
  bool lock = true;    // "quor.lck"
};

// Asks the system (with the process's effective ids, so a read-only mount refuses even root).
// An empty DataDir is the current directory.
NotebookAccess GetNotebookAccess(const std::string& DataDir);

// True unless every part can be written: a notebook that can only partly be written is opened
// read-only rather than failing half-way through a change.
bool OpenReadOnly(const NotebookAccess& access);

// The name of the user's own folder for a read-only notebook: the notebook folder's last name
// (letters, digits, ".", "-" and "_" kept, anything else "_", at most 40 characters, "notebook"
// when nothing is left) and "-" and 16 hexadecimal digits of a hash of the whole path, so that
// two notebooks of the same name keep apart. A final "/" makes no difference. Example:
// "/media/disc/Notes/" gives "Notes-" and the 16 digits.
std::string NotebookConfigFolderName(const std::string& DataDir);

// The hash of a notebook's path in the names above: the same on every machine and in every
// build.
uint64_t PathHash(std::string_view text);

// The settings file a read-only notebook starts from: the user's own copy when there is one,
// else the notebook's own "quor.ini" (its marks and recent pages), else own_ini (defaults).
std::string SettingsFileToRead(const std::string& own_ini, const std::string& notebook_ini);

// Whether the command (a menu entry's or toolbar button's object name) would change the
// notebook: such commands stay disabled while it is open read-only. Marks, page style and the
// link target are the user's own settings and stay available; so do Save As and Print, which
// write files the user chooses.
bool CommandWritesNotebook(std::string_view name);

// The edit state the window takes when `requested` is asked for (0 read only, 1 ready to edit,
// 2 editing, 3 none yet): a read-only notebook never leaves 0 once a page is shown.
int AllowedEditState(int requested, bool read_only);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_NOTEBOOK_ACCESS_H_
