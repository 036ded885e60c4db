/*
 * Checks SafeHtml against three kinds of page: markup it must strip, pages it must return byte for
 * byte, and every prefix of a mixed page.
 */
#include "editor/core/safe_html.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

// One input and the exact output expected from it.
struct Row {
  const char* input;
  const char* expected;
};

TEST(SafeHtmlTest, HostileMarkupIsRemoved) {
  // Covers each removal path: removed elements closed, unclosed and stray; handler attributes in
  // any case and quoting; unclosed tags; and script addresses hidden by case, blanks, references
  // or missing quotes.
  const Row kRows[] = {
      {"<p>a</p><script>alert(1)</script><p>b</p>", "<p>a</p><p>b</p>"},
      {"<p>a<SCRIPT type=\"text/javascript\">x('</p>')</SCRIPT>b</p>", "<p>ab</p>"},
      {"x<script>never closed", "x"},
      {"x<script", "x"},
      {"a</script>b", "ab"},
      {"<iframe src=\"http://evil\">fallback</iframe>ok", "ok"},
      {"<object data=\"x.swf\"><param name=a value=b></object>ok", "ok"},
      {"<embed src=\"x.swf\">ok", "ok"},
      {"<img src=\"a.png\" onerror=\"alert(1)\">", "<img src=\"a.png\">"},
      {"<b onclick='x()' ONMOUSEOVER=y()>t</b>", "<b>t</b>"},
      {"<div onload=x\tclass=c>t</div>", "<div\tclass=c>t</div>"},
      {"<p onanything>x</p>", "<p>x</p>"},
      {"<p onclick=\"a()\" class=c", ""},
      {"<a href=\"javascript:alert(1)\">t</a>", "<a>t</a>"},
      {"<a href=\" JaVaScRiPt:alert(1)\">t</a>", "<a>t</a>"},
      {"<a href=\"java\tscript:x\">t</a>", "<a>t</a>"},
      {"<a href=\"&#106;avascript:x\">t</a>", "<a>t</a>"},
      {"<a href=\"&#x6A;avascript&colon;x\">t</a>", "<a>t</a>"},
      {"<a href=javascript:x>t</a>", "<a>t</a>"},
      {"<a href='vbscript:msgbox'>t</a>", "<a>t</a>"},
      {"<form action=\"javascript:x\"><button formaction=\"javascript:y\">b</button></form>",
       "<form><button>b</button></form>"},
      {"<img src=\"javascript:x\" alt=\"a\">", "<img alt=\"a\">"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(SafeHtml(row.input), row.expected);
  }
}

TEST(SafeHtmlTest, HarmlessPagesComeBackByteForByte) {
  // Includes look-alikes that must survive: a script scheme inside a path, "on" in text, a script
  // inside a comment, '>' in STYLE, a bare '<' in text and non-ASCII bytes.
  const char* kPages[] = {
      "",
      "plain text",
      "<P>Hello <B>world</B> &amp; <A href=\"quor:12\">page</A></P>\r\n",
      "<p style=\"color: red\">a &lt; b</p>",
      "<a href=\"http://example.com/javascript:x\">web</a>",
      "<a href=\"notes/javascript.htm\">file</a>",
      "<!-- <script>alert(1)</script> -->",
      "<style>p > b { color: red }</style><p>x</p>",
      "<TABLE border=1><TR><TD>1 < 2</TD></TR></TABLE>",
      "<img src=\"file:///home/ann/a.png\" alt='x'> <br/>",
      "\x93quoted\x94 \xE9t\xE9",
      "<p>one on the line</p><ol><li>online</li></ol>",
      "<",
      "a < b > c",
  };
  for (const char* page : kPages) {
    SCOPED_TRACE(page);
    EXPECT_EQ(SafeHtml(page), page);
  }
}

TEST(SafeHtmlTest, CutOffPagesNeverCrash) {
  const std::string page =
      "<p onclick=\"a()\">x<a href='javascript:y'>l</a><script>z</script><!-- c -->"
      "<iframe>i</iframe><img src=a.png onerror=b>";
  // Tries every length from 0 to the full page, so every cut point is tested, including cuts
  // inside quotes and tags. A cut inside the onclick tag must still keep the handler out.
  for (size_t n = 0; n <= page.size(); ++n) {
    const std::string out = SafeHtml(page.substr(0, n));
    EXPECT_EQ(out.find("onclick"), std::string::npos) << n;
    EXPECT_EQ(out.find("javascript:y'"), std::string::npos) << n;
  }
}

}  // namespace
}  // namespace quor
