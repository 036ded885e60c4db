/*
 * Checks HTML import and export of notebook pages. TitleTextAndCharset is table-driven: each
 * ImportCase holds a file's bytes and the title, text and charset ParseHtmlPage must give with
 * "fallback" as the fallback title. The other tests cover body tags inside a body written in lower
 * case with their notes, the exact messages for charsets that cannot be read, and pages sent
 * through ExportDocument and back through ParseHtmlPage.
 */
#include "tools/html_page.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

// One expectation: `name` labels the case in failure output, `file` is passed to ParseHtmlPage,
// and the other three fields are the expected ImportedPage values in stored Windows-1252 form.
struct ImportCase {
  const char* name;
  std::string file;
  std::string title;
  std::string text;
  std::string charset;
};

TEST(HtmlPageTest, TitleTextAndCharset) {
  // A character given once in UTF-8 and once in Windows-1252 has the same stored expectation,
  // while characters Windows-1252 lacks show as numeric references such as "&#9731;", in the text
  // and in the title alike.
  const ImportCase kCases[] = {
      {"utf-8 declared, characters Windows-1252 has and lacks",
       "<html><head><meta charset=\"utf-8\"><title>Caf\xC3\xA9 &amp; tea</title></head>"
       "<body class=\"x\">\n<p>na\xC3\xAFve \xE2\x98\x83</p>\n</body></html>",
       "Caf\xE9 & tea", "<p>na\xEFve &#9731;</p>", "UTF-8"},
      {"windows-1252 declared in http-equiv",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
       "<title>\x93quoted\x94</title></head><body><p>\x80 5</p></body></html>",
       "\x93quoted\x94", "<p>\x80 5</p>", "Windows-1252"},
      {"iso-8859-1 read as Windows-1252",
       "<meta charset='ISO-8859-1'><title>t</title><body>\xE9\x80</body>", "t", "\xE9\x80",
       "Windows-1252"},
      {"no declaration, valid UTF-8", "<title>\xC3\xA9</title><body>\xC3\xA9</body>", "\xE9",
       "\xE9", "UTF-8"},
      {"no declaration, not UTF-8", "<title>\xE9</title><body>\xE9</body>", "\xE9", "\xE9",
       "Windows-1252"},
      {"byte order mark", "\xEF\xBB\xBF<title>x</title><body>\xE2\x82\xAC</body>", "x", "\x80",
       "UTF-8"},
      {"line ends made CR LF, one line end dropped at each side",
       "<title>t</title><body>\n\na\nb\rc\r\n\n</body>", "t", "\r\na\r\nb\r\nc\r\n", "UTF-8"},
      {"title on several lines, references decoded",
       "<title>\n  One\n  two &lt;3&gt; &#x41;&#66; &nbsp;&bogus;\n</title><body></body>",
       "One two <3> AB \xA0&bogus;", "", "UTF-8"},
      {"no title: the fallback", "<body>x</body>", "fallback", "x", "UTF-8"},
      {"no body tag: after the head", "<html><head><title>t</title></head>\n<p>p</p>\n</html>", "t",
       "<p>p</p>", "UTF-8"},
      {"a fragment", "<p>just this</p>", "fallback", "<p>just this</p>", "UTF-8"},
      {"quoted > in the body tag", "<body onload=\"a>b\">x</body>", "fallback", "x", "UTF-8"},
      {"<bodyx> is no body tag", "<bodyx>y</bodyx>", "fallback", "<bodyx>y</bodyx>", "UTF-8"},
      {"title characters Windows-1252 lacks kept as references",
       "<title>snow \xE2\x98\x83 \xCE\xB1\xCE\xB2 \xE4\xB8\xAD</title>",
       "snow &#9731; &#945;&#946; &#20013;", "", "UTF-8"},
      {"a reference written as text in the title stays text",
       "<title>&amp;#960; &amp; &#38;#</title>", "&#38;#960; & &#38;#", "", "UTF-8"},
  };
  for (const ImportCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ImportedPage page = ParseHtmlPage(c.file, "fallback");
    EXPECT_EQ(page.title, c.title);
    EXPECT_EQ(page.text, c.text);
    EXPECT_EQ(page.charset, c.charset);
    // None of these files has an upper-case body tag inside its body, so any note here would mean
    // the import changed more than charset and line ends.
    EXPECT_TRUE(page.notes.empty());
  }
}

