/*
 * Decides whether a notebook is opened read-only by checking write access to its folder and its
 * three files. It also names a per-user folder for such a notebook from the path and a stable
 * hash, and sets which commands and edit states a read-only notebook allows. The folder's answer
 * is passed into each file check, so a missing file counts as writable only when the folder is.
 */
#include "mainwindow/core/notebook_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace quor {
namespace {

constexpr size_t kMaxFolderNameLength = 40;

// Whether the file can be written; a missing one can be when its folder can.
bool Writable(const std::string& path, bool folder_writable) {
  // An empty DataDir is checked as "."; AT_EACCESS makes the check use the effective ids.
  const char* name = path.empty() ? "." : path.c_str();
  if (::faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0) return true;
  // ENOENT means the file can still be made when the folder takes new files; any other failure is
  // refusal.
  return errno == ENOENT && folder_writable;
}

bool KeptInName(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// FNV-1a, 64 bits: small, and the same on every machine and in every build, so a notebook
// finds its folder again.
uint64_t PathHash(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

NotebookAccess GetNotebookAccess(const std::string& DataDir) {
  NotebookAccess access;
  access.folder = Writable(DataDir, false);
  access.data = Writable(DataDir + "quor.qdb", access.folder);
  access.index = Writable(DataDir + "quor.ix0", access.folder);
  access.lock = Writable(DataDir + "quor.lck", access.folder);
  return access;
}

bool OpenReadOnly(const NotebookAccess& access) {
  return !(access.folder && access.data && access.index && access.lock);
}

std::string NotebookConfigFolderName(const std::string& DataDir) {
  std::string path = DataDir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string name;
  for (unsigned char c : last) {
    // Stops after 40 characters; each byte of a multi-byte character becomes its own "_", so
    // "café" gives "caf__".
    if (name.size() == kMaxFolderNameLength) break;
    name.push_back(KeptInName(c) ? static_cast<char>(c) : '_');
  }
  // "." and ".." are no names of their own.
  if (name.find_first_not_of('.') == std::string::npos) name = "notebook";
  char digits[17];
  // 16 hex digits and the terminator fill the 17 bytes; the hash is of the whole stripped path,
  // not just the last name.
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(PathHash(path)));
  return name + "-" + digits;
}

std::string SettingsFileToRead(const std::string& own_ini, const std::string& notebook_ini) {
  std::error_code ec;
  // The error_code forms do not throw; a failed check counts as absent.
  if (std::filesystem::exists(own_ini, ec)) return own_ini;
  if (std::filesystem::is_regular_file(notebook_ini, ec)) return notebook_ini;
  return own_ini;
}

bool CommandWritesNotebook(std::string_view name) {
  static constexpr std::string_view kWriting[] = {
      "mnuFileSaveAsQuor", "mnuFileCompact", "mnuFileReindex",     "EditPage",
      "EditDone",          "EditUndo",       "EditRedo",           "mnuEditCut",
      "mnuEditPaste",      "tbEdit",         "mnuPageNew",         "mnuPageAttach",
      "mnuPageDelete",     "mnuPageNext",    "mnuPageRemoveNext",  "mnuPageProtect",
      "mnuPageUnprotect",  "mnuPageEncrypt", "mnuPageSetReminder", "mnuPageClearReminder",
      "mnuPageMakeHome",   "mnuPageHistory",
      // Import Files... stores new pages.
      "mnuFileImport",
  };
  if (std::find(std::begin(kWriting), std::end(kWriting), name) != std::end(kWriting)) return true;
  // Inserting and formatting change the page being edited.
  return StartsWith(name, "mnuInsert") || StartsWith(name, "mnuFormat") ||
         StartsWith(name, "mnuTable");
}

int AllowedEditState(int requested, bool read_only) {
  constexpr int kReadOnlyState = 0;
  constexpr int kNoStateYet = 3;
  // State 3 passes through so a read-only window can still start without a page; 1 and 2 become 0.
  if (!read_only || requested == kNoStateYet) return requested;
  return kReadOnlyState;
}

}  // namespace quor
