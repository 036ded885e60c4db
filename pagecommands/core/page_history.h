// The rules of Page > History: when the command and its Restore can be used, how each earlier
// version is listed, what the dialog says of a version that does not open, and the question of
// File > Compact Database, which drops the earlier versions.
#ifndef QUOR_PAGECOMMANDS_CORE_PAGE_HISTORY_H_
#define QUOR_PAGECOMMANDS_CORE_PAGE_HISTORY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pagecommands/core/command_message.h"

namespace quor {

inline constexpr char kNoEarlierVersions[] =
    "This page has no earlier versions.\r\n\r\nEach time a page is stored, the copy it replaces "
    "is kept as an earlier version until the database is compacted.";
inline constexpr char kHistoryOnlyForPages[] =
    "Only a stored Quorvane page has a history.";
inline constexpr char kRestoreProtected[] =
    "This page is protected: unprotect it to restore an earlier version.";
inline constexpr char kRestoreSealed[] =
    "This page was not opened with its password: open it to restore an earlier version.";
inline constexpr char kVersionNotOpened[] =
    "This version is encrypted and was not opened: its password was not given.";
inline constexpr char kVersionWrongPassword[] =
    "This version does not open with the password given: it may have been stored under an "
    "earlier password of the page.";

// What the command looks at of the shown page and the notebook.
struct HistoryPageState {
  int page_source = 2;  // 2: a notebook page; list pages, web pages and files are not
  int32_t key = 0;      // 0: a new page not stored yet
  bool read_only = false;
  bool is_protected = false;
  bool sealed = false;  // encrypted and not opened with its password
};

// Whether Page > History can be used: a stored notebook page in a notebook that can be written.
bool HistoryAvailable(const HistoryPageState& page);
// Why Restore cannot store a version as the page's text (nothing when it can): the store
// refuses a protected page, and a page not opened has no password to seal the version under.
std::optional<CommandMessage> RestoreRefusal(const HistoryPageState& page);

// One row of the dialog's list; texts in Windows-1252.
struct VersionRow {
  std::string stored;  // "yyyy-mm-dd hh:mm:ss", or "(no date)"
  std::string title;
  std::string size;  // "1,234 bytes", "1 byte"; " (encrypted)" added for an encrypted copy
};
// `modified` is the copy's stored time "MMddyyyyhhmmss".
VersionRow DescribeVersion(std::string_view modified, std::string_view title, int64_t text_size,
                           bool encrypted);

// What the dialog shows instead of a version the store could not read, from the store's
// message: a wrong password, no password, or the store's own text.
std::string VersionProblem(std::string_view store_message);

// The question of File > Compact Database. It names what compaction takes from Page > History;
// without earlier versions it is the question as it always was. earlier_versions < 0: the
// number is not known.
std::string CompactQuestion(int64_t earlier_versions);

}  // namespace quor

#endif  // QUOR_PAGECOMMANDS_CORE_PAGE_HISTORY_H_
