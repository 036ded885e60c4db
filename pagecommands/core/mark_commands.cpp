/*
 * Carries out Page > Mark, Unmark and Unmark By Number by turning the outcome of MarksList into a
 * CommandMessage. MarkPage makes its own checks before touching the list. A ListError from Add or
 * Delete becomes a warning with the list's own text, and the list is left as the failed call left
 * it. WholeNumber is shared by MarkNumberProblem and MarkNumber, so both read the typed text the
 * same way.
 */
#include "pagecommands/core/mark_commands.h"

#include <charconv>

namespace quor {
namespace {

// Only spaces and tabs count as blanks. Other whitespace makes the text fail as a number.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<int> WholeNumber(std::string_view text) {
  text = Trimmed(text);
  // std::from_chars does not accept a leading '+' for int, so it is dropped here. A lone "+" then
  // becomes empty and is rejected. A '-' is left for from_chars, so "-1" reads as -1.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Requiring the parse to end at the end of the text rejects "1x" and "1.". A value outside int
  // gives a non-zero errc and is rejected too.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

CommandMessage MarkPage(MarksList& Marks, std::string_view link, std::string_view title,
                        int special_link) {
  // The empty-link check comes before the special-link check, so an empty link always gets
  // kNoCurrentPage.
  if (link.empty()) return {Notice::kWarning, kNoCurrentPage};
  if (special_link == kMarkedListSpecialLink) return {Notice::kWarning, kCannotMark};
  try {
    Marks.Add(link, title);
  } catch (const ListError& e) {
    return {Notice::kWarning, e.what()};
  }
  return {Notice::kInfo, kPageMarked};
}

CommandMessage UnmarkPage(MarksList& Marks, std::string_view link) {
  try {
    Marks.Delete(link);
  } catch (const ListError& e) {
    return {Notice::kWarning, e.what()};
  }
  return {Notice::kInfo, kMarkRemoved};
}

std::optional<std::string> MarkNumberProblem(std::string_view text, int count) {
  const std::optional<int> n = WholeNumber(text);
  if (!n) return kNotANumber;
  if (*n < 1 || *n > count) return kNotAMarkNumber;
  return std::nullopt;
}

// A text that is not a number gives 0. A number outside the mark range, such as 21, is returned as
// it is.
int MarkNumber(std::string_view text) { return WholeNumber(text).value_or(0); }

}  // namespace quor
