/*
 * Gives the refusal checks for Protect, Unprotect, Make Home, Encrypt and the password boxes. Each
 * returns the first check that fails as a warning, or nothing when the command can go ahead. The
 * checks run from page source to record number to page state, so a page that is not a notebook
 * page always gets its command's "only pages" message first.
 */
#include "pagecommands/core/protect_commands.h"

namespace quor {
namespace {

// The page_source of a notebook page. Any other source is refused before the other fields are
// looked at.
constexpr int kPageDatabase = 2;

CommandMessage Warning(const char* text) { return {Notice::kWarning, text}; }

}  // namespace

std::optional<CommandMessage> ProtectRefusal(const PageState& page) {
  if (page.page_source != kPageDatabase) return Warning(kOnlyProtectPages);
  if (page.key <= 0) return Warning(kNoCurrentPage);
  if (page.is_protected) return Warning(kAlreadyProtected);
  return std::nullopt;
}

std::optional<CommandMessage> UnprotectRefusal(const PageState& page) {
  if (page.page_source != kPageDatabase) return Warning(kOnlyUnprotectPages);
  // A new page is never protected: no record number check is needed.
  if (!page.is_protected) return Warning(kNotProtected);
  return std::nullopt;
}

std::optional<CommandMessage> MakeHomeRefusal(const PageState& page) {
  if (page.page_source != kPageDatabase) return Warning(kHomeMustBePage);
  if (page.key <= 0) return Warning(kNoCurrentPage);
  // MakeHomeRefusal refuses an encrypted page, and EncryptRefusal refuses the home page. Together
  // they keep the two states apart whichever command comes first.
  if (page.encrypted) return Warning(kEncryptedCannotBeHome);
  return std::nullopt;
}

std::optional<CommandMessage> EncryptRefusal(const PageState& page) {
  if (page.page_source != kPageDatabase) return Warning(kOnlyEncryptPages);
  if (page.key <= 0) return Warning(kNoCurrentPage);
  if (page.encrypted) return Warning(kAlreadyEncrypted);
  // This comes after the encrypted check, so an encrypted home page gets kAlreadyEncrypted.
  if (page.home_page) return Warning(kCannotEncryptHome);
  return std::nullopt;
}

std::optional<CommandMessage> PasswordProblem(bool confirm_shown, bool same, int characters) {
  // A mismatch is reported before length. When the confirm box is not shown, same is not looked
  // at.
  if (confirm_shown && !same) return Warning(kSamePasswordTwice);
  if (characters < kMinPasswordLength) return Warning(kPasswordTooShort);
  return std::nullopt;
}

}  // namespace quor
