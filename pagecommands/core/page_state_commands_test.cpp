/*
 * Tests the protect and reminder rules. A local dispatcher, Refusal, maps each command to its
 * refusal function, so one table covers every command on every page state. Further tests cover the
 * password check, adding months, years and weeks to reminder dates, when a reminder is due,
 * converting between day values and dates, and the page information text.
 */
#include <gtest/gtest.h>

#include <optional>

#include "pagecommands/core/protect_commands.h"
#include "pagecommands/core/reminder_commands.h"

namespace quor {
namespace {

using namespace std::chrono;

// Exists only to pick a refusal function in the table below.
enum class Command { kProtect, kUnprotect, kMakeHome, kEncrypt, kSetReminder, kClearReminder };

// The reminder refusals take only the source and the record number, not the whole PageState.
std::optional<CommandMessage> Refusal(Command command, const PageState& page) {
  switch (command) {
    case Command::kProtect:
      return ProtectRefusal(page);
    case Command::kUnprotect:
      return UnprotectRefusal(page);
    case Command::kMakeHome:
      return MakeHomeRefusal(page);
    case Command::kEncrypt:
      return EncryptRefusal(page);
    case Command::kSetReminder:
      return SetReminderRefusal(page.page_source, page.key);
    case Command::kClearReminder:
      return ClearReminderRefusal(page.page_source, page.key);
  }
  // Reached only for a value outside the listed enumerators.
  return std::nullopt;
}

TEST(PageStateCommandsTest, EachCommandRefusesWithTheMessageOfTheState) {
  // The fields are given in order: page_source, key, is_protected, encrypted, home_page. home uses
  // record 1, and fresh has key 0, a page not stored yet.
  const PageState stored{2, 5, false, false, false};
  const PageState web{1, 5, false, false, false};
  const PageState none{3, 0, false, false, false};
  const PageState fresh{2, 0, false, false, false};
  const PageState locked{2, 5, true, false, false};
  const PageState sealed{2, 5, false, true, false};
  const PageState home{2, 1, false, false, true};
  struct Case {
    const char* state;
    PageState page;
    Command command;
    const char* message;  // null: the command goes ahead
  };
  // The cases show that Unprotect on a new page gives kNotProtected, since there is no record
  // check. A protected page can still be encrypted. Encrypt checks for encryption before the home
  // page.
  const Case cases[] = {
      {"stored page, Protect", stored, Command::kProtect, nullptr},
      {"web page, Protect", web, Command::kProtect, kOnlyProtectPages},
      {"not a page, Protect", none, Command::kProtect, kOnlyProtectPages},
      {"new page, Protect", fresh, Command::kProtect, kNoCurrentPage},
      {"protected page, Protect", locked, Command::kProtect, kAlreadyProtected},
      {"protected page, Unprotect", locked, Command::kUnprotect, nullptr},
      {"stored page, Unprotect", stored, Command::kUnprotect, kNotProtected},
      {"new page, Unprotect", fresh, Command::kUnprotect, kNotProtected},
      {"web page, Unprotect", web, Command::kUnprotect, kOnlyUnprotectPages},
      {"stored page, Make Home", stored, Command::kMakeHome, nullptr},
      {"web page, Make Home", web, Command::kMakeHome, kHomeMustBePage},
      {"new page, Make Home", fresh, Command::kMakeHome, kNoCurrentPage},
      {"encrypted page, Make Home", sealed, Command::kMakeHome, kEncryptedCannotBeHome},
      {"stored page, Encrypt", stored, Command::kEncrypt, nullptr},
      {"protected page, Encrypt", locked, Command::kEncrypt, nullptr},
      {"web page, Encrypt", web, Command::kEncrypt, kOnlyEncryptPages},
      {"new page, Encrypt", fresh, Command::kEncrypt, kNoCurrentPage},
      {"encrypted page, Encrypt", sealed, Command::kEncrypt, kAlreadyEncrypted},
      {"home page, Encrypt", home, Command::kEncrypt, kCannotEncryptHome},
      {"stored page, Set Reminder", stored, Command::kSetReminder, nullptr},
      {"web page, Set Reminder", web, Command::kSetReminder, kOnlyPagesHaveReminderSet},
      {"new page, Set Reminder", fresh, Command::kSetReminder, kNoCurrentPage},
      {"stored page, Clear Reminder", stored, Command::kClearReminder, nullptr},
      {"web page, Clear Reminder", web, Command::kClearReminder, kOnlyPagesHaveReminders},
      {"new page, Clear Reminder", fresh, Command::kClearReminder, kNoCurrentPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    const std::optional<CommandMessage> refusal = Refusal(c.command, c.page);
    if (!c.message) {
      EXPECT_FALSE(refusal.has_value());
    } else {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(*refusal, (CommandMessage{Notice::kWarning, c.message}));
    }
  }
}

TEST(PageStateCommandsTest, PasswordChecksSamenessBeforeLength) {
  struct Case {
    bool confirm_shown;
    bool same;
    int characters;
    const char* message;
  };
  // Sameness is checked first, so 5 mismatched characters give kSamePasswordTwice. When the
  // confirm box is not shown, same is ignored. 6 characters pass and 5 are too short.
  const Case cases[] = {
      {true, true, 6, nullptr},
      {true, true, 5, kPasswordTooShort},
      {true, false, 5, kSamePasswordTwice},
      {true, false, 9, kSamePasswordTwice},
      {false, false, 6, nullptr},
      {false, true, 0, kPasswordTooShort},
  };
  for (const Case& c : cases) {
    const auto problem = PasswordProblem(c.confirm_shown, c.same, c.characters);
    EXPECT_EQ(problem.has_value(), c.message != nullptr) << c.characters;
    if (problem && c.message) {
      EXPECT_EQ(problem->text, c.message);
    }
  }
}

TEST(PageStateCommandsTest, AddingKeepsTheDayOrTakesTheMonthsLastDay) {
  struct Case {
    year_month_day from;
    int months;
    year_month_day to;
  };
  // The day is kept when the target month has it, otherwise it becomes that month's last day. The
  // cases include leap years, crossing a year end and a negative count.
  const Case cases[] = {
      {2025y / January / 31, 1, 2025y / February / 28},
      {2024y / January / 31, 1, 2024y / February / 29},
      {2025y / March / 31, 1, 2025y / April / 30},
      {2025y / January / 15, 1, 2025y / February / 15},
      {2025y / December / 31, 1, 2026y / January / 31},
      {2024y / February / 29, 12, 2025y / February / 28},
      {2025y / May / 31, -1, 2025y / April / 30},
  };
  for (const Case& c : cases) EXPECT_EQ(AddMonths(c.from, c.months), c.to);
  // AddYear follows the same rule: 29 February becomes 28 February in a common year. AddWeek
  // crosses the year end.
  EXPECT_EQ(AddYear(2024y / February / 29), 2025y / February / 28);
  EXPECT_EQ(AddWeek(2025y / December / 28), 2026y / January / 4);
}

TEST(PageStateCommandsTest, ReminderIsDueOnItsDayAndAfter) {
  const year_month_day today = 2026y / March / 10;
  // A reminder is due on its own day and on any later day, but not before.
  EXPECT_TRUE(ReminderDue(2026y / March / 10, today));
  EXPECT_TRUE(ReminderDue(2026y / March / 9, today));
  EXPECT_FALSE(ReminderDue(2026y / March / 11, today));
}

TEST(PageStateCommandsTest, DateValuesAndDaysConvertBothWays) {
  // Day value 0 is 30 December 1899. The fraction, the time of day, is dropped, so 45658.75 is 1
  // January 2025, and that day converts back to 45658.
  EXPECT_EQ(DayOfValue(0), 1899y / December / 30);
  EXPECT_EQ(DayOfValue(45658.75), 2025y / January / 1);
  EXPECT_EQ(ValueOfDay(2025y / January / 1), 45658);
}

TEST(PageStateCommandsTest, InformationHasTheLinesOfThePage) {
  PageInformation fresh;
  // A default PageInformation is an unstored notebook page. Lines are joined with CR LF.
  EXPECT_EQ(InformationText(fresh), "Source: Quorvane\r\nPage number: Not assigned yet");
  PageInformation web;
  web.page_source = 1;
  web.url = "https://example.org/";
  // Pages that are not notebook pages show only their source and URL.
  EXPECT_EQ(InformationText(web), "Source: External\r\nURL: https://example.org/");
  PageInformation none;
  none.page_source = 3;
  none.url = "about:blank";
  EXPECT_EQ(InformationText(none), "Source: Not a valid page\r\nURL: about:blank");
  // The fields are given in order: page_source, key, created, modified, reminder, protected,
  // encrypted, url. The stored texts are printed as given, and the booleans as Yes or No.
  PageInformation stored{2, 12, "1/2/25", "3/4/25 10:30", "None", true, false, ""};
  EXPECT_EQ(InformationText(stored),
            "Source: Quorvane\r\nPage number: 12\r\nCreated: 1/2/25\r\nModified: 3/4/25 10:30\r\n"
            "Reminder: None\r\nProtected: Yes\r\nEncrypted: No");
}

}  // namespace
}  // namespace quor
