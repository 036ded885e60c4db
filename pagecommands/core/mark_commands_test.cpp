/*
 * Tests the mark commands against real MarksList objects built by MarksOf. Each case checks both
 * the returned message and the list afterwards. A refusal must leave the marks in the same order,
 * and a success must append the new mark with its title. The number tests pair MarkNumberProblem
 * with MarkNumber.
 */
#include "pagecommands/core/mark_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quor {
namespace {

// The text MarksList gives when it is full. The cases show the limit at 20 marks.
constexpr char kFull[] = "No room for additional marks.";

// A list holding marks quor:1 to quor:n.
MarksList MarksOf(int n) {
  MarksList marks;
  // Titles are "Page 1" to "Page n", so only the new mark has the title "Title".
  for (int i = 1; i <= n; ++i) marks.Add("quor:" + std::to_string(i), "Page " + std::to_string(i));
  return marks;
}

std::vector<std::string> Links(const MarksList& marks) {
  std::vector<std::string> links;
  // Mark positions run from 1 to Count().
  for (int i = 1; i <= marks.Count(); ++i) links.push_back(marks.item(i));
  return links;
}

// A case gives the mark count before and after, and the message expected from MarkPage.
struct MarkCase {
  const char* state;
  int marks_before;
  const char* link;
  int special_link;
  CommandMessage expected;
  int marks_after;
};

// The cases show that matching is case-sensitive, since "QUOR:2" is added beside "quor:2". Only
// SpecialLink 3 is refused, and the duplicate check comes before the room check: at 20 marks an
// existing link gets "Already marked." rather than the full-list message.
TEST(MarkCommandsTest, MarkGivesTheMessageOfTheState) {
  const MarkCase cases[] = {
      {"unmarked page", 2, "quor:7", 0, {Notice::kInfo, kPageMarked}, 3},
      {"page marked already", 2, "quor:2", 0, {Notice::kWarning, "Already marked."}, 2},
      {"marked with other letter case", 2, "QUOR:2", 0, {Notice::kInfo, kPageMarked}, 3},
      {"no page (nothing shown, or a new page not stored)",
       2,
       "",
       0,
       {Notice::kWarning, kNoCurrentPage},
       2},
      {"the marked pages list",
       2,
       "file:///n/marked.htm",
       kMarkedListSpecialLink,
       {Notice::kWarning, kCannotMark},
       2},
      {"another list page", 2, "file:///n/recent.htm", 2, {Notice::kInfo, kPageMarked}, 3},
      {"19 marks: the 20th fits", 19, "quor:99", 0, {Notice::kInfo, kPageMarked}, 20},
      {"20 marks: the 21st", 20, "quor:99", 0, {Notice::kWarning, kFull}, 20},
      {"20 marks, page marked already", 20, "quor:5", 0, {Notice::kWarning, "Already marked."}, 20},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.state);
    MarksList marks = MarksOf(c.marks_before);
    const std::vector<std::string> before = Links(marks);
    EXPECT_EQ(MarkPage(marks, c.link, "Title", c.special_link), c.expected);
    EXPECT_EQ(marks.Count(), c.marks_after);
    // On success the new mark is the last one and carries the title passed to MarkPage.
    if (c.expected.kind == Notice::kInfo) {
      EXPECT_EQ(marks.item(marks.Count()), c.link);
      EXPECT_EQ(marks.Title(marks.Count()), "Title");
    } else {
      // A refusal must leave the links in exactly the same order.
      EXPECT_EQ(Links(marks), before);
    }
  }
}

TEST(MarkCommandsTest, UnmarkGivesTheMessageOfTheState) {
  struct Case {
    const char* state;
    const char* link;
    CommandMessage expected;
    std::vector<std::string> after;
  };
  // An empty link is treated as an unmarked page, and the list is unchanged.
  const Case cases[] = {
      {"marked page", "quor:2", {Notice::kInfo, kMarkRemoved}, {"quor:1", "quor:3"}},
      {"unmarked page",
       "quor:9",
       {Notice::kWarning, "Not marked."},
       {"quor:1", "quor:2", "quor:3"}},
      {"no page", "", {Notice::kWarning, "Not marked."}, {"quor:1", "quor:2", "quor:3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    MarksList marks = MarksOf(3);
    EXPECT_EQ(UnmarkPage(marks, c.link), c.expected);
    EXPECT_EQ(Links(marks), c.after);
  }
}

// The count bounds the range, so "1" is out of range when there are no marks. "0", "-1" and "21"
// are numbers but not mark numbers.
TEST(MarkCommandsTest, MarkNumberIsCheckedAgainstTheCount) {
  struct Case {
    const char* typed;
    int count;
    std::optional<std::string> problem;
    int number;
  };
  const Case cases[] = {
      {"2", 3, std::nullopt, 2},    {" 3", 3, std::nullopt, 3},     {"+1", 3, std::nullopt, 1},
      {"20", 20, std::nullopt, 20}, {"0", 3, kNotAMarkNumber, 0},   {"21", 20, kNotAMarkNumber, 21},
      {"4", 3, kNotAMarkNumber, 4}, {"-1", 3, kNotAMarkNumber, -1}, {"1", 0, kNotAMarkNumber, 1},
      {"x", 3, kNotANumber, 0},     {"", 3, kNotANumber, 0},        {"1.", 3, kNotANumber, 0},
      {"1x", 3, kNotANumber, 0},    {"+", 3, kNotANumber, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(MarkNumberProblem(c.typed, c.count), c.problem);
    // MarkNumber is checked only where the text parses. Out-of-range values come back as they are,
    // for example "21" gives 21 and "-1" gives -1.
    if (!c.problem || *c.problem == kNotAMarkNumber) {
      EXPECT_EQ(MarkNumber(c.typed), c.number);
    }
  }
}

}  // namespace
}  // namespace quor
