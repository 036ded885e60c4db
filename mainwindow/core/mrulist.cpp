/*
 * Implements MRUlist on a vector kept oldest first, so the newest entry is the last element and
 * index k maps to element k-1. Add calls Delete to remove an entry with the same page before
 * checking capacity, so re-adding an existing page never evicts the oldest entry.
 */
#include "mainwindow/core/mrulist.h"

#include <algorithm>

namespace quor {

void MRUlist::Initialize(int32_t ListSize) {
  if (ListSize < 0 || ListSize > kMaxMruListSize) {
    throw std::invalid_argument("MRUlist capacity out of range");
  }
  list_size_ = ListSize;
  entries_.clear();
  // Reserving the capacity up front means later emplace_back calls in Add do not reallocate.
  entries_.reserve(static_cast<size_t>(ListSize));
}

void MRUlist::Add(std::string_view ThisPage, std::string_view ThisTitle) {
  // With capacity 0 every Add does nothing, so a default-constructed list stays empty.
  if (ThisPage.empty() || list_size_ == 0) return;
  Delete(ThisPage);
  // Erasing the front shifts every entry; with capacity 3 holding a, b, c, adding d removes a and
  // leaves b, c, d.
  if (entries_.size() >= static_cast<size_t>(list_size_)) entries_.erase(entries_.begin());
  entries_.emplace_back(std::string(ThisPage), std::string(ThisTitle));
}

void MRUlist::Delete(std::string_view ThisPage) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const auto& e) { return e.first == ThisPage; });
  if (it != entries_.end()) entries_.erase(it);
}

std::string MRUlist::Back() {
  if (entries_.empty()) throw ListError("MRU list was empty", kMruListErrorNumber);
  // The single entry is the page being shown: there is nowhere to go back to.
  if (entries_.size() == 1) return std::string();
  // Drops the page being shown and returns the one before it: with 1, 3, 2 this removes 2 and
  // returns 3.
  entries_.pop_back();
  return entries_.back().first;
}

int16_t MRUlist::FindLast() const { return static_cast<int16_t>(entries_.size()); }

std::string MRUlist::Page(int32_t k) const {
  if (k < 1 || static_cast<size_t>(k) > entries_.size()) return std::string();
  return entries_[static_cast<size_t>(k) - 1].first;
}

std::string MRUlist::Title(int32_t k) const {
  if (k < 1 || static_cast<size_t>(k) > entries_.size()) return std::string();
  return entries_[static_cast<size_t>(k) - 1].second;
}

}  // namespace quor
