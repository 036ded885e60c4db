/*
 * Turns a page's key, title and stored text into the file name and body that Save As writes, and
 * builds the messages shown after a save. SavedPageName's result serves both as the file name and
 * as the TITLE text that SavedPageText wraps around the stored text. The three message functions
 * share Joined.
 */
#include "editor/core/save_print_files.h"

namespace quor {
namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kUntitledPrefix[] = "Quorvane Page ";

std::string Joined(std::string_view heading, std::string_view rest) {
  std::string out(heading);
  out += kCrLf;
  out += rest;
  return out;
}

}  // namespace

std::string SafeFileName(std::string_view text) {
  std::string out(text);
  // Each byte is looked at alone, so the bytes of a multibyte UTF-8 sequence, all above 0x7F,
  // never match a case and pass through.
  for (char& c : out) {
    switch (c) {
      case ':':
      case '/':
      case '\\':
      case '|':
      case '<':
        c = '_';
        break;
      case '"':
        c = '\'';
        break;
      default:
        break;
    }
  }
  return out;
}

std::string SavedPageName(int32_t Key, std::string_view Title) {
  // Only an empty title takes the numbered name; a title made wholly of replaced characters, such
  // as ":", still comes back as "_".
  if (Title.empty()) return kUntitledPrefix + std::to_string(Key);
  return SafeFileName(Title);
}

std::string SavedPageText(std::string_view name, std::string_view Text) {
  std::string out = "<HTML><HEAD><TITLE>";
  out += name;
  out += "</TITLE></HEAD><BODY>";
  out += kCrLf;
  out += Text;
  out += kCrLf;
  out += "</BODY></HTML>";
  out += kCrLf;
  return out;
}

// An empty path still yields the heading followed by CR LF.
std::string SavedAsMessage(std::string_view path) { return Joined(kSavedAs, path); }

std::string FileSaveErrorMessage(std::string_view reason) {
  return Joined(kFileSaveError, reason);
}

std::string DocumentSaveErrorMessage(std::string_view reason) {
  return Joined(kDocumentSaveError, reason);
}

}  // namespace quor
