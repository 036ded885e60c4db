#include "mainwindow/core/data_dir.h"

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

constexpr char kReadError[] = "Error reading data path\r\n";

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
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

  std::ifstream file(path, std::ios::binary);
  if (!file) return std::string();
  std::ostringstream contents;
  contents << file.rdbuf();
  if (file.bad()) return std::string();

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
      if (warn) warn(std::string(kReadError) + "Bad magic number");
      return std::string();
    }
    return NormalizeDir(in.ReadText());
  } catch (const std::exception& e) {
    if (warn) warn(std::string(kReadError) + e.what());
    return std::string();
  }
}

void MakeBlank(const std::string& FileName, std::string_view TheTitle) {
  std::string text = "<HTML><HEAD><TITLE>";
  text += TheTitle;
  text += "</TITLE></HEAD><BODY></BODY></HTML>\r\n";
  WriteFileAtomic(FileName, text);
}

}  // namespace quor
