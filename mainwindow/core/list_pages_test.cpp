/*
 * Checks the HTML list pages (recent, marked, attached, reminder and print) by comparing each
 * generated string with the exact expected markup, and checks that WritePageFile replaces a file
 * whole. Titles of notebook pages come through a TitleLookup callback. FakeStore supplies one
 * backed by a map and records every page number asked for, so tests can also check which pages
 * were read. The expected endings differ: recent and attached pages close with
 * "</P></BODY></HTML>", while marked and reminder pages put CRLF between the closing tags. Link
 * and title text is expected escaped wherever it would otherwise open or close markup.
 */
#include "mainwindow/core/list_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quor {
namespace {

// The style block produced for default Settings; every page test passes it in and expects it
// copied unchanged into the HEAD.
const std::string kStyle =
    "<STYLE type=\"text/css\"> BODY {font-family:verdana,arial; font-size:12px; "
    "background-color:white}</STYLE>";

// A small notebook for the title lookups: page number -> (title, next page). Pages not in it
// cannot be read. Records which pages were looked up.
struct FakeStore {
  // Page number to (title, next page number); an empty title makes the lists fall back to
  // "Quorvane page N", as the tests below expect.
  std::map<int32_t, std::pair<std::string, int32_t>> pages;
  // Every page number passed to the lookup, in call order with repeats kept, including numbers
  // that are not in pages.
  std::vector<int32_t> looked_up;
  // The returned callback captures this, so the FakeStore must outlive every use of it; each test
  // keeps its store for the whole test.
  TitleLookup Lookup() {
    return [this](int32_t rn) {
      looked_up.push_back(rn);
      TitleRecord rec;
      auto it = pages.find(rn);
      // An unknown page returns the default record without setting ok, which the lists below treat
      // as an unreadable page.
      if (it == pages.end()) return rec;
      rec.ok = true;
      rec.Title = it->second.first;
      rec.NextRecord = it->second.second;
      return rec;
    };
  }
};

TEST(ListPagesTest, StyleBlockOfTheDefaultSettings) {
  Settings s;
  EXPECT_EQ(StyleBlock(s), kStyle);
  // The three-argument form takes the size without a unit and appends px; the font and colour are
  // copied as given.
  EXPECT_EQ(StyleBlock("arial", "14", "#ffeecc"),
            "<STYLE type=\"text/css\"> BODY {font-family:arial; font-size:14px; "
            "background-color:#ffeecc}</STYLE>");
}

TEST(ListPagesTest, CleanLineAndLinkCaption) {
  struct Case {
    const char* in;
    const char* clean;
    const char* caption;
  } cases[] = {
      {"A & B <i>", "A &amp; B &lt;i&gt;", "A & B <i>"},
      {"&lt;", "&amp;lt;", "&lt;"},
      {"quor:12", "quor:12", "Quorvane page 12"},
      {"QUOR:12", "QUOR:12", "QUOR:12"},
      {"file:///home/me/My%20Notes/a%20b.htm", "file:///home/me/My%20Notes/a%20b.htm",
       "/home/me/My Notes/a b.htm"},
      {"file://host/x", "file://host/x", "file://host/x"},
      {"http://example.org/a%20b", "http://example.org/a%20b", "http://example.org/a%20b"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CleanLine(c.in), c.clean) << c.in;
    EXPECT_EQ(LinkCaption(c.in), c.caption) << c.in;
  }
}

// Added oldest to newest, yet listed newest first and numbered from 1. An empty stored title falls
// back to the link's caption, while a stored title is escaped ("Home &amp; Garden").
TEST(ListPagesTest, RecentPagesNewestFirstWithFormAEnd) {
  MRUlist recent(kRecentListSize);
  recent.Add("quor:1", "Home & Garden");
  recent.Add("quor:7", "");
  recent.Add("file:///tmp/My%20File.htm", "");
  EXPECT_EQ(RecentPageText(recent, kStyle),
            "<HTML><HEAD><TITLE>Recently-Viewed Pages</TITLE>" + kStyle +
                "</HEAD><BODY><P>\r\n"
                "1. <A HREF=\"file:///tmp/My%20File.htm\">/tmp/My File.htm</A><BR>\r\n"
                "2. <A HREF=\"quor:7\">Quorvane page 7</A><BR>\r\n"
                "3. <A HREF=\"quor:1\">Home &amp; Garden</A><BR>\r\n"
                "</P></BODY></HTML>\r\n");
}

// A stored title is escaped fully. An untitled link keeps its " in the caption text but has it
// written as &quot; in the HREF, so the attribute cannot end early; the caption escapes < and >.
TEST(ListPagesTest, OutsideTextCannotChangeTheMarkup) {
  MRUlist recent(kRecentListSize);
  recent.Add("http://x/?q=\"><script>alert(1)</script>", "");
  recent.Add("http://y/?a=1&b=2", "<b>Bold</b>");
  EXPECT_EQ(RecentPageText(recent, kStyle),
            "<HTML><HEAD><TITLE>Recently-Viewed Pages</TITLE>" + kStyle +
                "</HEAD><BODY><P>\r\n"
                "1. <A HREF=\"http://y/?a=1&b=2\">&lt;b&gt;Bold&lt;/b&gt;</A><BR>\r\n"
                "2. <A HREF=\"http://x/?q=&quot;><script>alert(1)</script>\">"
                "http://x/?q=\"&gt;&lt;script&gt;alert(1)&lt;/script&gt;</A><BR>\r\n"
                "</P></BODY></HTML>\r\n");
}

// An untitled caption escapes < and > but leaves & as it is. In file links only %20 is decoded
// (%3C stays), so "Tom & Jerry" shows with a bare ampersand.
TEST(ListPagesTest, UntitledLinkCaptionKeepsItsAmpersandsButNotMarkup) {
  MRUlist recent(kRecentListSize);
  recent.Add("http://example.org/find?a=1&b=2", "");
  recent.Add("file:///tmp/Tom%20&%20Jerry%20%3C1%3E.htm", "");
  recent.Add("file:///tmp/<b>x</b>.htm", "");
  EXPECT_EQ(RecentPageText(recent, kStyle),
            "<HTML><HEAD><TITLE>Recently-Viewed Pages</TITLE>" + kStyle +
                "</HEAD><BODY><P>\r\n"
                "1. <A HREF=\"file:///tmp/<b>x</b>.htm\">/tmp/&lt;b&gt;x&lt;/b&gt;.htm</A><BR>\r\n"
                "2. <A HREF=\"file:///tmp/Tom%20&%20Jerry%20%3C1%3E.htm\">"
                "/tmp/Tom & Jerry %3C1%3E.htm</A><BR>\r\n"
                "3. <A HREF=\"http://example.org/find?a=1&b=2\">"
                "http://example.org/find?a=1&b=2</A><BR>\r\n"
                "</P></BODY></HTML>\r\n");
}

// Listed in mark order. For lower-case quor: links the present title from the lookup replaces the
// stored one. Page 1 shows its new title escaped, page 2 has an empty title and shows "Quorvane
// page 2", and unreadable page 9 keeps "Gone page". QUOR:1 and the http link are never looked up
// and keep their stored titles.
TEST(ListPagesTest, MarkedPagesUsePresentTitlesAndFormBEnd) {
  FakeStore store;
  store.pages[1] = {"Renamed <1>", 0};
  store.pages[2] = {"", 0};
  MarksList marks;
  marks.Add("quor:1", "Old title");
  marks.Add("http://example.org/", "Example");
  marks.Add("quor:2", "Was titled");
  marks.Add("quor:9", "Gone page");
  marks.Add("QUOR:1", "Upper");
  EXPECT_EQ(MarkedPageText(marks, kStyle, store.Lookup()),
            "<HTML><HEAD><TITLE>Marked Pages</TITLE>" + kStyle +
                "</HEAD><BODY><P>\r\n"
                "1. <A HREF=\"quor:1\">Renamed &lt;1&gt;</A><BR>\r\n"
                "2. <A HREF=\"http://example.org/\">Example</A><BR>\r\n"
                "3. <A HREF=\"quor:2\">Quorvane page 2</A><BR>\r\n"
                "4. <A HREF=\"quor:9\">Gone page</A><BR>\r\n"
                "5. <A HREF=\"QUOR:1\">Upper</A><BR>\r\n"
                "</P>\r\n</BODY>\r\n</HTML>\r\n");
  // Only lower-case "quor:" links are looked up.
  EXPECT_EQ(store.looked_up, (std::vector<int32_t>{1, 2, 9}));
}

// Empty lists print a sentence instead of entries and must not call the lookup at all.
TEST(ListPagesTest, EmptyListsSayso) {
  FakeStore store;
  EXPECT_EQ(MarkedPageText(MarksList(), kStyle, store.Lookup()),
            "<HTML><HEAD><TITLE>Marked Pages</TITLE>" + kStyle +
                "</HEAD><BODY><P>\r\nNo marked pages\r\n</P>\r\n</BODY>\r\n</HTML>\r\n");
  EXPECT_EQ(ReminderPageText(MRUlist(kReminderListSize), kStyle, store.Lookup()),
            "<HTML><HEAD><TITLE>Reminders</TITLE>" + kStyle +
                "</HEAD><BODY><P>\r\nNo reminders\r\n</P>\r\n</BODY>\r\n</HTML>\r\n");
  EXPECT_TRUE(store.looked_up.empty());
}

// AttachedPageText starts at the given page and follows each record's next page number. In the
// cases, the list ends after page 3, whose next number is 0. It stops at a page already listed (5,
// 8, 5 gives two entries; 5 pointing to itself gives one) and at a next page the lookup cannot
// read (77).
TEST(ListPagesTest, AttachedPagesFollowTheChainAndStopAtALoopOrAnUnreadablePage) {
  struct Case {
    const char* name;
    std::map<int32_t, std::pair<std::string, int32_t>> pages;
    std::string entries;
  } cases[] = {
      {"chain to the end",
       {{5, {"Five", 8}}, {8, {"", 3}}, {3, {"Three", 0}}},
       "1. <A HREF=\"quor:5\">Five</A><BR>\r\n2. <A HREF=\"quor:8\">Quorvane page 8</A><BR>\r\n"
       "3. <A HREF=\"quor:3\">Three</A><BR>\r\n"},
      {"loop back to an earlier page",
       {{5, {"Five", 8}}, {8, {"Eight", 5}}},
       "1. <A HREF=\"quor:5\">Five</A><BR>\r\n2. <A HREF=\"quor:8\">Eight</A><BR>\r\n"},
      {"page that links to itself", {{5, {"Five", 5}}}, "1. <A HREF=\"quor:5\">Five</A><BR>\r\n"},
      {"unreadable next page", {{5, {"Five", 77}}}, "1. <A HREF=\"quor:5\">Five</A><BR>\r\n"},
  };
  for (const auto& c : cases) {
    // A fresh store for each case, so neither the map nor the looked-up numbers carry over between
    // cases.
    FakeStore store;
    store.pages = c.pages;
    EXPECT_EQ(AttachedPageText(5, kStyle, store.Lookup()),
              "<HTML><HEAD><TITLE>Attached Pages</TITLE>" + kStyle + "</HEAD><BODY><P>\r\n" +
                  c.entries + "</P></BODY></HTML>\r\n")
        << c.name;
  }
}

// Reminder entries are bare page numbers, listed oldest first and linked as quor: plus the number.
// Titles are looked up, and unreadable page 40 shows "Quorvane page 40".
TEST(ListPagesTest, ReminderPageListsOldestFirstByNumber) {
  FakeStore store;
  store.pages[12] = {"Dentist & doctor", 0};
  store.pages[3] = {"Taxes", 0};
  MRUlist reminders(kReminderListSize);
  for (const char* p : {"12", "40", "3"}) reminders.Add(p, "");
  EXPECT_EQ(ReminderPageText(reminders, kStyle, store.Lookup()),
            "<HTML><HEAD><TITLE>Reminders</TITLE>" + kStyle +
                "</HEAD><BODY><P>\r\n"
                "1. <A HREF=\"quor:12\">Dentist &amp; doctor</A><BR>\r\n"
                "2. <A HREF=\"quor:40\">Quorvane page 40</A><BR>\r\n"
                "3. <A HREF=\"quor:3\">Taxes</A><BR>\r\n"
                "</P>\r\n</BODY>\r\n</HTML>\r\n");
}

// The document title is "Quorvane Page N", the page title is escaped into a bold paragraph, and
// the body is copied unchanged followed by CRLF.
TEST(ListPagesTest, PrintPage) {
  EXPECT_EQ(PrintPageText(42, "A<B", "<P>Hello</P>\r\n<P>World</P>", kStyle),
            "<HTML><HEAD><TITLE>Quorvane Page 42</TITLE>" + kStyle +
                "</HEAD><BODY>\r\n<P><B>A&lt;B</B></P>\r\n<P>Hello</P>\r\n<P>World</P>\r\n"
                "</BODY></HTML>\r\n");
  // With an empty title the bold paragraph is left out entirely.
  EXPECT_EQ(PrintPageText(7, "", "x", kStyle), "<HTML><HEAD><TITLE>Quorvane Page 7</TITLE>" +
                                                   kStyle +
                                                   "</HEAD><BODY>\r\nx\r\n</BODY></HTML>\r\n");
}

// A title keeps characters Windows-1252 lacks as character references: every list shows them
// as the characters (the reference itself, never "&amp;#960;"), and a reference the user typed
// ("&#38;#960;" stored) as typed.
TEST(ListPagesTest, TitleReferencesShowAsTheirCharactersInEveryList) {
  // A title made only of numeric character references, expected to appear unchanged in every list.
  const std::string greek = "&#913;&#955;&#966;&#945; &#960;";
  // Expected as "&amp;#960;": the stored reference for an ampersand shows as an escaped ampersand,
  // so the user sees what was typed; the bare & and <i> are escaped too.
  const std::string typed = "&#38;#960; & <i>";
  const std::string greek_html = greek;
  const std::string typed_html = "&amp;#960; &amp; &lt;i&gt;";
  FakeStore store;
  store.pages[1] = {greek, 2};
  store.pages[2] = {typed, 0};
  // Builds the two entries, page 1 then page 2, that each list below must contain in that order.
  const auto entries = [&](const std::string& first, const std::string& second) {
    return "1. <A HREF=\"quor:1\">" + first + "</A><BR>\r\n2. <A HREF=\"quor:2\">" + second +
           "</A><BR>\r\n";
  };
  MRUlist recent(kRecentListSize);
  // Added 2 then 1 so the newest-first recent list puts page 1 first like the other lists.
  recent.Add("quor:2", typed);
  recent.Add("quor:1", greek);
  MarksList marks;
  marks.Add("quor:1", "old");
  marks.Add("quor:2", "old");
  MRUlist reminders(kReminderListSize);
  reminders.Add("1", "");
  reminders.Add("2", "");
  // The attached list starts at page 1 and follows its next number to 2, whose next number 0 ends
  // the chain.
  const std::pair<const char*, std::string> pages[] = {
      {"recent", RecentPageText(recent, kStyle)},
      {"marked", MarkedPageText(marks, kStyle, store.Lookup())},
      {"attached", AttachedPageText(1, kStyle, store.Lookup())},
      {"reminders", ReminderPageText(reminders, kStyle, store.Lookup())},
  };
  for (const auto& [name, page] : pages) {
    SCOPED_TRACE(name);
    EXPECT_NE(page.find(entries(greek_html, typed_html)), std::string::npos) << page;
    // No list may escape the & of a reference it should keep.
    EXPECT_EQ(page.find("&amp;#913;"), std::string::npos) << page;
  }
  EXPECT_NE(PrintPageText(1, greek, "x", kStyle).find("<P><B>" + greek_html + "</B></P>"),
            std::string::npos);
  EXPECT_NE(PrintPageText(2, typed, "x", kStyle).find("<P><B>" + typed_html + "</B></P>"),
            std::string::npos);
}

// The shorter second write must leave no bytes of the first. The directory must hold only the page
// afterwards, so no side file is left. A path inside a missing directory throws
// std::runtime_error.
TEST(ListPagesTest, WritePageFileReplacesTheFileWhole) {
  auto dir = std::filesystem::path(::testing::TempDir()) /
             ("quor_list_pages_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "recent.htm").string();
  WritePageFile(path, "a much longer first version of the page\r\n");
  WritePageFile(path, "short\r\n");
  std::ifstream in(path, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "short\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_THROW(WritePageFile((dir / "no such dir" / "x.htm").string(), "x"), std::runtime_error);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quor
