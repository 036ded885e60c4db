// The rules of Page > New, Attach, Next, Remove Next, Delete and File > Save As Quorvane Page:
// which warning each gives for the page it finds, what Next takes from the target, the page
// shown after a delete, and the traces of a deleted page in the window's lists.
#ifndef QUOR_PAGECOMMANDS_CORE_CHAIN_COMMANDS_H_
#define QUOR_PAGECOMMANDS_CORE_CHAIN_COMMANDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mainwindow/core/markslist.h"
#include "mainwindow/core/mrulist.h"

namespace quor {

// What the browser shows, as the window's PageSource has it: 2 is a notebook page.
inline constexpr int kShowsNotebookPage = 2;

inline constexpr char kAttachNeedsPage[] =
    "You can only attach a new page to another Quorvane page.";
inline constexpr char kNextNeedsPage[] = "You can only attach a Quorvane page to another page.";
inline constexpr char kHasNextPage[] = "This page already has a next page.";
inline constexpr char kNoTarget[] = "No current target.";
inline constexpr char kTargetNotPage[] = "Target must be a Quorvane page.";
inline constexpr char kTargetIsNext[] = "Target is next page.";
inline constexpr char kRemoveNeedsPage[] = "Only a Quorvane page can have an attached page.";
inline constexpr char kNoNextPage[] = "No next page.";
inline constexpr char kAttachmentRemoved[] = "Attachment is removed.";
inline constexpr char kAlreadyQuorPage[] = "This is already a Quorvane page.";
inline constexpr char kDeleteNeedsPage[] = "You can only delete a Quorvane page.";
inline constexpr char kDeleteProtected[] = "This page is protected and cannot be deleted.";
inline constexpr char kDeleteHomePage[] =
    "You cannot delete the Home Page.\r\n\r\nSet another Home Page first if you want to delete "
    "this page.";
inline constexpr char kDeleteQuestion[] = "Delete this page?";

enum class ChainCommand { kNew, kAttach, kNext, kRemoveNext, kSaveAsQuorPage, kDelete };

// The state a command looks at before it does anything.
struct ChainPageState {
  int page_source = kShowsNotebookPage;
  int32_t key = 0;          // 0: a page not stored yet
  int32_t next_record = 0;  // 0: no next page
  std::string target;       // the link target, Windows-1252; empty for none
  bool is_protected = false;
  bool home_page = false;
};

// The warning that refuses `command` for `page` (the first check that fails, Windows-1252,
// kNoCurrentPage included), or nothing when the command may go on.
std::optional<std::string> ChainCommandRefusal(ChainCommand command, const ChainPageState& page);

// The page number Page > Next makes the next page: the whole number after "quor:" in a target
// that passed the checks (0 when there is none).
int32_t TargetPageNumber(std::string_view target);

// The page shown after a delete: the old next page, else the old previous page, else 0 (the
// home page).
int32_t PageAfterDelete(int32_t next_record, int32_t previous_record);

// Takes page `record` out of the window's lists: its link "quor:" + record from the back list,
// the recent pages and the marks (an unmarked page is no error), its number from the reminders,
// and the target when it names the page.
void ForgetDeletedPage(int32_t record, MRUlist& back_list, MRUlist& recent_list,
                       MRUlist& reminder_list, MarksList& marks, std::string& target);

}  // namespace quor

#endif  // QUOR_PAGECOMMANDS_CORE_CHAIN_COMMANDS_H_
