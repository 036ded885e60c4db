/*
 * Tests the chain command rules: which check refuses each command on each page state, how a page
 * number is read from a target link, which page is shown after a delete, and how a deleted page is
 * dropped from every list. Each refusal case starts from the stored page that Stored builds and
 * changes one or two fields through With. A case that is refused therefore shows which check comes
 * first. The tests are table-driven, and SCOPED_TRACE names the case that fails.
 */
#include "pagecommands/core/chain_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "pagecommands/core/command_message.h"

namespace quor {
namespace {

// The page_source that the cases use for a web page. The "list page" case sets it too, and 0 is
// the value the file cases set.
constexpr int kWebPage = 1;

// A stored page 5 with no next page, not protected, not the home page, target page 9.
ChainPageState Stored() {
  ChainPageState page;
  page.key = 5;
  // "quor:9" is a notebook link whose number TargetPageNumber reads as 9, so the target checks of
  // kNext pass unless a case changes it.
  page.target = "quor:9";
  return page;
}

// One row of the refusal table. state only labels the trace, and message is compared with the
// returned text.
struct RefusalCase {
  const char* state;
  ChainPageState page;
  ChainCommand command;
  const char* message;  // nullptr: the command goes on
};

// A captureless lambda converts to this function pointer. Each case differs from Stored only in
// what its lambda sets.
ChainPageState With(void (*change)(ChainPageState&)) {
  ChainPageState page = Stored();
  change(page);
  return page;
}

// The order of the checks shows in the expected messages. A web page with a next page gets
// kNextNeedsPage, not kHasNextPage. A protected home page gets kDeleteProtected, not
// kDeleteHomePage. A new page and a stored page both get kAlreadyQuorPage from kSaveAsQuorPage.
TEST(ChainCommandRefusal, EachCommandGivesTheFirstFailingCheck) {
  const RefusalCase cases[] = {
      {"web page", With([](ChainPageState& p) { p.page_source = kWebPage; }), ChainCommand::kNew,
       nullptr},
      {"stored page", Stored(), ChainCommand::kAttach, nullptr},
      {"web page", With([](ChainPageState& p) { p.page_source = kWebPage; }), ChainCommand::kAttach,
       kAttachNeedsPage},
      {"new page", With([](ChainPageState& p) { p.key = 0; }), ChainCommand::kAttach,
       kNoCurrentPage},
      {"stored page", Stored(), ChainCommand::kNext, nullptr},
      {"web page with next",
       With([](ChainPageState& p) { p.page_source = kWebPage, p.next_record = 3; }),
       ChainCommand::kNext, kNextNeedsPage},
      {"has next, valid target", With([](ChainPageState& p) { p.next_record = 3; }),
       ChainCommand::kNext, kHasNextPage},
      {"no target", With([](ChainPageState& p) { p.target.clear(); }), ChainCommand::kNext,
       kNoTarget},
      {"web target", With([](ChainPageState& p) { p.target = "https://example.org/"; }),
       ChainCommand::kNext, kTargetNotPage},
      {"target without number", With([](ChainPageState& p) { p.target = "quor:x"; }),
       ChainCommand::kNext, kTargetNotPage},
      {"has next", With([](ChainPageState& p) { p.next_record = 3; }), ChainCommand::kRemoveNext,
       nullptr},
      {"file", With([](ChainPageState& p) { p.page_source = 0; }), ChainCommand::kRemoveNext,
       kRemoveNeedsPage},
      {"no next", Stored(), ChainCommand::kRemoveNext, kNoNextPage},
      {"web page", With([](ChainPageState& p) { p.page_source = kWebPage; }),
       ChainCommand::kSaveAsQuorPage, nullptr},
      {"file", With([](ChainPageState& p) { p.page_source = 0; }), ChainCommand::kSaveAsQuorPage,
       nullptr},
      {"stored page", Stored(), ChainCommand::kSaveAsQuorPage, kAlreadyQuorPage},
      {"new page", With([](ChainPageState& p) { p.key = 0; }), ChainCommand::kSaveAsQuorPage,
       kAlreadyQuorPage},
      {"stored page", Stored(), ChainCommand::kDelete, nullptr},
      {"list page", With([](ChainPageState& p) { p.page_source = kWebPage; }),
       ChainCommand::kDelete, kDeleteNeedsPage},
      {"new page", With([](ChainPageState& p) { p.key = 0; }), ChainCommand::kDelete,
       kNoCurrentPage},
      {"protected home page", With([](ChainPageState& p) { p.is_protected = p.home_page = true; }),
       ChainCommand::kDelete, kDeleteProtected},
      {"home page", With([](ChainPageState& p) { p.home_page = true; }), ChainCommand::kDelete,
       kDeleteHomePage},
  };
  for (const RefusalCase& c : cases) {
    // The command is printed as its int value, because gtest cannot print the enum by name.
    SCOPED_TRACE(std::string(c.state) + " / command " + std::to_string(int(c.command)));
    const std::optional<std::string> refusal = ChainCommandRefusal(c.command, c.page);
    if (c.message) {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(*refusal, c.message);
    } else {
      // The streamed message is evaluated only when the expectation fails, which is exactly when
      // the optional holds a text.
      EXPECT_FALSE(refusal.has_value()) << *refusal;
    }
  }
}

// Pins the two parts of the home page message and the blank line of CR LF pairs between them.
TEST(ChainCommandRefusal, HomePageMessageHasTwoParts) {
  EXPECT_EQ(std::string(kDeleteHomePage),
            "You cannot delete the Home Page.\r\n\r\nSet another Home Page first if you want to "
            "delete this page.");
}

// The cases accept only the lowercase scheme, blanks around the number and a leading plus. They
// read 0 for an empty number, trailing letters, a minus sign, an uppercase scheme, another scheme,
// 1000000 and above, and a number too big for int32_t.
TEST(TargetPageNumber, TakesTheNumberAfterTheScheme) {
  const std::pair<const char*, int32_t> cases[] = {
      {"quor:12", 12},
      {"quor: 7 ", 7},
      {"quor:+3", 3},
      {"quor:", 0},
      {"quor:1x", 0},
      {"quor:-4", 0},
      {"QUOR:5", 0},
      {"file:///a", 0},
      {"quor:999999", 999999},
      {"quor:1000000", 0},
      {"quor:99999999999999999999", 0},
  };
  for (const auto& [target, number] : cases) EXPECT_EQ(TargetPageNumber(target), number) << target;
}

// Shows the rule: the next page when it is nonzero, otherwise the previous one, and 0 when both
// are 0.
TEST(PageAfterDelete, NextThenPreviousThenHome) {
  EXPECT_EQ(PageAfterDelete(7, 3), 7);
  EXPECT_EQ(PageAfterDelete(0, 3), 3);
  EXPECT_EQ(PageAfterDelete(0, 0), 0);
}

TEST(ForgetDeletedPage, EveryListLosesThePageAndOnlyIt) {
  // Each list has room for 10 entries, more than the three links added.
  MRUlist back(10), recent(10), reminders(10);
  MarksList marks;
  for (const char* link : {"quor:4", "quor:14", "https://example.org/"}) {
    back.Add(link, "t");
    recent.Add(link, "t");
    marks.Add(link, "t");
  }
  // Reminders hold bare page numbers, not links. "14" checks that deleting page 4 does not also
  // match a number that merely contains 4.
  reminders.Add("4", "");
  reminders.Add("14", "");
  std::string target = "quor:4";
  ForgetDeletedPage(4, back, recent, reminders, marks, target);
  // Two of the three entries remain. "quor:14" and the web link survive, and only "quor:4" is
  // gone.
  EXPECT_EQ(back.FindLast(), 2);
  EXPECT_EQ(back.Page(1), "quor:14");
  EXPECT_EQ(recent.FindLast(), 2);
  EXPECT_EQ(recent.Page(1), "quor:14");
  EXPECT_EQ(reminders.FindLast(), 1);
  EXPECT_EQ(reminders.Page(1), "14");
  EXPECT_EQ(marks.Count(), 2);
  EXPECT_EQ(marks.item(1), "quor:14");
  // A target naming the deleted page is cleared.
  EXPECT_TRUE(target.empty());

  // A page that is in no list, and a target naming another page, change nothing.
  std::string other = "quor:14";
  // Page 99 is in no list, and the target names page 14, so neither the lists nor the target
  // change.
  ForgetDeletedPage(99, back, recent, reminders, marks, other);
  EXPECT_EQ(marks.Count(), 2);
  EXPECT_EQ(other, "quor:14");
}

}  // namespace
}  // namespace quor
