/*
 * Carries out the Page > History rules. HistoryAvailable decides from the page state whether the
 * command can be used. RestoreRefusal adds the protected and sealed checks on top of it.
 * DescribeVersion turns a copy's stored time, title and size into a list row. VersionProblem maps
 * the store's messages to the dialog's texts, and CompactQuestion builds the compaction question.
 * Thousands is shared by the size column and the version count.
 */
#include "pagecommands/core/page_history.h"

#include <cctype>

#include "store/page_copies.h"

namespace quor {
namespace {

// The page_source of a notebook page, the same value as HistoryPageState's default.
constexpr int kPageSourceDatabase = 2;
constexpr size_t kStampLength = 14;
// The store's kWrongPassword (store/quordb.h, which needs the cipher library).
constexpr std::string_view kStoreWrongPassword = "Wrong password.";

// Puts a comma before each group of three digits counted from the right. For 1234567, the seven
// digits get commas before positions 1 and 4, giving "1,234,567".
std::string Thousands(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

}  // namespace

bool HistoryAvailable(const HistoryPageState& page) {
  return page.page_source == kPageSourceDatabase && page.key > 0 && !page.read_only;
}

std::optional<CommandMessage> RestoreRefusal(const HistoryPageState& page) {
  // Availability is checked first, so a protected page that is not a stored notebook page gets
  // kHistoryOnlyForPages.
  if (!HistoryAvailable(page)) return CommandMessage{Notice::kWarning, kHistoryOnlyForPages};
  if (page.is_protected) return CommandMessage{Notice::kWarning, kRestoreProtected};
  if (page.sealed) return CommandMessage{Notice::kWarning, kRestoreSealed};
  return std::nullopt;
}

VersionRow DescribeVersion(std::string_view modified, std::string_view title, int64_t text_size,
                           bool encrypted) {
  VersionRow row;
  // A stamp must be exactly 14 digits, and its first eight (the date) must not all be zero.
  // Otherwise the row shows "(no date)".
  bool stamp = modified.size() == kStampLength && modified.substr(0, 8) != "00000000";
  for (char c : modified) stamp = stamp && std::isdigit(static_cast<unsigned char>(c));
  if (stamp) {
    // MMddyyyyhhmmss
    row.stored = std::string(modified.substr(4, 4)) + "-" + std::string(modified.substr(0, 2)) +
                 "-" + std::string(modified.substr(2, 2)) + " " +
                 std::string(modified.substr(8, 2)) + ":" + std::string(modified.substr(10, 2)) +
                 ":" + std::string(modified.substr(12, 2));
  } else {
    row.stored = "(no date)";
  }
  row.title = std::string(title);
  // Only a size of exactly 1 is singular, so 0 gives "0 bytes".
  row.size = Thousands(text_size) + (text_size == 1 ? " byte" : " bytes");
  if (encrypted) row.size += " (encrypted)";
  return row;
}

std::string VersionProblem(std::string_view store_message) {
  if (store_message == kStoreWrongPassword) return kVersionWrongPassword;
  // The store's no-password text, kVersionNeedsPassword, is shown as kVersionNotOpened. Any other
  // message passes through unchanged.
  if (store_message == kVersionNeedsPassword) return kVersionNotOpened;
  return std::string(store_message);
}

std::string CompactQuestion(int64_t earlier_versions) {
  std::string q =
      "Compacting removes deleted records so the database will take up less disk space.";
  // With 0 versions no middle part is added, so the question keeps only its first and last
  // sentences. A negative count means the number is unknown, so that text leaves the number out.
  if (earlier_versions == 1) {
    q += "\r\n\r\nThe one earlier version of a page that Page > History lists will be gone: it "
         "cannot be restored afterwards.";
  } else if (earlier_versions > 1) {
    q += "\r\n\r\nThe " + Thousands(earlier_versions) +
         " earlier versions of pages that Page > History lists will be gone: they cannot be "
         "restored afterwards.";
  } else if (earlier_versions < 0) {
    q += "\r\n\r\nThe earlier versions of pages that Page > History lists will be gone: they "
         "cannot be restored afterwards.";
  }
  return q + "\r\n\r\nCompact the database now?";
}

}  // namespace quor
