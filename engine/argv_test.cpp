#include "engine/argv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quor {
namespace {

TEST(ArgvTest, MakeArgcArgvSplitsLikeTheEngine) {
  struct Row {
    std::string line;
    std::vector<std::string> args;
  } rows[] = {
      // The command line the notebook builds: every part quoted, one space between.
      {"\"/opt/q v/quorwd\" \"/home/a b/quor\" \"/home/a b/in\" \"/home/a b/out\"",
       {"\"/opt/q v/quorwd\"", "\"/home/a b/quor\"", "\"/home/a b/in\"", "\"/home/a b/out\""}},
      {"quorwd d i o  \t\r\n", {"quorwd", "d", "i", "o"}},
      {"p a  b", {"p", "a", "", "b"}},  // two spaces: an empty argument
      {" p", {"", "p"}},
      {"p a\"b c\"d e", {"p", "a\"b c\"d", "e"}},
      {"p \"open", {"p", "\"open"}},
      {"p a\tb", {"p", "a\tb"}},  // only spaces separate
      {"", {}},
      {"   ", {}},
  };
  for (const Row& r : rows) {
    std::vector<std::string> got;
    EXPECT_EQ(MakeArgcArgv(r.line, &got), static_cast<int>(r.args.size())) << r.line;
    EXPECT_EQ(got, r.args) << r.line;
  }
  EXPECT_EQ(UnquoteArgument("\"/opt/q v/quorwd\""), "/opt/q v/quorwd");
  EXPECT_EQ(UnquoteArgument("/opt/quorwd"), "/opt/quorwd");
}

}  // namespace
}  // namespace quor
