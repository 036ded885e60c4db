// Finding the data directory at start, and the blank page that notebook pages are shown in.
#ifndef QUOR_MAINWINDOW_CORE_DATA_DIR_H_
#define QUOR_MAINWINDOW_CORE_DATA_DIR_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quor {

// Magic number: the first item of "datadir.kzd".
constexpr int32_t kDataDirMagic = 231;
constexpr char kDataDirFileName[] = "datadir.kzd";

// The lookup of a data directory file in ProgramDir. The window's start goes through FindDataDir,
// which takes a name given on the command line from the current directory and refuses one it
// cannot use; with an empty command line the two agree.
//
// The data directory (ending with "/"), or empty text.
//   command_line: the program's arguments; trimmed of blanks, when not empty it names the
//     data directory file instead of "datadir.kzd". A relative name is taken in ProgramDir.
//   ProgramDir: the program's directory, ending with "/".
//   registry_data_dir: called only when the data directory file does not exist; returns the
//     stored "DataDir" setting (the window reads QSettings "Quorvane"/"Quorvane", group
//     "Settings", key "DataDir"), empty when there is none.
//   warn: receives the message to show when the file exists but cannot be read:
//     "Error reading data path" CR LF followed by "Bad magic number" (a first item that is
//     not the whole number 231) or the reader's error (an empty file, no second item).
// A file whose first item is 231 gives NormalizeDir of its second item. A file that exists
// but cannot be opened gives empty text without a message. Never throws on file contents.
std::string GetDataDir(std::string_view command_line, const std::string& ProgramDir,
                       const std::function<std::string()>& registry_data_dir,
                       const std::function<void(const std::string&)>& warn);

// Where the notebook to open was named.
enum class DataDirSource {
  kNone,               // nothing names one: the per-user notebook of a first run
  kCommandLineFile,    // a data directory file named on the command line
  kCommandLineFolder,  // a notebook folder named on the command line
  kDataDirFile,        // "datadir.kzd" in ProgramDir
  kSetting,            // the stored "DataDir" setting
};

struct DataDirFound {
  DataDirSource source = DataDirSource::kNone;
  std::string data_dir;  // ends with "/" unless empty
  std::string named;     // the absolute name of the file or folder that names it, when one does
  std::string error;     // not empty: the command line names nothing usable; the message to show
};

// The start's lookup of the data directory.
//   command_line: the program's arguments (blanks around them trimmed). When not empty it names
//     a notebook folder or a data directory file; a relative name is taken in current_dir (ends
//     with "/"). A name that does not exist, cannot be read, or is a file that is no data
//     directory file gives `error`: "Error reading data path" CR LF the name CR LF the reason.
//     The setting and "datadir.kzd" are then not looked at.
//   Otherwise GetDataDir with an empty command line: "datadir.kzd" in ProgramDir (its warnings
//   go to `warn`), else the stored setting, else nothing (source kNone).
DataDirFound FindDataDir(std::string_view command_line, const std::string& current_dir,
                         const std::string& ProgramDir,
                         const std::function<std::string()>& registry_data_dir,
                         const std::function<void(const std::string&)>& warn);

// What a data directory holds, as far as the start cares.
enum class NotebookState {
  kMissing,  // the folder does not exist
  kEmpty,    // the folder exists and holds neither data file nor record index
  kPresent,  // anything else: the notebook is opened, and its open reports what is wrong
};

// Looks at DataDir + "quor.qdb" and "quor.ix0". An empty DataDir (bare file names in the
// current directory) counts as kPresent.
NotebookState GetNotebookState(const std::string& DataDir);

// What the start does with the data directory it found.
enum class StartAction {
  kOpen,       // open the notebook
  kCreate,     // make a new notebook with its welcome page, without asking, then open it
  kAskCreate,  // ask CreateQuestion; Yes: as kCreate; No: show NotCreatedMessage and end
  kFail,       // show the lookup's error and end
};

struct StartChoice {
  StartAction action = StartAction::kOpen;
  // Record the data directory as the "DataDir" setting once its notebook has opened (first run).
  bool record_setting = false;
};

// The decision table of the start:
//   source \ state      kMissing     kEmpty       kPresent
//   kNone (first run)   kCreate+rec  kCreate+rec  kOpen+rec
//   kSetting            kAskCreate   kAskCreate   kOpen
//   kDataDirFile        kAskCreate   kAskCreate   kOpen
//   kCommandLineFile    kAskCreate   kAskCreate   kOpen
//   kCommandLineFolder  kFail        kAskCreate   kOpen
// and kFail whenever `lookup_error` is set. A named folder that is missing is a typing error,
// never a reason to make folders; a configured one that went away is offered back.
StartChoice ChooseStart(DataDirSource source, NotebookState state, bool lookup_error);

// "The notebook folder does not exist:" (kMissing) or "There is no notebook in this folder:"
// (kEmpty), CR LF, DataDir, CR LF CR LF, "Create a new notebook there?".
std::string CreateQuestion(const std::string& DataDir, NotebookState state);

// The message after a No: "No notebook was opened: Quorvane ends." CR LF "The notebook folder "
// DataDir CR LF "is named in " where_named ".", where where_named says which file or setting
// names it.
std::string NotCreatedMessage(const std::string& DataDir, const std::string& where_named);

// Writes FileName as the single line
// "<HTML><HEAD><TITLE>" TheTitle "</TITLE></HEAD><BODY></BODY></HTML>" CR LF, replacing any
// earlier file whole. Throws std::runtime_error with a message naming the file on failure.
void MakeBlank(const std::string& FileName, std::string_view TheTitle);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_DATA_DIR_H_
