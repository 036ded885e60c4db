// Earlier versions of a page. Storing an edited page appends its new copy and marks the old one
// "D"; the old copy stays in the data file until the notebook is compacted. These are the types
// QuorDB::Copies and QuorDB::ReadCopyAt give (they live in page_copies.cpp) and the few rules
// every reader of them shares.
#ifndef QUOR_STORE_PAGE_COPIES_H_
#define QUOR_STORE_PAGE_COPIES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

inline constexpr std::string_view kNoSuchVersion = "No such earlier version of this page.";
inline constexpr std::string_view kVersionNeedsPassword =
    "This version of the page is encrypted: it opens with the page's password.";

// One copy of a page as the data file holds it.
struct PageCopy {
  int64_t position = 0;  // 1-based position of its header line
  char status = 'A';     // as stored: 'A', 'P' or 'D'
  bool current = false;  // the copy the record index names: the page as it reads now
  bool encrypted = false;
  std::string modified;  // "MMddyyyyhhmmss" as stored
  std::string title;     // Windows-1252, as stored
  int64_t text_size = 0;  // bytes of the text (of the clear text for an encrypted copy)

  // The stored time as a date value; -1 when it is not a date.
  double Modified() const;
};

// Title and text of one copy, the text in clear.
struct PageCopyText {
  std::string title;
  std::string text;
};

// The earlier versions among a page's copies, newest first: every copy but the current one, in
// reverse file order (a store always appends, so a later copy is a later version). Version 1 is
// the one stored just before the page as it reads now.
std::vector<PageCopy> EarlierVersions(const std::vector<PageCopy>& copies);

// Bytes of the clear text behind a stored body: the body itself when plain, half the digits less
// the salt, nonce and authenticator when sealed (column 9 "2"), half the digits in the old form.
int64_t ClearTextSize(int cipher, int64_t body_size);

}  // namespace quor

#endif  // QUOR_STORE_PAGE_COPIES_H_
