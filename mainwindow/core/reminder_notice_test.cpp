/*
 * Checks the due-count text, the style rules that put each page's reminder date after its link,
 * and the choice of session bus address. Each test is a table of cases run through the function
 * and compared with the expected result.
 */
#include "mainwindow/core/reminder_notice.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

TEST(ReminderNoticeTest, DuePagesText) {
  struct Case {
    int32_t count;
    const char* text;
  } cases[] = {
      {-1, ""}, {0, ""}, {1, "1 page due"}, {2, "2 pages due"}, {50, "50 pages due"},
  };
  for (const Case& c : cases) EXPECT_EQ(DuePagesText(c.count), c.text) << c.count;
}

TEST(ReminderNoticeTest, DateRulesFollowEachLinkWithItsCaption) {
  // Every rule's declaration is "content:", then the quoted caption, then this fixed look, so each
  // case gives only the quoted caption.
  const std::string kLook = "; display:inline-block; margin-left:1em; color:#666666";
  struct Case {
    ReminderDateEntry entry;
    std::string selector;  // empty: no rule
    std::string content;
  } cases[] = {
      {{12, "12/13/26"}, "a[href=\"quor:12\"]::after", "\"(due 12/13/26)\""},
      {{7, "13.12.2026"}, "a[href=\"quor:7\"]::after", "\"(due 13.12.2026)\""},
      {{3, "\xc3\xa9t\xc3\xa9"}, "a[href=\"quor:3\"]::after", "\"(due \xc3\xa9t\xc3\xa9)\""},
      // What a date format could hold never leaves the string.
      {{4, "a\"b\\c"}, "a[href=\"quor:4\"]::after", "\"(due a\\\"b\\\\c)\""},
      {{5, "a\r\nb"}, "a[href=\"quor:5\"]::after", "\"(due a\\d \\a b)\""},
      // A page whose date could not be read gets nothing.
      {{9, ""}, "", ""},
  };
  for (const Case& c : cases) {
    const std::vector<ReminderDateRule> rules = ReminderDateRules({c.entry});
    if (c.selector.empty()) {
      EXPECT_TRUE(rules.empty()) << c.entry.page;
      continue;
    }
    ASSERT_EQ(rules.size(), 1u) << c.entry.page;
    EXPECT_EQ(rules[0], (ReminderDateRule{c.selector, "content:" + c.content + kLook}));
  }
  // An entry with an empty date is skipped without dropping the others: three entries, one without
  // a date, give two rules.
  EXPECT_EQ(ReminderDateRules({{1, "x"}, {2, ""}, {3, "y"}}).size(), 2u);
}

TEST(ReminderNoticeTest, SessionBusAddress) {
  struct Case {
    const char* env;
    const char* runtime_dir;
    bool runtime_bus_exists;
    const char* address;
  } cases[] = {
      {"unix:path=/tmp/b", "/run/user/1000", true, "unix:path=/tmp/b"},
      {"", "/run/user/1000", true, "unix:path=/run/user/1000/bus"},
      {"", "/run/user/1000/", true, "unix:path=/run/user/1000/bus"},
      {"", "/run/user/1000", false, ""},
      {"", "", true, ""},
      {"", "", false, ""},
  };
  // An address from the environment wins even when the runtime socket exists. A trailing slash on
  // the runtime directory does not double the separator. An empty runtime directory gives no
  // address, whatever the existence flag says.
  for (const Case& c : cases) {
    EXPECT_EQ(SessionBusAddress(c.env, c.runtime_dir, c.runtime_bus_exists), c.address)
        << c.env << " | " << c.runtime_dir;
  }
}

}  // namespace
}  // namespace quor
