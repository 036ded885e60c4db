#include "editor/core/page_style.h"

#include <gtest/gtest.h>

#include <limits>

#include "editor/core/page_find.h"

namespace quor {
namespace {

TEST(PageStyleTest, FiveRulesInOrderWithTheTextsAsTyped) {
  const std::vector<StyleRule> expected = {
      {"BODY", "background-color:#ffe"}, {"BODY", "font-family:'Times New Roman',serif"},
      {"BODY", "font-size:14px"},        {"TD", "font-family:'Times New Roman',serif"},
      {"TD", "font-size:14px"},
  };
  EXPECT_EQ(PageStyleRules("'Times New Roman',serif", "14", "#ffe"), expected);
  // Nothing is checked or trimmed: a size with letters goes in as it is.
  EXPECT_EQ(PageStyleRules("", "1 2", "")[2].declaration, "font-size:1 2px");
  EXPECT_EQ(PageStyleRules("", "", "")[0].declaration, "background-color:");
}

TEST(PageStyleTest, HtmlFontSizeOfPoints) {
  struct Row {
    double points;
    int size;
  };
  constexpr Row kRows[] = {
      {1, 1},    {8, 1},  {10, 1},   {10.4, 1}, {10.5, 1}, {11, 2}, {11.5, 2}, {12, 2},
      {12.5, 2}, {13, 3}, {14, 3},   {15, 3},   {15.5, 4}, {16, 4}, {18, 4},   {18.5, 4},
      {19, 5},   {25, 5}, {25.5, 6}, {19.5, 5}, {26, 6},   {30, 6}, {30.5, 6}, {31, 7},
      {36, 7},   {72, 7}, {0, 7},    {0.5, 7},  {0.6, 1},  {-3, 7}, {1.5, 1},  {2.5, 1},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.points);
    EXPECT_EQ(HtmlFontSize(row.points), row.size);
  }
  EXPECT_EQ(HtmlFontSize(std::numeric_limits<double>::quiet_NaN()), 7);
  EXPECT_EQ(HtmlFontSize(std::numeric_limits<double>::infinity()), 7);
}

TEST(PageStyleTest, QuickFontListsAndValues) {
  EXPECT_EQ(kQuickFontFaces[kQuickFontFirstFace], "Times New Roman");
  EXPECT_EQ(kQuickFontSizes[kQuickFontNormalSize], "3 - Normal");
  const char* kValues[] = {"1", "2", "3", "4", "5", "6", "7"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(QuickFontSizeValue(i), kValues[i]);
  EXPECT_EQ(QuickFontSizeValue(-1), "3");
  EXPECT_EQ(QuickFontSizeValue(7), "3");
}

TEST(PageStyleTest, FontStyleTogglesOnlyWhatDiffers) {
  struct Row {
    bool bold_chosen, bold_now, italic_chosen, italic_now;
    std::vector<std::string> commands;
  };
  const Row kRows[] = {
      {true, true, false, false, {}},          {false, false, true, true, {}},
      {false, true, false, false, {"Bold"}},   {true, false, false, false, {"Bold"}},
      {false, false, true, false, {"Italic"}}, {true, false, false, true, {"Bold", "Italic"}},
  };
  for (const Row& row : kRows) {
    EXPECT_EQ(FontStyleToggles(row.bold_chosen, row.bold_now, row.italic_chosen, row.italic_now),
              row.commands);
  }
}

TEST(PageFindTest, WhereEachSearchStarts) {
  // Each step: Find Next (true) or Find (false), whether it found something, and whether that
  // search started at the top.
  struct Step {
    bool next, found, from_top;
  };
  const std::vector<std::vector<Step>> kRuns = {
      // Find twice finds the first occurrence both times; Find Next goes on after it.
      {{false, true, true}, {false, true, true}, {true, true, false}, {true, true, false}},
      // Find Next as the first action starts at the top.
      {{true, true, true}, {true, true, false}},
      // Find Next after the last occurrence finds nothing and stays there; Find starts again.
      {{false, true, true}, {true, false, false}, {true, false, false}, {false, true, true}},
      // A Find that found nothing puts the start back at the top for Find Next.
      {{false, true, true}, {false, false, true}, {true, true, true}},
  };
  for (const auto& run : kRuns) {
    PageFind find;
    for (const Step& step : run) {
      EXPECT_EQ(find.FromTop(step.next), step.from_top);
      find.Searched(step.next, step.found);
    }
  }
  EXPECT_EQ(NotFoundMessage("Quokka"), "Not found: Quokka");
}

}  // namespace
}  // namespace quor
