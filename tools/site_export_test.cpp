/*
 * Unit tests of the site documents, built from in-memory pages and a fixed set of pages that have
 * files. They cover link mapping case by case, a page document's head, its rewritten text and the
 * position of its navigation lines, and the index rows.
 */
#include "tools/site_export.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

// Only pages 2 and 7 have files here, so every other number acts as encrypted, deleted or never
// made.
const ExportedPage kTwoAndSeven = [](int32_t key) { return key == 2 || key == 7; };

TEST(SiteExportTest, NotebookLinksBecomeFilesOfTheSite) {
  struct Case {
    const char* link;
    const char* address;
  } cases[] = {
      {"quor:2", "2.html"},
      {"QUOR:7#top", "7.html#top"},
      {"quor:007", "7.html"},
      {"quor:7#", "7.html#"},
      {"quor:3", "index.html"},  // encrypted, deleted or never made
      {"quor:0", "index.html"},
      {"quor:", "index.html"},
      {"quor:2x", "index.html"},
      {"quor:99999999999999999999", "index.html"},
      {"http://example.org/quor:2", "http://example.org/quor:2"},
      {"pictures/ab.png", "pictures/ab.png"},
      {"#here", "#here"},
  };
  // The cases cover leading zeros, an empty anchor, number 0, no number, trailing letters, a
  // number too long to parse, and addresses that are not notebook links, which stay as given.
  for (const Case& c : cases) EXPECT_EQ(SiteAddress(c.link, kTwoAndSeven), c.address) << c.link;
}

TEST(SiteExportTest, APageCarriesStyleLinksAndItsChain) {
  const std::string style = "<STYLE type=\"text/css\"> BODY {color:red}</STYLE>";
  SitePage page{2, "Caf\xE9 & co", "<a href=\"quor:7#x\">on</a> <a href='quor:3'>gone</a>"
                " <img src=\"pictures/ab.png\">\r\n\x80", 3, 7};
  const std::string doc = SitePageDocument(page, style, kTwoAndSeven);
  // rfind from position 0 can only match at the start, so this checks that the document begins
  // with the head.
  EXPECT_EQ(doc.rfind("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                      "<title>Caf\xC3\xA9 &amp; co</title>\r\n" + style + "\r\n</head>\r\n",
                      0),
            0u)
      << doc;
  EXPECT_NE(doc.find("<a href=\"7.html#x\">on</a> <a href=\"index.html\">gone</a> "
                     "<img src=\"pictures/ab.png\">\r\n\xE2\x82\xAC\r\n"),
            std::string::npos)
      << doc;
  // Page 3 has no file: only Next, above and below the text.
  const std::string nav =
      "<p class=\"site-nav\"><a href=\"index.html\">Index</a> | <a href=\"7.html\" "
      "rel=\"next\">Next</a></p>\r\n";
  // 8 is the length of "<body>\r\n", so the first navigation line must follow it directly.
  EXPECT_EQ(doc.find(nav), doc.find("<body>\r\n") + 8);
  // 18 is the length of kEnd, so the second navigation line must end just before the closing tags.
  EXPECT_EQ(doc.rfind(nav), doc.size() - nav.size() - 18);
  // Swapping the neighbours shows the Previous link on its own.
  page.previous = 7;
  page.next = 0;
  EXPECT_NE(SitePageDocument(page, style, kTwoAndSeven)
                .find("Index</a> | <a href=\"7.html\" rel=\"prev\">Previous</a></p>"),
            std::string::npos);
}

TEST(SiteExportTest, TheIndexListsEveryPageAndNoSecret) {
  const std::string doc = SiteIndexDocument(
      {{1, "Welcome", false}, {2, "", false}, {3, "", true}, {4, "a<b", false}}, "<STYLE></STYLE>");
  for (const char* row :
       {"<tr><td>1</td><td><a href=\"1.html\">Welcome</a></td></tr>\r\n",
        "<tr><td>2</td><td><a href=\"2.html\">Quorvane page 2</a></td></tr>\r\n",
        "<tr><td>3</td><td>encrypted page, not exported</td></tr>\r\n",
        "<tr><td>4</td><td><a href=\"4.html\">a&lt;b</a></td></tr>\r\n"}) {
    EXPECT_NE(doc.find(row), std::string::npos) << row << doc;
  }
  EXPECT_NE(doc.find("<title>Index of pages</title>\r\n<STYLE></STYLE>"), std::string::npos);
}

}  // namespace
}  // namespace quor
