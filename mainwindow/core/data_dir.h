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

// Writes FileName as the single line
// "<HTML><HEAD><TITLE>" TheTitle "</TITLE></HEAD><BODY></BODY></HTML>" CR LF, replacing any
// earlier file whole. Throws std::runtime_error with a message naming the file on failure.
void MakeBlank(const std::string& FileName, std::string_view TheTitle);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_DATA_DIR_H_
