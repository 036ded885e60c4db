/*
 * Decides whether a chain command may run and which warning refuses it, reads a page number out of
 * a "quor:" link target, chooses the page shown after a delete, and removes a deleted page's link
 * from the window's lists, all without touching the window itself. ChainCommands fills a
 * ChainPageState from the shown page and passes it to ChainCommandRefusal before Attach, Next,
 * Remove Next and Save As act. Page > Next then takes its number from TargetPageNumber, the same
 * function the refusal used to vet that target. The helpers share only the "quor:" scheme
 * constant.
 */
#include "pagecommands/core/chain_commands.h"

#include <cctype>

#include "pagecommands/core/command_message.h"

namespace quor {

namespace {

constexpr std::string_view kQuorScheme = "quor:";

// The comparison is case-sensitive, so "QUOR:6" does not count as a page link.
bool StartsWithScheme(std::string_view link) {
  return link.size() >= kQuorScheme.size() && link.substr(0, kQuorScheme.size()) == kQuorScheme;
}

std::string QuorLink(int32_t record) { return std::string(kQuorScheme) + std::to_string(record); }

}  // namespace

// Checks run in the order written and the first that fails is returned. For example, Delete on a
// protected home page returns kDeleteProtected, because is_protected is tested before home_page.
std::optional<std::string> ChainCommandRefusal(ChainCommand command, const ChainPageState& page) {
  const bool notebook_page = page.page_source == kShowsNotebookPage;
  switch (command) {
    case ChainCommand::kNew:
      return std::nullopt;
    case ChainCommand::kAttach:
      if (!notebook_page) return kAttachNeedsPage;
      if (page.key <= 0) return kNoCurrentPage;
      return std::nullopt;
    case ChainCommand::kNext:
      if (!notebook_page) return kNextNeedsPage;
      // A page that already has a next page is refused before its target is even looked at.
      if (page.next_record != 0) return kHasNextPage;
      if (page.target.empty()) return kNoTarget;
      // A target that names no page number cannot become a next page either.
      if (!StartsWithScheme(page.target) || TargetPageNumber(page.target) <= 0) {
        return kTargetNotPage;
      }
      return std::nullopt;
    case ChainCommand::kRemoveNext:
      if (!notebook_page) return kRemoveNeedsPage;
      if (page.next_record == 0) return kNoNextPage;
      return std::nullopt;
    case ChainCommand::kSaveAsQuorPage:
      if (notebook_page) return kAlreadyQuorPage;
      return std::nullopt;
    case ChainCommand::kDelete:
      if (!notebook_page) return kDeleteNeedsPage;
      if (page.key <= 0) return kNoCurrentPage;
      if (page.is_protected) return kDeleteProtected;
      if (page.home_page) return kDeleteHomePage;
      return std::nullopt;
  }
  // Reached only for a value outside the enum.
  return std::nullopt;
}

int32_t TargetPageNumber(std::string_view target) {
  if (!StartsWithScheme(target)) return 0;
  std::string_view rest = target.substr(kQuorScheme.size());
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  int64_t n = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) {
    n = n * 10 + (rest[digits] - '0');
    // The limit is checked after each digit, so n stays far below the int64 range. "quor:1000000"
    // gives 0.
    if (n > 999999) return 0;  // record numbers end at 999,999
    ++digits;
  }
  if (digits == 0) return 0;
  rest.remove_prefix(digits);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return rest.empty() ? static_cast<int32_t>(n) : 0;
}

// For example, (5, 3) gives 5, (0, 3) gives 3 and (0, 0) gives 0.
int32_t PageAfterDelete(int32_t next_record, int32_t previous_record) {
  if (next_record != 0) return next_record;
  if (previous_record != 0) return previous_record;
  return 0;
}

void ForgetDeletedPage(int32_t record, MRUlist& back_list, MRUlist& recent_list,
                       MRUlist& reminder_list, MarksList& marks, std::string& target) {
  const std::string link = QuorLink(record);
  back_list.Delete(link);
  recent_list.Delete(link);
  reminder_list.Delete(std::to_string(record));
  try {
    // Deleting an unmarked link throws ListError; catching it lets the target check below still
    // run.
    marks.Delete(link);
  } catch (const ListError&) {
    // The page was not marked.
  }
  if (target == link) target.clear();
}

}  // namespace quor
