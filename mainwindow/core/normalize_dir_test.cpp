/*
 * Checks both forms of directory cleaning against one table; the window's and the scanner's
 * results differ only when nothing is left once blanks and quotes are removed.
 */
#include "mainwindow/core/normalize_dir.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

TEST(NormalizeDirTest, CleansBothForms) {
  struct Case {
    const char* input;
    const char* window;
    const char* scanner;
  };
  // Quotes are dropped anywhere, not only at the ends: "/ho\"me/\"x" becomes "/home/x/".
  const Case cases[] = {
      {"/home/me/Notes", "/home/me/Notes/", "/home/me/Notes/"},
      {"/home/me/Notes/", "/home/me/Notes/", "/home/me/Notes/"},
      {"  \"/home/me/My Notes\"  ", "/home/me/My Notes/", "/home/me/My Notes/"},
      {"\"/home/me/My Notes/\"", "/home/me/My Notes/", "/home/me/My Notes/"},
      {"/ho\"me/\"x", "/home/x/", "/home/x/"},
      {"relative", "relative/", "relative/"},
      {"/", "/", "/"},
      {"", "/", ""},
      {"   ", "/", ""},
      {"\"\"", "/", ""},
      {" \" \" ", " /", " /"},  // blanks inside the quotes are part of the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(NormalizeDir(c.input), c.window);
    EXPECT_EQ(remind::NormalizeDir(c.input), c.scanner);
  }
}

}  // namespace
}  // namespace quor
