#include "engine/logic.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quor {
namespace {

// Lists for the rows: {} is empty, kNone is no selection.
const std::vector<int32_t> kNone = {-99};

std::unique_ptr<RefList> Make(const std::vector<int32_t>& v) {
  auto l = std::make_unique<RefList>();
  if (v == kNone) {
    l->n = -1;
    return l;
  }
  l->n = static_cast<int>(v.size());
  for (size_t i = 0; i < v.size(); ++i) l->refs[i] = v[i];
  return l;
}

std::vector<int32_t> Get(const RefList& l) {
  if (l.n < 0) return kNone;
  return std::vector<int32_t>(l.refs, l.refs + l.n);
}

struct Row {
  char op;
  std::vector<int32_t> left, right, result;
};

TEST(LogicTest, CombinationRulesInTheirOrder) {
  const Row rows[] = {
      // AND: no left operand gives the right one unchanged; no right operand gives the left.
      {'&', kNone, kNone, kNone},
      {'&', kNone, {}, {}},
      {'&', kNone, {1, 2}, {1, 2}},
      {'&', {1, 2}, kNone, {1, 2}},
      {'&', {}, kNone, {}},
      {'&', {}, {1}, {}},
      {'&', {1}, {}, {}},
      {'&', {1, 3, 5, 7}, {3, 4, 5}, {3, 5}},
      {'&', {5, 5, 6}, {5, 5}, {5, 5}},
      {'&', {5, 5}, {5}, {5}},
      // OR: an empty or missing right operand leaves the left one as it is.
      {'|', kNone, kNone, kNone},
      {'|', {}, kNone, {}},
      {'|', kNone, {}, kNone},
      {'|', {1}, {}, {1}},
      {'|', kNone, {2}, {2}},
      {'|', {}, {2}, {2}},
      {'|', {1, 3}, {2, 3, 4}, {1, 2, 3, 4}},
      {'|', {5, 5}, {5}, {5, 5}},
      // NOT: L but not R.
      {'-', kNone, kNone, kNone},
      {'-', kNone, {1}, kNone},
      {'-', {}, {1}, {}},
      {'-', {1, 2}, {}, {1, 2}},
      {'-', {1, 2}, kNone, {1, 2}},
      {'-', {1, 2, 3, 4}, {2, 4, 6}, {1, 3}},
      {'-', {5, 5, 6}, {5}, {5, 6}},
  };
  for (const Row& r : rows) {
    auto l = Make(r.left);
    auto sel = Make(r.right);
    auto scratch = std::make_unique<RefList>();
    if (r.op == '&') andit1(*l, *sel, *scratch);
    if (r.op == '|') orit(*l, *sel, *scratch);
    if (r.op == '-') notit1(*l, *sel, *scratch);
    EXPECT_EQ(Get(*sel), r.result) << r.op << " row with left size " << r.left.size()
                                   << " right size " << r.right.size();
  }
}

TEST(LogicTest, UnionKeepsTheSmallest2000) {
  std::vector<int32_t> a, b;
  for (int32_t i = 1; i <= 1000; ++i) a.push_back(2 * i);      // even 2..2000
  for (int32_t i = 0; i <= 1000; ++i) b.push_back(2 * i + 1);  // odd 1..2001
  auto l = Make(a);
  auto sel = Make(b);
  auto scratch = std::make_unique<RefList>();
  EXPECT_TRUE(orit(*l, *sel, *scratch));
  ASSERT_EQ(sel->n, kMaxSelection);
  EXPECT_EQ(sel->refs[0], 1);
  EXPECT_EQ(sel->refs[kMaxSelection - 1], 2000);

  b.pop_back();  // exactly 2000 fit
  sel = Make(b);
  EXPECT_FALSE(orit(*l, *sel, *scratch));
  EXPECT_EQ(sel->n, kMaxSelection);
}

}  // namespace
}  // namespace quor
