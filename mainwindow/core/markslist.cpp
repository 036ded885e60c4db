/*
 * Implements MarksList on a vector of (link, title) pairs in mark order; 1-based positions from
 * callers map to vector index minus one. Every failure goes through Fail, so each one throws
 * ListError with the same error number.
 */
#include "mainwindow/core/markslist.h"

#include <algorithm>

namespace quor {

namespace {

// [[noreturn]] lets callers treat Fail as leaving the function, so no return follows its calls.
[[noreturn]] void Fail(const char* message) { throw ListError(message, kMarksListErrorNumber); }

}  // namespace

void MarksList::Clear() { marks_.clear(); }

std::string MarksList::item(int32_t i) const {
  if (i < 1 || i > Count()) return std::string();
  return marks_[static_cast<size_t>(i) - 1].first;
}

std::string MarksList::Title(int32_t i) const {
  if (i < 1 || i > Count()) return std::string();
  return marks_[static_cast<size_t>(i) - 1].second;
}

void MarksList::Add(std::string_view s, std::string_view t) {
  // The duplicate check comes before the capacity check, so a full list still answers "Already
  // marked." for a repeated link. Neither check changes the list before throwing.
  for (const auto& m : marks_) {
    if (m.first == s) Fail("Already marked.");
  }
  if (Count() >= kMaxMarks) Fail("No room for additional marks.");
  marks_.emplace_back(std::string(s), std::string(t));
}

void MarksList::Delete(std::string_view s) {
  auto it = std::find_if(marks_.begin(), marks_.end(), [&](const auto& m) { return m.first == s; });
  if (it == marks_.end()) Fail("Not marked.");
  marks_.erase(it);
}

void MarksList::Kill(int32_t k) {
  if (k < 1 || k > Count()) Fail("Not a valid list item.");
  marks_.erase(marks_.begin() + (k - 1));
}

}  // namespace quor
