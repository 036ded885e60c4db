// The rules of Page > Mark, Unmark, Unmark All and Unmark By Number: what each command does
// to the marks and the message it gives.
#ifndef QUOR_PAGECOMMANDS_CORE_MARK_COMMANDS_H_
#define QUOR_PAGECOMMANDS_CORE_MARK_COMMANDS_H_

#include <optional>
#include <string>
#include <string_view>

#include "mainwindow/core/markslist.h"
#include "pagecommands/core/command_message.h"

namespace quor {

// The SpecialLink of the marked pages list ("##MARKED"), which cannot itself be marked.
inline constexpr int kMarkedListSpecialLink = 3;

inline constexpr char kRemoveAllMarks[] = "Remove all marks?";
inline constexpr char kPageMarked[] = "This page is now marked.";
inline constexpr char kMarkRemoved[] = "Mark removed";
inline constexpr char kCannotMark[] = "Cannot mark this page.";
inline constexpr char kNotANumber[] = "Not a valid number.";
inline constexpr char kNotAMarkNumber[] = "Not a valid mark number.";

// The number box of Unmark By Number takes at most this many characters.
inline constexpr int kMarkNumberLength = 2;

// Page > Mark: marks `link` (the shown page: "quor:" and its number, or the document's
// address; empty when nothing can be marked) with `title` (the title box). special_link is
// the window's SpecialLink for the shown page. Refusals: kNoCurrentPage for an empty link,
// kCannotMark on the marked pages list, or the list's own message ("Already marked.",
// "No room for additional marks."), each a warning, the marks unchanged. Success: kPageMarked
// as information.
CommandMessage MarkPage(MarksList& Marks, std::string_view link, std::string_view title,
                        int special_link);

// Page > Unmark: removes the mark of `link`. "Not marked." as a warning when it has none
// (an empty link included); kMarkRemoved as information otherwise.
CommandMessage UnmarkPage(MarksList& Marks, std::string_view link);

// Unmark By Number's check of the typed text against `count` marks: kNotANumber when the
// text is not a whole number (blanks around it and a sign allowed), kNotAMarkNumber when it
// is not from 1 to count; nothing when it names a mark.
std::optional<std::string> MarkNumberProblem(std::string_view text, int count);

// The mark number of a text that passed MarkNumberProblem.
int MarkNumber(std::string_view text);

}  // namespace quor

#endif  // QUOR_PAGECOMMANDS_CORE_MARK_COMMANDS_H_
