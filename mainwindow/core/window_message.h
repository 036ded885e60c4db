// One window per notebook: a quorview started on a notebook that another quorview of the same
// user has open asks that window, over a local socket, to come to the front and show the page
// of its command line, and ends. This is the little that passes between the two.
//
//   request   "quorview show" [" " page] LF      page: 1 to 999999 in plain digits, as --page
//   answer    "quorview shown" LF
//
// Nothing else is accepted: a request the window cannot parse is dropped unanswered.
#ifndef QUOR_MAINWINDOW_CORE_WINDOW_MESSAGE_H_
#define QUOR_MAINWINDOW_CORE_WINDOW_MESSAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quor {

// The longest request or answer, line end included; a longer one is refused unread.
inline constexpr std::size_t kMaxWindowMessage = 32;
// How long a new quorview waits for the running window's answer, connecting included.
inline constexpr int kWindowAnswerTimeoutMs = 2000;

struct WindowRequest {
  int32_t page = 0;  // the page to show; 0: only come to the front
};

// The request's bytes, line end included. A page outside 1 to 999999 is left out.
std::string FormatWindowRequest(const WindowRequest& request);

// The request in `bytes` (everything read, line end included); nothing when the bytes are not
// exactly one request.
std::optional<WindowRequest> ParseWindowRequest(std::string_view bytes);

// The answer's bytes, line end included.
std::string FormatWindowAnswer();

// Whether `bytes` (everything read) is the answer.
bool IsWindowAnswer(std::string_view bytes);

// Whether a message ends where a line does: the reader stops there, or at kMaxWindowMessage.
bool WindowMessageComplete(std::string_view bytes);

// The folder a notebook is known by, whichever way it was named: the canonical path of
// DataDir (links resolved, no final "/"); DataDir without its final "/" when it cannot be
// resolved (a folder gone missing). An empty DataDir is the current directory.
std::string CanonicalNotebookFolder(const std::string& DataDir);

// The name of the local socket of the window that has the notebook in `folder` (as
// CanonicalNotebookFolder gives it) open, for user `uid`: "quorvane-" uid "-" and the 16
// hexadecimal digits of the folder's path hash.
std::string WindowServerName(uint32_t uid, const std::string& folder);

// Whether the store's refusal to open a notebook (the text it threw) says that another
// program holds it.
bool NotebookInUse(std::string_view open_error);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_WINDOW_MESSAGE_H_
