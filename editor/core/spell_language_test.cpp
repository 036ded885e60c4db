#include "editor/core/spell_language.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

TEST(SpellLanguageTest, LocaleNamesBecomeLanguageTags) {
  struct Case {
    const char* locale;
    const char* tag;
  };
  constexpr Case kCases[] = {
      {"de_DE.UTF-8", "de-DE"}, {"en_GB", "en-GB"}, {"sr_RS@latin", "sr-RS"},
      {"fr", "fr"},             {"en-US", "en-US"}, {"C", ""},
      {"C.UTF-8", ""},          {"POSIX", ""},      {"", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(LocaleLanguageTag(c.locale), c.tag) << c.locale;
  }
}

TEST(SpellLanguageTest, PicksTheLocaleThenItsLanguageThenEnglish) {
  struct Case {
    const char* locale;
    std::vector<std::string> available;
    const char* chosen;
  };
  const Case kCases[] = {
      {"de_DE.UTF-8", {"en-US", "de-DE"}, "de-DE"},
      {"de_CH.UTF-8", {"en-US", "de-AT"}, "de-AT"},   // same language, other country
      {"fr_FR.UTF-8", {"en-US", "de-DE"}, "en-US"},   // no French: English
      {"en_GB.UTF-8", {"en-US"}, "en-US"},            // same language
      {"en_us.utf8", {"en-US"}, "en-US"},             // letter case of the locale ignored
      {"C.UTF-8", {"de-DE", "en-US"}, "en-US"},       // no language at all
      {"", {"en-US"}, "en-US"},
      {"fr_FR.UTF-8", {"de-DE"}, ""},                 // nothing fits: no spell checking
      {"fr_FR.UTF-8", {}, ""},
      {"de", {"en-US", "de-DE"}, "de-DE"},            // a bare language finds its country
      {"defg_XX", {"de-DE", "en-US"}, "en-US"},       // a language is matched whole, not by prefix
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(SpellLanguage(c.locale, c.available), c.chosen) << c.locale;
  }
}

}  // namespace
}  // namespace quor
