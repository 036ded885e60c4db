// What a page command tells the user when it is done or refused: nothing, a warning, or an
// information message. The window shows it with the box of that kind.
#ifndef QUOR_PAGECOMMANDS_CORE_COMMAND_MESSAGE_H_
#define QUOR_PAGECOMMANDS_CORE_COMMAND_MESSAGE_H_

#include <string>

namespace quor {

enum class Notice { kNone, kWarning, kInfo };

struct CommandMessage {
  Notice kind = Notice::kNone;
  std::string text;  // Windows-1252, parts joined with CR LF

  bool operator==(const CommandMessage&) const = default;
};

// The warning of every page command that needs a stored page when the shown page has no
// record number (a new page not stored yet, or no notebook page at all).
inline constexpr char kNoCurrentPage[] =
    "No current Quorvane page.\r\n\r\nMany Quorvane commands require some content on the page "
    "first.";

}  // namespace quor

#endif  // QUOR_PAGECOMMANDS_CORE_COMMAND_MESSAGE_H_
