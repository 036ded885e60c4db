#include "search/core/results_page.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quor {
namespace {

const std::string kStyle =
    "<STYLE type=\"text/css\"> BODY {font-family:verdana,arial; font-size:12px; "
    "background-color:white}</STYLE>";

// A small notebook for the title lookups: page number -> title. Pages not in it cannot be
// read. Records which pages were looked up.
struct FakeStore {
  std::map<int32_t, std::string> pages;
  std::vector<int32_t> looked_up;
  TitleLookup Lookup() {
    return [this](int32_t rn) {
      looked_up.push_back(rn);
      TitleRecord rec;
      auto it = pages.find(rn);
      if (it == pages.end()) return rec;
      rec.ok = true;
      rec.Title = it->second;
      return rec;
    };
  }
};

TEST(ResultsPageTest, SearchResultsPage) {
  FakeStore store;
  store.pages[2] = "Growing <roses>";
  store.pages[9] = "";
  const std::string head =
      "<HTML><HEAD><TITLE>Search Results: GROW?</TITLE>" + kStyle + "</HEAD><BODY><P>\r\n";
  EXPECT_EQ(SearchPageText(SearchResultsTitle("GROW?"), "", {2, 9, 11}, kStyle, store.Lookup()),
            head +
                "1. <A HREF=\"quor:2\">Growing &lt;roses&gt;</A><BR>\r\n"
                "2. <A HREF=\"quor:9\">Quorvane page 9</A><BR>\r\n"
                "3. <A HREF=\"quor:11\">Quorvane page 11</A><BR>\r\n"
                "</P></BODY></HTML>\r\n");
  EXPECT_EQ(
      SearchPageText(SearchResultsTitle("GROW?"), "GROW: not found", {}, kStyle, store.Lookup()),
      head + "GROW: not found</P><P>\r\nNo pages were found\r\n</P></BODY></HTML>\r\n");
  // A search text with markup stays text in the title and in the report.
  EXPECT_EQ(
      SearchPageText("Search Results: </TITLE><B>", "<B>: not found", {}, kStyle, store.Lookup()),
      "<HTML><HEAD><TITLE>Search Results: &lt;/TITLE&gt;&lt;B&gt;</TITLE>" + kStyle +
          "</HEAD><BODY><P>\r\n&lt;B&gt;: not found</P><P>\r\nNo pages were found\r\n"
          "</P></BODY></HTML>\r\n");
}

TEST(ResultsPageTest, SearchResultsPageListsAtMostAThousand) {
  FakeStore store;
  std::vector<int32_t> results;
  for (int32_t i = 1; i <= 1500; ++i) results.push_back(i);
  std::string page = SearchPageText("Search Results: A", "", results, kStyle, store.Lookup());
  EXPECT_EQ(store.looked_up.size(), 1000u);
  EXPECT_NE(page.find("1000. <A HREF=\"quor:1000\">"), std::string::npos);
  EXPECT_EQ(page.find("quor:1001"), std::string::npos);
}

// A title keeps characters Windows-1252 lacks as character references: the list shows them as
// the characters, and a reference the user typed ("&#38;#960;" stored) as typed.
TEST(ResultsPageTest, TitleReferencesShowAsTheirCharacters) {
  FakeStore store;
  store.pages[1] = "&#913;&#955;&#966;&#945; &#960;";
  store.pages[2] = "&#38;#960; & <i>";
  const std::string page = SearchPageText("Search Results: PI", "", {1, 2}, kStyle, store.Lookup());
  EXPECT_NE(page.find("1. <A HREF=\"quor:1\">&#913;&#955;&#966;&#945; &#960;</A><BR>\r\n"
                      "2. <A HREF=\"quor:2\">&amp;#960; &amp; &lt;i&gt;</A><BR>\r\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("&amp;#913;"), std::string::npos) << page;
}

// With excerpts, each link is as before and a page with text gets its excerpt below it; an
// encrypted page, one without text and one that cannot be read get none.
TEST(ResultsPageTest, ExcerptsUnderTheLinks) {
  std::map<int32_t, ResultRecord> pages = {
      {2, {true, "Roses <red>", true, "<p>Red roses &amp; a rose</p>"}},
      {3, {true, "Secret rose", false, ""}},
      {4, {true, "Only the title: rose", true, "<p></p>"}},
  };
  std::vector<int32_t> read;
  ResultLookup lookup = [&](int32_t rn, bool with_text) {
    EXPECT_TRUE(with_text);
    read.push_back(rn);
    auto it = pages.find(rn);
    return it == pages.end() ? ResultRecord{} : it->second;
  };
  const std::vector<SearchTerm> terms = MarkedSearchTerms("ROSE NOT RED");
  EXPECT_EQ(SearchPageText(SearchResultsTitle("ROSE NOT RED"), "", {2, 3, 4, 5}, kStyle, lookup,
                           terms),
            "<HTML><HEAD><TITLE>Search Results: ROSE NOT RED</TITLE>" + kStyle +
                "</HEAD><BODY><P>\r\n"
                "1. <A HREF=\"quor:2\">Roses &lt;red&gt;</A><BR>\r\n"
                "<SMALL>Red roses &amp; a <B>rose</B></SMALL><BR>\r\n"
                "2. <A HREF=\"quor:3\">Secret rose</A><BR>\r\n"
                "3. <A HREF=\"quor:4\">Only the title: rose</A><BR>\r\n"
                "4. <A HREF=\"quor:5\">Quorvane page 5</A><BR>\r\n"
                "</P></BODY></HTML>\r\n");
  EXPECT_EQ(read, (std::vector<int32_t>{2, 3, 4, 5}));
}

// Past the first kMaxExcerpts pages the titles alone are read and listed.
TEST(ResultsPageTest, ExcerptsForTheFirstPagesOnly) {
  std::vector<int32_t> results;
  for (int32_t i = 1; i <= 1000; ++i) results.push_back(i);
  std::vector<int32_t> with_text;
  ResultLookup lookup = [&](int32_t rn, bool text) {
    if (text) with_text.push_back(rn);
    return ResultRecord{true, "Page " + std::to_string(rn), text, text ? "<p>a rose</p>" : ""};
  };
  const std::string page =
      SearchPageText("Search Results: ROSE", "", results, kStyle, lookup, MarkedSearchTerms("ROSE"));
  EXPECT_EQ(with_text.size(), kMaxExcerpts);
  EXPECT_EQ(with_text.back(), static_cast<int32_t>(kMaxExcerpts));
  const std::string last_excerpt = std::to_string(kMaxExcerpts) + ". <A HREF=\"quor:" +
                                   std::to_string(kMaxExcerpts) + "\">Page " +
                                   std::to_string(kMaxExcerpts) +
                                   "</A><BR>\r\n<SMALL>a <B>rose</B></SMALL><BR>\r\n" +
                                   std::to_string(kMaxExcerpts + 1) + ". ";
  EXPECT_NE(page.find(last_excerpt), std::string::npos);
  EXPECT_NE(page.find("1000. <A HREF=\"quor:1000\">Page 1000</A><BR>\r\n</P>"), std::string::npos);
}

}  // namespace
}  // namespace quor
