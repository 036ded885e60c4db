/*
 * Checks the order of the restart arguments (log, then page, then data file) and the range and
 * form that the page option accepts.
 */
#include "mainwindow/core/restart.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

TEST(RestartTest, ArgumentsOpenTheSameNotebookAtThePage) {
  struct Case {
    std::string data_file;
    bool log_on;
    int32_t page;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"", false, 0, {}},
      {"", false, 12, {"--page", "12"}},
      {"/home/me/work.kzd", true, 4, {"--log", "--page", "4", "/home/me/work.kzd"}},
      {"my notes.kzd", false, 0, {"my notes.kzd"}},  // one argument, blanks and all
      {"-odd.kzd", false, 1, {"--page", "1", "./-odd.kzd"}},
      {"x.kzd", false, 1000000, {"x.kzd"}},
  };
  // A data file name that starts with a dash gets "./" so it is not taken for an option, and a
  // page past the limit is left out.
  for (const Case& c : cases) {
    EXPECT_EQ(RestartArguments(c.data_file, c.log_on, c.page), c.args) << c.data_file;
  }
}

TEST(RestartTest, PageOption) {
  EXPECT_EQ(ParsePageOption("4"), 4);
  EXPECT_EQ(ParsePageOption("999999"), 999999);
  // Zero, a sign, a trailing letter, seven digits and a leading blank are each refused.
  for (const char* bad : {"", "0", "-1", "1x", "1000000", " 4"}) {
    EXPECT_EQ(ParsePageOption(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace quor
