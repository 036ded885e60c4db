#include "mainwindow/core/data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "mainwindow/core/atomic_file.h"
#include "mainwindow/core/delimited.h"
#include "mainwindow/core/normalize_dir.h"

namespace quor {

namespace {

namespace fs = std::filesystem;

constexpr char kReadError[] = "Error reading data path\r\n";
constexpr char kDataFileName[] = "quor.qdb";
constexpr char kIndexFileName[] = "quor.ix0";

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Reads a data directory file: true with *dir set, or false with *reason (empty when the file
// could not be opened at all, with *open_error set to the system's text).
bool ReadDataDirFile(const std::string& path, std::string* dir, std::string* reason,
                     std::string* open_error) {
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *open_error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  std::ostringstream contents;
  contents << file.rdbuf();
  if (file.bad()) {
    *open_error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }

  try {
    DelimitedReader in(contents.str());
    // A missing first item is reported as the reader says; one that is there but is not the
    // number 231 (a text, or a number of any other value) means this is no data path file.
    if (in.AtEnd()) in.ReadNumber();
    bool magic = false;
    try {
      magic = in.ReadNumber() == kDataDirMagic;
    } catch (const DelimitedError&) {
    }
    if (!magic) {
      *reason = "Bad magic number";
      return false;
    }
    *dir = NormalizeDir(in.ReadText());
    return true;
  } catch (const std::exception& e) {
    *reason = e.what();
    return false;
  }
}

}  // namespace

std::string GetDataDir(std::string_view command_line, const std::string& ProgramDir,
                       const std::function<std::string()>& registry_data_dir,
                       const std::function<void(const std::string&)>& warn) {
  std::string name(TrimBlanks(command_line));
  if (name.empty()) name = kDataDirFileName;
  // A relative name lies in the program directory; an absolute one is used as it is.
  const std::string path = name.front() == '/' ? name : ProgramDir + name;

  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    const std::string stored = registry_data_dir ? registry_data_dir() : std::string();
    return stored.empty() ? std::string() : NormalizeDir(stored);
  }

  std::string dir, reason, open_error;
  if (ReadDataDirFile(path, &dir, &reason, &open_error)) return dir;
  if (!reason.empty() && warn) warn(std::string(kReadError) + reason);
  return std::string();
}

DataDirFound FindDataDir(std::string_view command_line, const std::string& current_dir,
                         const std::string& ProgramDir,
                         const std::function<std::string()>& registry_data_dir,
                         const std::function<void(const std::string&)>& warn) {
  DataDirFound found;
  const std::string name(TrimBlanks(command_line));
  if (name.empty()) {
    std::error_code ec;
    const bool have_file = std::filesystem::is_regular_file(ProgramDir + kDataDirFileName, ec);
    const std::string stored =
        have_file || !registry_data_dir ? std::string() : registry_data_dir();
    found.data_dir = GetDataDir(
        "", ProgramDir, [&stored] { return stored; }, warn);
    if (have_file) {
      found.source = DataDirSource::kDataDirFile;
      found.named = ProgramDir + kDataDirFileName;
    } else if (!stored.empty()) {
      found.source = DataDirSource::kSetting;
    }
    return found;
  }

  // The name as the user typed it, taken from where the program was started.
  found.named = name.front() == '/' ? name : current_dir + name;
  auto fail = [&](const std::string& reason) {
    found.error = std::string(kReadError) + found.named + "\r\n" + reason;
    return found;
  };
  struct stat st;
  if (::stat(found.named.c_str(), &st) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) {
    found.source = DataDirSource::kCommandLineFolder;
    // One folder, one spelling: "..", "." and links resolved, as the other names of it are
    // (the user's own folder of a read-only notebook is named after it).
    std::error_code ec;
    const fs::path real = fs::canonical(found.named, ec);
    found.data_dir = NormalizeDir(ec ? found.named : real.string());
    return found;
  }
  if (!S_ISREG(st.st_mode)) return fail("Not a data directory file or a notebook folder");
  std::string reason, open_error;
  if (!ReadDataDirFile(found.named, &found.data_dir, &reason, &open_error)) {
    found.data_dir.clear();
    return fail(reason.empty() ? open_error : reason);
  }
  found.source = DataDirSource::kCommandLineFile;
  return found;
}

NotebookState GetNotebookState(const std::string& DataDir) {
  if (DataDir.empty()) return NotebookState::kPresent;
  struct stat st;
  if (::stat(DataDir.c_str(), &st) != 0) {
    // Only a folder that is plainly not there is offered to be made; anything else (no access
    // to a parent folder, a file in the way) is left to the open, which reports it.
    return errno == ENOENT ? NotebookState::kMissing : NotebookState::kPresent;
  }
  if (!S_ISDIR(st.st_mode)) return NotebookState::kPresent;
  for (const char* name : {kDataFileName, kIndexFileName}) {
    if (::lstat((DataDir + name).c_str(), &st) == 0 || errno != ENOENT) {
      return NotebookState::kPresent;
    }
  }
  return NotebookState::kEmpty;
}

StartChoice ChooseStart(DataDirSource source, NotebookState state, bool lookup_error) {
  if (lookup_error) return {StartAction::kFail, false};
  if (source == DataDirSource::kNone) {
    return {state == NotebookState::kPresent ? StartAction::kOpen : StartAction::kCreate, true};
  }
  switch (state) {
    case NotebookState::kPresent:
      return {StartAction::kOpen, false};
    case NotebookState::kEmpty:
      return {StartAction::kAskCreate, false};
    case NotebookState::kMissing:
      break;
  }
  return {
      source == DataDirSource::kCommandLineFolder ? StartAction::kFail : StartAction::kAskCreate,
      false};
}

std::string CreateQuestion(const std::string& DataDir, NotebookState state) {
  const char* heading = state == NotebookState::kMissing ? "The notebook folder does not exist:"
                                                         : "There is no notebook in this folder:";
  return std::string(heading) + "\r\n" + DataDir + "\r\n\r\nCreate a new notebook there?";
}

std::string NotCreatedMessage(const std::string& DataDir, const std::string& where_named) {
  return "No notebook was opened: Quorvane ends.\r\nThe notebook folder " + DataDir +
         "\r\nis named in " + where_named + ".";
}

void MakeBlank(const std::string& FileName, std::string_view TheTitle) {
  std::string text = "<HTML><HEAD><TITLE>";
  text += TheTitle;
  text += "</TITLE></HEAD><BODY></BODY></HTML>\r\n";
  WriteFileAtomic(FileName, text);
}

}  // namespace quor
