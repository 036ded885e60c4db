/*
 * Tests MarksList mainly through a table of operations, each applied to a fresh three-mark list,
 * checking the message of any ListError and the count afterwards. Further tests cover gap closing
 * after Kill, the 20-mark limit and reads outside the marks. FailureOf turns a thrown ListError
 * into its message and also checks that the error carries 0x800407D0, so every failing case checks
 * the number too.
 */
#include "mainwindow/core/markslist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quor {
namespace {

// Runs op and returns the message of the ListError it throws ("" when none), checking the
// error number that goes with every marks failure.
std::string FailureOf(const std::function<void()>& op) {
  try {
    op();
  } catch (const ListError& e) {
    // Compared as unsigned so the expected value can be written in hexadecimal; as int32_t the
    // constant is negative.
    EXPECT_EQ(static_cast<uint32_t>(e.Number()), 0x800407D0u);
    return e.what();
  }
  return "";
}

MarksList ThreeMarks() {
  MarksList m;
  m.Add("quor:1", "One");
  m.Add("http://example.org/", "Web");
  m.Add("quor:3", "Three");
  return m;
}

TEST(MarksListTest, OperationsAndTheirMessages) {
  // A failing operation leaves the count at 3, showing failures change nothing. "link case counts"
  // shows QUOR:1 is a different link from quor:1.
  struct Case {
    const char* name;
    std::function<void(MarksList&)> op;
    const char* message;
    int16_t count_after;
  } cases[] = {
      {"add new", [](MarksList& m) { m.Add("quor:4", "Four"); }, "", 4},
      {"add same link", [](MarksList& m) { m.Add("quor:1", "Other"); }, "Already marked.", 3},
      {"link case counts", [](MarksList& m) { m.Add("QUOR:1", ""); }, "", 4},
      {"delete marked", [](MarksList& m) { m.Delete("quor:3"); }, "", 2},
      {"delete unmarked", [](MarksList& m) { m.Delete("quor:9"); }, "Not marked.", 3},
      {"kill 0", [](MarksList& m) { m.Kill(0); }, "Not a valid list item.", 3},
      {"kill past count", [](MarksList& m) { m.Kill(4); }, "Not a valid list item.", 3},
      {"kill negative", [](MarksList& m) { m.Kill(-1); }, "Not a valid list item.", 3},
      {"kill last", [](MarksList& m) { m.Kill(3); }, "", 2},
      {"clear", [](MarksList& m) { m.Clear(); }, "", 0},
  };
  for (const auto& c : cases) {
    // Each case gets its own list, so one case's changes never reach the next.
    MarksList m = ThreeMarks();
    EXPECT_EQ(FailureOf([&] { c.op(m); }), c.message) << c.name;
    EXPECT_EQ(m.Count(), c.count_after) << c.name;
  }
}

TEST(MarksListTest, KillClosesTheGap) {
  MarksList m = ThreeMarks();
  m.Kill(2);
  EXPECT_EQ(m.item(1), "quor:1");
  EXPECT_EQ(m.item(2), "quor:3");
  EXPECT_EQ(m.Title(2), "Three");
  EXPECT_EQ(m.item(3), "");
}

TEST(MarksListTest, TwentyFirstMarkIsRefusedAndTheTwentyStay) {
  MarksList m;
  for (int i = 1; i <= kMaxMarks; ++i) m.Add("quor:" + std::to_string(i), "T");
  EXPECT_EQ(FailureOf([&] { m.Add("quor:21", "T"); }), "No room for additional marks.");
  EXPECT_EQ(m.Count(), 20);
  EXPECT_EQ(m.item(20), "quor:20");
  // A full list still says so for a repeated link.
  EXPECT_EQ(FailureOf([&] { m.Add("quor:5", "T"); }), "Already marked.");
}

TEST(MarksListTest, ItemAndTitleOutsideTheMarksAreEmpty) {
  MarksList m = ThreeMarks();
  // 20 is within kMaxMarks but beyond Count, so reads go empty by Count, not by capacity.
  for (int32_t i : {-1, 0, 4, 20, 21}) {
    EXPECT_EQ(m.item(i), "") << i;
    EXPECT_EQ(m.Title(i), "") << i;
  }
}

}  // namespace
}  // namespace quor
