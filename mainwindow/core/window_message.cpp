/*
 * Builds and checks the bytes that pass between a new quorview and the window that already has the
 * same notebook open, and works out the local socket name where both of them meet. One side
 * formats the request and the other side parses it. Each message is at most kMaxWindowMessage
 * bytes and ends at its line feed, and WindowMessageComplete tells the reader when to stop.
 * CanonicalNotebookFolder gives every spelling of a notebook folder one form, so WindowServerName
 * hashes it to one socket name. NotebookInUse reads the store's open error.
 */
#include "mainwindow/core/window_message.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "mainwindow/core/notebook_access.h"
#include "mainwindow/core/restart.h"

namespace quor {
namespace {

constexpr std::string_view kRequestWord = "quorview show";
constexpr std::string_view kAnswer = "quorview shown\n";
constexpr std::string_view kServerPrefix = "quorvane-";
// The store's reason for a lock that another program holds.
constexpr std::string_view kInUseReason = "Database currently in use";

}  // namespace

std::string FormatWindowRequest(const WindowRequest& request) {
  std::string bytes(kRequestWord);
  // The page is sent only when its own decimal text passes the --page check. For example, 12 gives
  // "quorview show 12\n", while 0, -3 or 1000000 give the bare "quorview show\n".
  if (ParsePageOption(std::to_string(request.page))) bytes += " " + std::to_string(request.page);
  return bytes + "\n";
}

std::optional<WindowRequest> ParseWindowRequest(std::string_view bytes) {
  // The line feed must be the last byte, so a message that was cut short is refused. The 32-byte
  // limit counts the line feed.
  if (bytes.size() > kMaxWindowMessage || bytes.empty() || bytes.back() != '\n') {
    return std::nullopt;
  }
  bytes.remove_suffix(1);
  // substr clamps to the input, so a shorter input just compares unequal. "quorview showx" gets
  // past this check and is refused by the blank check below.
  if (bytes.substr(0, kRequestWord.size()) != kRequestWord) return std::nullopt;
  bytes.remove_prefix(kRequestWord.size());
  WindowRequest request;
  if (bytes.empty()) return request;
  if (bytes[0] != ' ') return std::nullopt;
  // Everything after the single blank must pass on its own, so a second blank, a '\r' or a second
  // '\n' makes the request fail.
  const std::optional<int32_t> page = ParsePageOption(bytes.substr(1));
  if (!page) return std::nullopt;
  request.page = *page;
  return request;
}

std::string FormatWindowAnswer() { return std::string(kAnswer); }

bool IsWindowAnswer(std::string_view bytes) { return bytes == kAnswer; }

bool WindowMessageComplete(std::string_view bytes) {
  // The reader stops at the first line feed, or after 32 bytes if a peer never sends one.
  return bytes.find('\n') != std::string_view::npos || bytes.size() >= kMaxWindowMessage;
}

std::string CanonicalNotebookFolder(const std::string& DataDir) {
  std::error_code ec;
  // An empty DataDir is resolved as "." so that it becomes the current directory's real path.
  const std::filesystem::path named(DataDir.empty() ? std::string(".") : DataDir);
  std::filesystem::path canonical = std::filesystem::canonical(named, ec);
  // If the path cannot be resolved, the name is kept as given. Trailing slashes are then trimmed,
  // but a lone "/" is left alone.
  std::string folder = ec ? DataDir : canonical.string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string WindowServerName(uint32_t uid, const std::string& folder) {
  char digits[17];
  // The buffer holds 16 hex digits plus the terminator, and the zero padding keeps the name's
  // length fixed.
  std::snprintf(digits, sizeof digits, "%016llx",
                static_cast<unsigned long long>(PathHash(folder)));
  return std::string(kServerPrefix) + std::to_string(uid) + "-" + digits;
}

bool NotebookInUse(std::string_view open_error) {
  // The search is for a substring because the reason follows the path lines in the error text.
  return open_error.find(kInUseReason) != std::string_view::npos;
}

}  // namespace quor