TEST(HtmlPageTest, BodyTagsInsideTheBodyAreWrittenInLowerCase) {
  // The first "<BODY>" starts the body and the last "</BODY>" ends it, and the line end beside
  // each is dropped. That leaves two "<BODY>" tags and two whole lines "</BODY>" to lower-case,
  // while "c </BODY> d" is not a whole line and stays.
  ImportedPage page =
      ParseHtmlPage("<BODY>\n<BODY>a <BODY> b\n</BODY>\nc </BODY> d\n</BODY>\n</BODY>", "f");
  EXPECT_EQ(page.text, "<body>a <body> b\r\n</body>\r\nc </BODY> d\r\n</body>");
  // Notes count changes by kind rather than one per tag: two tags and two lines give exactly two
  // notes, the tag note first.
  ASSERT_EQ(page.notes.size(), 2u);
  EXPECT_EQ(page.notes[0], "wrote 2 \"<BODY>\" tag(s) inside the body in lower case");
  EXPECT_EQ(page.notes[1], "wrote 2 line(s) \"</BODY>\" inside the body in lower case");
}

TEST(HtmlPageTest, UnreadableCharsetsAreRefused) {
  // The first file starts with a UTF-16 byte order mark and the second declares a charset other
  // than UTF-8 and Windows-1252; the exact messages are checked because users see them.
  const std::pair<std::string, std::string> kCases[] = {
      {"\xFF\xFE<\0h\0", "UTF-16 files cannot be imported; save it as UTF-8"},
      {"<meta charset=\"shift_jis\"><body>x</body>",
       "the charset \"shift_jis\" cannot be imported (only UTF-8 and Windows-1252)"},
  };
  for (const auto& [file, message] : kCases) {
    try {
      ParseHtmlPage(file, "f");
      // Reached only when ParseHtmlPage returns normally; the expected message tells which case
      // failed to throw.
      ADD_FAILURE() << "no refusal: " << message;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

TEST(HtmlPageTest, ExportedDocumentImportsToTheSamePage) {
  // Stored titles and texts with markup characters, references, CR LF line ends, an empty text,
  // leading spaces, leading blank lines and a reference typed as text ("&#38;#960;"), each of
  // which must survive the round trip.
  const std::pair<std::string, std::string> kPages[] = {
      {"Plain", "<p>text</p>"},
      {"A & B <c> \"d\" \x80\xE9", "line one\r\nline two &#9731; \x93x\x94\r\n"},
      {"Empty text", ""},
      {"  spaced  title", "\r\n\r\nstarts with blank lines"},
      {"Odd bytes \x81\x8D\x9D", "\x81\x8D\x8F\x90\x9D"},
      {"Greek &#913;&#955;&#966;&#945; and &#20013;&#25991;", "<p>&#960;</p>"},
      {"Typed &#38;#960; and &#38;#", "x"},
  };
  for (const auto& [title, text] : kPages) {
    SCOPED_TRACE(title);
    std::string doc = ExportDocument(title, text);
    EXPECT_NE(doc.find("<meta charset=\"utf-8\">"), std::string::npos);
    ImportedPage page = ParseHtmlPage(doc, "f");
    // The import collapses blanks in the title, so only the leading spaces are dropped from the
    // expectation; "  spaced  title" must come back as "spaced  title", inner double space intact.
    EXPECT_EQ(page.title, title.substr(title.find_first_not_of(' ')));
    // The import drops one line end at each side of the body, so "\r\n\r\nstarts with blank lines"
    // comes back whole only if the exported document puts a line end on each side of the text.
    EXPECT_EQ(page.text, text);
    EXPECT_EQ(page.charset, "UTF-8");
  }
}

TEST(HtmlPageTest, ExportedTitleShowsItsCharacters) {
  // Each pair is a stored title and the exact <title> content expected. Numeric references in the
  // title's own form become UTF-8 characters. Anything typed as text is escaped: "&#38;#960;"
  // shows as "&amp;#960;", and "&#65;", "&#x3C0;" and "&#0960;" count as typed text.
  const std::pair<std::string, std::string> kTitles[] = {
      {"&#913;&#955;&#966;&#945; &#960;", "\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1 \xCF\x80"},
      {"&#20013;&#25991; &#128512;", "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80"},
      {"&#38;#960; typed", "&amp;#960; typed"},
      {"Tom & Jerry <3>", "Tom &amp; Jerry &lt;3&gt;"},
      {"&#65; &#x3C0; &#0960;", "&amp;#65; &amp;#x3C0; &amp;#0960;"},
  };
  for (const auto& [title, shown] : kTitles) {
    SCOPED_TRACE(title);
    const std::string doc = ExportDocument(title, "");
    // On failure the whole exported document is printed.
    EXPECT_NE(doc.find("<title>" + shown + "</title>"), std::string::npos) << doc;
  }
}

}  // namespace
}  // namespace quor
