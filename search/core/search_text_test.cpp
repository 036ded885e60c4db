/*
 * Tests the search-text rules: which message refuses an empty text from each entry point, how
 * UpperSearchText combines a caller-supplied locale function with the index's own upper-casing,
 * the newest-first order of the search history, and what the dialog hands back for each result
 * count. Locale builds a LocaleUpper from a map of overrides, falling back to ASCII upper case, é
 * to É, and otherwise the character itself.
 */
#include "search/core/search_text.h"

#include <gtest/gtest.h>

#include <map>

namespace quor {
namespace {

// Stand-ins for the user's locale, one Windows-1252 character to its upper case.
LocaleUpper Locale(std::map<char, std::string> special) {
  // The map is captured by value, so the function outlives its argument; an entry mapped to an
  // empty string plays a locale whose upper case has no Windows-1252 form.
  return [special](char c) -> std::string {
    auto it = special.find(c);
    if (it != special.end()) return it->second;
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
    if (c == '\xE9') return "\xC9";  // é É
    return std::string(1, c);
  };
}

TEST(SearchTextTest, EmptyTextIsRefusedWithTheMessageOfItsPlace) {
  EXPECT_EQ(SearchTextProblem("", SearchFrom::kBox), kEnterSearchBox);
  EXPECT_EQ(SearchTextProblem("", SearchFrom::kDialog), kEnterSearchWords);
  EXPECT_EQ(SearchTextProblem("grow?", SearchFrom::kBox), std::nullopt);
  // A lone space is not empty, so it is sent; SearchTextProblem does not trim.
  EXPECT_EQ(SearchTextProblem(" ", SearchFrom::kDialog), std::nullopt);
  EXPECT_STREQ(kEnterSearchBox, "Enter search words in the box first.");
  EXPECT_STREQ(kEnterSearchWords, "Enter the search words first.");
}

TEST(SearchTextTest, UpperCaseByTheLocaleWhereTheIndexCanHoldIt) {
  struct Case {
    const char* name;
    const char* typed;
    std::map<char, std::string> locale;
    const char* sent;
  };
  const Case cases[] = {
      {"plain words and operators",
       "grow? and (plant or not tree)",
       {},
       "GROW? AND (PLANT OR NOT TREE)"},
      {"accented letter", "caf\xE9", {}, "CAF\xC9"},
      {"already upper case", "GROW", {}, "GROW"},
      {"digits and joiners", "12:30 1,000.50 a/b", {}, "12:30 1,000.50 A/B"},
      {"sharp s written as SS by the locale stays as the index keeps it",
       "stra\xDF"
       "e",
       {{'\xDF', "SS"}},
       "STRA\xDF"
       "E"},
      {"dotted capital I, which the index cannot hold", "ski", {{'i', ""}}, "SKI"},
      {"no locale at all", "caf\xE9 \xFF", {}, "CAF\xC9 \x9F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LocaleUpper locale =
        std::string_view(c.name) == "no locale at all" ? LocaleUpper() : Locale(c.locale);
    EXPECT_EQ(UpperSearchText(c.typed, locale), c.sent);
  }
}

TEST(SearchTextTest, HistoryNewestFirstWithoutRepeats) {
  MRUlist list;
  list.Initialize(kSearchListSize);
  for (const char* typed : {"grow?", "plant", "Grow?", "grow?"}) list.Add(typed, "");
  // The test expects a repeated "grow?" to move to the front rather than appear twice, while
  // "Grow?" differs in case and stays a separate entry.
  EXPECT_EQ(SearchHistory(list), (std::vector<std::string>{"grow?", "Grow?", "plant"}));
  for (int i = 1; i <= 12; ++i) list.Add("w" + std::to_string(i), "");
  const std::vector<std::string> history = SearchHistory(list);
  // After twelve more additions the test expects ten entries, w12 down to w3, so the older
  // searches have dropped off.
  ASSERT_EQ(history.size(), 10u);
  EXPECT_EQ(history.front(), "w12");
  EXPECT_EQ(history.back(), "w3");
}

TEST(SearchTextTest, DialogStaysOpenAfterAFailedSearchAndHandsBackTheReportOnlyWhenVerbose) {
  struct Case {
    int32_t count;
    bool verbose;
    DialogAnswer answer;
  };
  const Case cases[] = {
      {-1, true, {}},
      {-2, false, {}},
      {0, true, {true, "GROW", "GROW: not found"}},
      {3, false, {true, "GROW", ""}},
      {1500, true, {true, "GROW", "GROW: not found"}},
  };
  // Only a negative count keeps the dialog open; a count of zero still closes it and hands back
  // the text, since AnswerOfSearch tests only ResultCount < 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(AnswerOfSearch(c.count, "GROW", "GROW: not found", c.verbose), c.answer);
  }
}

}  // namespace
}  // namespace quor
