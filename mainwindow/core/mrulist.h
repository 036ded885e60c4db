// MRUlist: a bounded most-recently-used list of (page, title) entries, newest last.
//
// The window keeps four of them: the Back list (40), the recently viewed pages (20), the
// recent search texts (10) and the pages whose reminder is due (50). Entries are numbered
// 1 to n, 1 the oldest and n the newest, with no gaps; no page text occurs twice (exact
// comparison, letter case included). An empty page text is never stored.
#ifndef QUOR_MAINWINDOW_CORE_MRULIST_H_
#define QUOR_MAINWINDOW_CORE_MRULIST_H_

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quor {

// Capacities of the window's four history lists.
constexpr int32_t kBackListSize = 40;
constexpr int32_t kRecentListSize = 20;
constexpr int32_t kSearchListSize = 10;
constexpr int32_t kReminderListSize = 50;
// Entries are addressed by 16-bit indexes, so no list holds more than this.
constexpr int32_t kMaxMruListSize = 32767;

// Error number of "MRU list was empty" (hexadecimal 800403E8).
constexpr int32_t kMruListErrorNumber = -2147220504;

// The failure of an operation of MRUlist or MarksList: what() is the message shown to the
// user, Number() the error number that goes with it.
class ListError : public std::runtime_error {
 public:
  ListError(const std::string& message, int32_t number)
      : std::runtime_error(message), number_(number) {}
  int32_t Number() const { return number_; }

 private:
  int32_t number_;
};

class MRUlist {
 public:
  // A list of capacity 0 (it ignores every Add) until Initialize is called.
  MRUlist() = default;
  explicit MRUlist(int32_t ListSize) { Initialize(ListSize); }

  // Sets the capacity and empties the list. Throws std::invalid_argument when ListSize is
  // outside 0 to kMaxMruListSize (a programmer error).
  void Initialize(int32_t ListSize);
  int32_t ListSize() const { return list_size_; }

  // Makes ThisPage the newest entry with title ThisTitle. An entry with the same page text
  // moves to the newest place and takes the new title; when the list is full the oldest
  // entry is dropped. An empty ThisPage is ignored. Never fails.
  void Add(std::string_view ThisPage, std::string_view ThisTitle);

  // Removes the entry whose page text equals ThisPage; nothing happens when there is none.
  void Delete(std::string_view ThisPage);

  // The page to go back to. With two or more entries the newest one (the page being shown)
  // is removed and the page of the new newest entry is returned; with a single entry the
  // result is empty and the entry stays. Throws ListError("MRU list was empty",
  // kMruListErrorNumber) when the list is empty.
  std::string Back();
  // True when Back has a page to return to: the list holds an entry before the newest one.
  // The Back command is enabled only then.
  bool CanGoBack() const { return entries_.size() >= 2; }

  // Index of the newest entry; 0 when the list is empty.
  int16_t FindLast() const;

  // Page text of entry k; empty when k is outside 1 to ListSize or the slot is empty.
  std::string Page(int32_t k) const;
  // Title of entry k when its page text is not empty; otherwise empty.
  std::string Title(int32_t k) const;

 private:
  int32_t list_size_ = 0;
  std::vector<std::pair<std::string, std::string>> entries_;  // oldest first
};

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_MRULIST_H_
