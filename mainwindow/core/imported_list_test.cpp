/*
 * Checks the exact bytes of the imported-pages list page, with and without entries, and of the
 * import problem warning, including the cutoff once there are more than twenty problems.
 */
#include "mainwindow/core/imported_list.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

TEST(ImportedListTest, PageAndProblems) {
  const std::string style = "<STYLE>s</STYLE>";
  // The first title is escaped, the second keeps its character reference, and the empty third
  // title falls back to the link's caption, "Quorvane page 6".
  EXPECT_EQ(ImportedPageText({{4, "Caf\xE9 & <tea>"}, {5, "&#960;"}, {6, ""}}, style),
            "<HTML><HEAD><TITLE>Imported pages</TITLE><STYLE>s</STYLE></HEAD><BODY><P>\r\n"
            "1. <A HREF=\"quor:4\">Caf\xE9 &amp; &lt;tea&gt;</A><BR>\r\n"
            "2. <A HREF=\"quor:5\">&#960;</A><BR>\r\n"
            "3. <A HREF=\"quor:6\">Quorvane page 6</A><BR>\r\n"
            "</P></BODY></HTML>\r\n");
  EXPECT_EQ(ImportedPageText({}, style),
            "<HTML><HEAD><TITLE>Imported pages</TITLE><STYLE>s</STYLE></HEAD><BODY><P>\r\n"
            "No pages were imported\r\n</P></BODY></HTML>\r\n");

  EXPECT_EQ(ImportProblemsText({}), "");
  EXPECT_EQ(ImportProblemsText({{"/d/a.md", "cannot open"}}), "1 file had a problem:\r\n/d/a.md: cannot open");
  // There are 22 problems: the header counts all of them, while only 20 are listed, so the text
  // ends by reporting 2 more.
  std::vector<ImportProblem> many(22, {"f", "x"});
  const std::string text = ImportProblemsText(many);
  EXPECT_EQ(text.substr(0, 23), "22 files had a problem:");
  EXPECT_EQ(text.substr(text.size() - 16), "\r\n... and 2 more");
}

}  // namespace
}  // namespace quor
