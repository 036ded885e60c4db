/*
 * Tests MRUlist: ordering and eviction on Add through a case table, the 40-entry Back list, title
 * replacement on a repeat and reads outside the entries. It also covers Delete, walking Back,
 * CanGoBack agreeing with Back, the empty-list error and the range checks of Initialize. Pages
 * reads the entries oldest first through FindLast and Page, so expectations are written in list
 * order.
 */
#include "mainwindow/core/mrulist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quor {
namespace {

// Relies on FindLast being the entry count and Page(k) being entry k.
std::vector<std::string> Pages(const MRUlist& list) {
  std::vector<std::string> out;
  for (int32_t k = 1; k <= list.FindLast(); ++k) out.push_back(list.Page(k));
  return out;
}

using V = std::vector<std::string>;

TEST(MRUlistTest, AddKeepsNewestLastAndMovesRepeats) {
  struct Case {
    const char* name;
    int32_t size;
    std::vector<std::string> adds;
    V expected;
  } cases[] = {
      {"distinct pages in order",
       40,
       {"quor:1", "quor:2", "quor:3"},
       {"quor:1", "quor:2", "quor:3"}},
      {"repeat moves to newest",
       40,
       {"quor:1", "quor:2", "quor:3", "quor:2"},
       {"quor:1", "quor:3", "quor:2"}},
      {"repeat of newest stays", 40, {"quor:1", "quor:2", "quor:2"}, {"quor:1", "quor:2"}},
      {"empty page ignored", 40, {"quor:1", "", "quor:2"}, {"quor:1", "quor:2"}},
      {"letter case counts", 40, {"quor:1", "QUOR:1"}, {"quor:1", "QUOR:1"}},
      {"full list drops oldest", 3, {"a", "b", "c", "d"}, {"b", "c", "d"}},
      {"repeat in full list drops nothing", 3, {"a", "b", "c", "a"}, {"b", "c", "a"}},
      {"capacity one", 1, {"a", "b"}, {"b"}},
      {"capacity zero keeps nothing", 0, {"a"}, {}},
  };
  for (const auto& c : cases) {
    MRUlist list(c.size);
    // Each title is derived from its page, so every entry's title differs.
    for (const auto& p : c.adds) list.Add(p, "t:" + p);
    EXPECT_EQ(Pages(list), c.expected) << c.name;
  }
}

TEST(MRUlistTest, FortyOneDistinctPagesKeepTheFortyNewest) {
  MRUlist list(kBackListSize);
  // The 41st add drops quor:1, so entry 1 becomes quor:2 and entry 40 is quor:41.
  for (int i = 1; i <= 41; ++i) list.Add("quor:" + std::to_string(i), "");
  EXPECT_EQ(list.FindLast(), 40);
  EXPECT_EQ(list.Page(1), "quor:2");
  EXPECT_EQ(list.Page(40), "quor:41");
}

TEST(MRUlistTest, RepeatedAddTakesTheNewTitle) {
  MRUlist list(20);
  list.Add("quor:5", "Old");
  list.Add("quor:6", "Other");
  // quor:5 moves behind quor:6 and takes the title "New", so it becomes entry 2.
  list.Add("quor:5", "New");
  EXPECT_EQ(list.Page(2), "quor:5");
  EXPECT_EQ(list.Title(2), "New");
  EXPECT_EQ(list.Title(1), "Other");
}

TEST(MRUlistTest, PageAndTitleOutsideTheEntriesAreEmpty) {
  MRUlist list(3);
  list.Add("a", "A");
  // 2 and 3 are within capacity 3 but beyond the single entry; 40000 is beyond kMaxMruListSize.
  for (int32_t k : {-1, 0, 2, 3, 4, 40000}) {
    EXPECT_EQ(list.Page(k), "") << k;
    EXPECT_EQ(list.Title(k), "") << k;
  }
  EXPECT_EQ(list.Title(1), "A");
}

TEST(MRUlistTest, DeleteRemovesOnlyTheExactPage) {
  MRUlist list(5);
  for (const char* p : {"quor:1", "quor:2", "quor:3"}) list.Add(p, "");
  list.Delete("quor:2");
  list.Delete("QUOR:3");  // no such entry: nothing happens
  list.Delete("");
  EXPECT_EQ(Pages(list), (V{"quor:1", "quor:3"}));
  // The freed slot is reused without dropping anything.
  list.Add("x", "");
  list.Add("y", "");
  list.Add("z", "");
  EXPECT_EQ(Pages(list), (V{"quor:1", "quor:3", "x", "y", "z"}));
}

TEST(MRUlistTest, BackWalksToOlderPagesAndStopsAtTheLast) {
  MRUlist list(kBackListSize);
  // After the repeat the list is 1, 3, 2; Back drops 2 and returns 3, then drops 3 and returns 1.
  for (const char* p : {"quor:1", "quor:2", "quor:3", "quor:2"}) list.Add(p, "");
  EXPECT_EQ(list.Back(), "quor:3");
  EXPECT_EQ(list.Back(), "quor:1");
  // One entry left: nowhere to go, and the entry stays.
  EXPECT_EQ(list.Back(), "");
  EXPECT_EQ(list.FindLast(), 1);
  EXPECT_EQ(list.Back(), "");
}

TEST(MRUlistTest, CanGoBackOnlyWithAnEarlierPage) {
  struct Case {
    const char* name;
    std::vector<std::string> adds;
    int backs;
    bool expected;
  } cases[] = {
      {"empty", {}, 0, false},
      {"the first page shown", {"quor:1"}, 0, false},
      {"the same page shown again", {"quor:1", "quor:1"}, 0, false},
      {"a second page", {"quor:1", "quor:2"}, 0, true},
      {"back at the first page", {"quor:1", "quor:2"}, 1, false},
      {"back once of three", {"quor:1", "quor:2", "quor:3"}, 1, true},
      {"a page shown again after another", {"quor:1", "quor:2", "quor:1"}, 0, true},
  };
  for (const auto& c : cases) {
    MRUlist list(kBackListSize);
    for (const auto& p : c.adds) list.Add(p, "");
    for (int i = 0; i < c.backs; ++i) list.Back();
    EXPECT_EQ(list.CanGoBack(), c.expected) << c.name;
    // CanGoBack says whether Back returns a page.
    if (list.FindLast() > 0) {
      EXPECT_EQ(!list.Back().empty(), c.expected) << c.name;
    }
  }
}

TEST(MRUlistTest, BackOnEmptyListFails) {
  MRUlist list(kBackListSize);
  try {
    list.Back();
    FAIL() << "no error";
  } catch (const ListError& e) {
    EXPECT_STREQ(e.what(), "MRU list was empty");
    EXPECT_EQ(e.Number(), -2147220504);
    EXPECT_EQ(static_cast<uint32_t>(e.Number()), 0x800403E8u);
  }
}

TEST(MRUlistTest, InitializeEmptiesAndRejectsBadCapacity) {
  // Initialize clears the entries as well as setting the capacity.
  MRUlist list(3);
  list.Add("a", "");
  list.Initialize(2);
  EXPECT_EQ(list.FindLast(), 0);
  EXPECT_EQ(list.ListSize(), 2);
  EXPECT_THROW(list.Initialize(-1), std::invalid_argument);
  EXPECT_THROW(list.Initialize(kMaxMruListSize + 1), std::invalid_argument);
}

}  // namespace
}  // namespace quor
