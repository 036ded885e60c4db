/*
 * Tests the importers by their outputs: Markdown and plain text conversion case by case, the
 * choice of reader by extension, and the named character reference table with its use in HTML
 * titles and DecodeEntities. The expected texts show the stored form, with CRLF line ends and
 * Windows-1252 bytes or numeric references.
 */
#include "tools/text_import.h"

#include <gtest/gtest.h>

#include "search/core/html_entities.h"

namespace quor {
namespace {

// One conversion case: the file's bytes go in, and the stored title and text are expected out;
// name labels the case in failure output.
struct ConvertCase {
  const char* name;
  std::string file;
  std::string title;
  std::string text;
};

TEST(TextImportTest, Markdown) {
  // The raw HTML case expects the script element, the onclick attribute and the javascript:
  // address all gone, with an empty line left where the script stood.
  const ConvertCase kCases[] = {
      {"headings, a list, emphasis; the title from the first heading",
       "Intro line\n\n# Caf\xC3\xA9 *notes*\n\n## Two\n\n- one\n- **two**\n",
       "Caf\xE9 notes",
       "<p>Intro line</p>\r\n<h1>Caf\xE9 <em>notes</em></h1>\r\n<h2>Two</h2>\r\n<ul>\r\n"
       "<li>one</li>\r\n<li><strong>two</strong></li>\r\n</ul>"},
      {"no heading: the file name", "just *text* & more\n", "fallback",
       "<p>just <em>text</em> &amp; more</p>"},
      {"a table", "# T\n\n| a | b |\n|---|--:|\n| 1 | 2 |\n", "T",
       "<h1>T</h1>\r\n<table border=\"1\">\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n<th align=\"right\">b</th>\r\n"
       "</tr>\r\n</thead>\r\n<tbody>\r\n<tr>\r\n<td>1</td>\r\n<td align=\"right\">2</td>\r\n"
       "</tr>\r\n</tbody>\r\n</table>"},
      {"a code block keeps its markup as text", "```cpp\nif (a < b && c) {}\n```\n", "fallback",
       "<pre><code class=\"language-cpp\">if (a &lt; b &amp;&amp; c) {}\r\n</code></pre>"},
      {"raw HTML is kept but inert",
       "<script>alert(1)</script>\n\n<b onclick=\"x()\">b</b> [l](javascript:alert(2))\n",
       "fallback", "\r\n<p><b>b</b> <a>l</a></p>"},
      {"characters Windows-1252 lacks; a heading title with code and entities",
       "Setext &alpha; `x<y`\n===\n\n\xE2\x98\x83\n", "Setext &#945; x<y",
       "<h1>Setext &#945; <code>x&lt;y</code></h1>\r\n<p>&#9731;</p>"},
      {"a line </BODY> written in lower case", "a\n\n</BODY>\n", "fallback",
       "<p>a</p>\r\n</body>"},
  };
  for (const ConvertCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every case passes "fallback", so the cases without a heading expect that title.
    const ImportedPage page = ParseMarkdownPage(c.file, "fallback");
    EXPECT_EQ(page.title, c.title);
    EXPECT_EQ(page.text, c.text);
  }
}

TEST(TextImportTest, PlainText) {
  // Two blank-looking lines, one of them spaces, close a single paragraph. CRLF and LF are treated
  // alike, and an empty file gives empty text.
  const ConvertCase kCases[] = {
      {"paragraphs between blank lines, lines kept with <BR>",
       "first line\nsecond <line> & more\n\n  \nnext\r\nparagraph\n", "fallback",
       "<p>first line<BR>\r\nsecond &lt;line&gt; &amp; more</p>\r\n<p>next<BR>\r\nparagraph</p>"},
      {"Windows-1252 and characters it lacks", "caf\xE9 \x80", "fallback", "<p>caf\xE9 \x80</p>"},
      {"UTF-8 outside Windows-1252", "\xEF\xBB\xBF\xCF\x80 \xC3\xA9", "fallback",
       "<p>&#960; \xE9</p>"},
      {"empty file", "", "fallback", ""},
  };
  for (const ConvertCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const ImportedPage page = ParsePlainTextPage(c.file, "fallback");
    EXPECT_EQ(page.title, c.title);
    EXPECT_EQ(page.text, c.text);
  }
}

TEST(TextImportTest, ReaderChosenByExtension) {
  const struct {
    const char* path;
    std::string title;
  } kCases[] = {
      {"/d/notes.md", "Head"},        {"/d/notes.MARKDOWN", "Head"},
      {"/d/read me.txt", "read me"},  {"/d/page.html", "Html"},
      {"/d/page", "Html"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    // The same content under each path: Markdown takes the heading, plain text the file stem, and
    // HTML the title element, and a path without an extension reads as HTML.
    const ImportedPage page =
        ParseImportFile(c.path, "<title>Html</title>\n\n# Head\n");
    EXPECT_EQ(page.title, c.title);
  }
  // These bytes make the Markdown import throw rather than return a page.
  EXPECT_THROW(ParseImportFile("a.md", "\xFF\xFE# x"), std::runtime_error);
}

TEST(HtmlEntitiesTest, TheWholeListSorted) {
  // Strictly ascending names also mean no name appears twice among the 2231.
  ASSERT_EQ(kNamedReferenceCount, 2231u);
  for (size_t k = 1; k < kNamedReferenceCount; ++k) {
    EXPECT_LT(kNamedReferences[k - 1].name, kNamedReferences[k].name);
  }
}

TEST(HtmlEntitiesTest, TitlesDecodeEveryNamedReference) {
  const struct {
    const char* title;
    std::string stored;
  } kCases[] = {
      {"Caf&eacute;", "Caf\xE9"},
      {"&Ouml;l &szlig; &auml;&ccedil;&ntilde;", "\xD6l \xDF \xE4\xE7\xF1"},
      {"&euro;&hellip;&trade;", "\x80\x85\x99"},
      {"&alpha;&Omega; &rarr; &nGt;", "&#945;&#937; &#8594; &#8811;&#8402;"},
      {"&CounterClockwiseContourIntegral;", "&#8755;"},
      {"older names without ; &eacute &copy2026", "older names without ; \xE9 \xA9" "2026"},
      {"&notin; &noti; &unknown; &;", "&#8713; \xACi; &unknown; &;"},
      {"&amp;#960;", "&#38;#960;"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.title);
    // Each title is decoded through a whole HTML page. Names without a Windows-1252 form become
    // numeric references, unknown names stay as text, and a decoded "&amp;" is stored escaped
    // again. "&noti;" falls back to the shorter older name, followed by "i;".
    const ImportedPage page =
        ParseHtmlPage(std::string("<title>") + c.title + "</title><body></body>", "f");
    EXPECT_EQ(page.title, c.stored);
  }
  // In an attribute value an older name followed by "=" or a letter is text.
  EXPECT_EQ(DecodeEntities("a.html?x=1&copy=2&amp;b", true), "a.html?x=1&copy=2&b");
  // Outside an attribute, the same older name is decoded even when "=" follows it.
  EXPECT_EQ(DecodeEntities("a.html?x=1&copy=2", false), "a.html?x=1\xC2\xA9=2");
}

}  // namespace
}  // namespace quor
