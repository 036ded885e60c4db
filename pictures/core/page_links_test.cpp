#include "pictures/core/page_links.h"

#include <gtest/gtest.h>

#include <vector>

namespace quor {
namespace {

// Every address becomes "[tag:attribute=value]", so the table shows what was found and where.
std::string Marked(std::string_view html) {
  return RewriteAddresses(html, [](const PageAddress& a) -> std::optional<std::string> {
    return "[" + a.tag + ":" + a.attribute + "=" + a.value + "]";
  });
}

TEST(PageLinksTest, FindsAndRewritesEveryLinkAndPictureAddress) {
  struct Case {
    const char* html;
    const char* expected;
  } cases[] = {
      {"<a href=\"quor:2\">x</a>", "<a href=\"[a:href=quor:2]\">x</a>"},
      {"<IMG SRC='pictures/a.png'>", "<IMG SRC=\"[img:src=pictures/a.png]\">"},
      {"<img src=pictures/a.png alt=x>", "<img src=\"[img:src=pictures/a.png]\" alt=x>"},
      {"<img alt=\"a > b\" src = \"x\">", "<img alt=\"a > b\" src = \"[img:src=x]\">"},
      // References are read, and the new value is written with its own.
      {"<a href=\"a?b=1&amp;c=&quot;\">", "<a href=\"[a:href=a?b=1&amp;c=&quot;]\">"},
      // Other attributes, closing tags, comments, text and style content are no addresses.
      {"<a title=\"href=x\" name=src>", "<a title=\"href=x\" name=src>"},
      {"</a href=\"x\">", "</a href=\"x\">"},
      {"<!-- <a href=\"x\"> --><a href=y>", "<!-- <a href=\"x\"> --><a href=\"[a:href=y]\">"},
      {"a < b href=x > c", "a < b href=x > c"},
      {"<style>a[href=\"<a href=x>\"]{}</style><a href=z>",
       "<style>a[href=\"<a href=x>\"]{}</style><a href=\"[a:href=z]\">"},
      // An unfinished tag at the end stays as it is.
      {"<a href=x>ok</a><img src=\"y\"", "<a href=\"[a:href=x]\">ok</a><img src=\"y\""},
      {"<img src=\"y", "<img src=\"y"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Marked(c.html), c.expected) << c.html;
}

TEST(PageLinksTest, AnAddressLeftAloneKeepsItsBytes) {
  const std::string page = "<P>a <A HREF='quor:1' >b</A><IMG src=x.png></P>\r\n";
  std::vector<std::string> seen;
  EXPECT_EQ(RewriteAddresses(page,
                             [&](const PageAddress& a) -> std::optional<std::string> {
                               seen.push_back(a.value);
                               return std::nullopt;
                             }),
            page);
  EXPECT_EQ(seen, (std::vector<std::string>{"quor:1", "x.png"}));
}

}  // namespace
}  // namespace quor
