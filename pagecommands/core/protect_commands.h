// The rules of Page > Protect, Unprotect, Make Home Page and Encrypt, and the checks of the
// password dialog: which refusal each command gives for the page it finds.
#ifndef QUOR_PAGECOMMANDS_CORE_PROTECT_COMMANDS_H_
#define QUOR_PAGECOMMANDS_CORE_PROTECT_COMMANDS_H_

#include <cstdint>
#include <optional>

#include "pagecommands/core/command_message.h"

namespace quor {

inline constexpr char kOnlyProtectPages[] = "You can only protect a Quorvane page.";
inline constexpr char kAlreadyProtected[] = "This page is already protected.";
inline constexpr char kOnlyUnprotectPages[] = "You can only unprotect a Quorvane page.";
inline constexpr char kNotProtected[] = "This page is not protected.";
inline constexpr char kHomeMustBePage[] = "The Home Page must be a Quorvane page.";
inline constexpr char kEncryptedCannotBeHome[] = "An encrypted page cannot be the Home Page.";
inline constexpr char kMakeHomeQuestion[] = "Make this page the Home Page?";
inline constexpr char kNowHomePage[] = "This page is now the Home Page.";
inline constexpr char kOnlyEncryptPages[] = "You can only encrypt a Quorvane page.";
inline constexpr char kAlreadyEncrypted[] = "This page is already encrypted.";
inline constexpr char kCannotEncryptHome[] = "You cannot encrypt the Home Page.";
inline constexpr char kWillNotEncrypt[] = "This page will not be encrypted.";
inline constexpr char kWillEncrypt[] = "This page will be encrypted.";

// The password dialog.
inline constexpr char kPasswordForNewPage[] = "Enter a password for this page:";
inline constexpr char kPasswordForThisPage[] = "Enter the password for this page:";
inline constexpr char kSamePasswordTwice[] = "You must enter the same password twice.";
inline constexpr char kPasswordTooShort[] = "The password must be 6 or more characters.";
// Opening an encrypted page with a password that does not open it: Yes tries again, No goes
// back (the page is not shown).
inline constexpr char kWrongPasswordTryAgain[] = "Wrong password.\r\n\r\nTry again?";
inline constexpr int kMinPasswordLength = 6;
// DialogText when the password dialog asks for a new password (twice).
inline constexpr char kNewPasswordMode[] = "2";
inline constexpr char kOpenPageMode[] = "1";

// What the commands look at of the shown page.
struct PageState {
  int page_source = 2;  // 2: a notebook page
  int32_t key = 0;      // 0: a new page not stored yet
  bool is_protected = false;
  bool encrypted = false;
  bool home_page = false;
};

// Each gives the refusal for the page (a warning, the page unchanged), or nothing when the
// command goes ahead.
std::optional<CommandMessage> ProtectRefusal(const PageState& page);
std::optional<CommandMessage> UnprotectRefusal(const PageState& page);
std::optional<CommandMessage> MakeHomeRefusal(const PageState& page);
std::optional<CommandMessage> EncryptRefusal(const PageState& page);

// The password dialog's check of OK: two entries that differ are refused before their length;
// `characters` is the length of the first entry in characters. Nothing when it is accepted.
std::optional<CommandMessage> PasswordProblem(bool confirm_shown, bool same, int characters);

}  // namespace quor

#endif  // QUOR_PAGECOMMANDS_CORE_PROTECT_COMMANDS_H_
