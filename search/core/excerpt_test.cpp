/*
 * Table-driven tests of the excerpt functions. MarkedSearchTerms is checked against search texts,
 * and PageExcerpt against short pages that fit whole. It is also checked against long generated
 * pages, where the window, the "..." marks and the cut at whole words are counted out word by
 * word. Each table runs in a loop that streams the case's search text or name, so a failure names
 * its case.
 */
#include "search/core/excerpt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quor {
namespace {

// Builds plain terms (prefix false) from upper-case words; prefix terms are written out in the
// tables as {word, true}.
std::vector<SearchTerm> Words(std::initializer_list<const char*> words) {
  std::vector<SearchTerm> terms;
  for (const char* w : words) terms.push_back({w, false});
  return terms;
}

// The expected vectors compare element by element through SearchTerm's defaulted ==, so a case
// also fixes the order of the terms: as typed, first occurrence kept.
TEST(ExcerptTest, MarkedSearchTerms) {
  struct Case {
    const char* search;
    std::vector<SearchTerm> terms;
  };
  const std::vector<Case> cases = {
      {"ROSE", Words({"ROSE"})},
      {"ROSE GARDEN", Words({"ROSE", "GARDEN"})},
      {"ROSE AND GARDEN OR LAWN", Words({"ROSE", "GARDEN", "LAWN"})},
      {"GARDE?", {{"GARDE", true}}},
      // "*" is no operator of the engine: "GARDE*" looks for the word GARDE.
      {"GARDE*", Words({"GARDE"})},
      // A NOT excludes its whole operand: the factors joined to it and a bracketed expression.
      {"ROSE NOT TULIP", Words({"ROSE"})},
      {"ROSE NOT TULIP LILY OR IRIS", Words({"ROSE", "IRIS"})},
      {"ROSE NOT (TULIP OR LILY?)", Words({"ROSE"})},
      {"NOT ROSE", {}},
      {"(ROSE OR LILY) AND GARDEN?", {{"ROSE", false}, {"LILY", false}, {"GARDEN", true}}},
      // Words of one character, repeats and what the engine gives up on.
      {"A ROSE ROSE", Words({"ROSE"})},
      {"ROSE ) LILY", Words({"ROSE"})},
      {"ROSE AND", Words({"ROSE"})},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkedSearchTerms(c.search), c.terms) << c.search;
}

// Every text here is shorter than kExcerptLength, so no "..." appears and each case checks only
// how plain text is read, escaped and marked.
TEST(ExcerptTest, ShortPages) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<SearchTerm> terms;
    std::string excerpt;
  };
  // Term and word are both cut to 25 characters before they are compared, so the 29-letter term
  // matches the 29-letter word. An unclosed "<b" drops what follows it.
  const std::vector<Case> cases = {
      {"bold, whatever the case", "The Garden and the GARDEN, gardens.", Words({"GARDEN"}),
       "The <B>Garden</B> and the <B>GARDEN</B>, gardens."},
      {"prefix", "gardening in gardens; regard", {{"GARDE", true}},
       "<B>gardening</B> in <B>gardens</B>; regard"},
      {"several words", "roses grow in the garden", Words({"GARDEN", "ROSES"}),
       "<B>roses</B> grow in the <B>garden</B>"},
      {"escaped", "a &lt; b &amp;&amp; \"c\" 'd' &gt; e &quot;rose&quot;", Words({"ROSE"}),
       "a &lt; b &amp;&amp; &quot;c&quot; &#39;d&#39; &gt; e &quot;<B>rose</B>&quot;"},
      {"markup that is text stays text", "&lt;b&gt;rose&lt;/b&gt;", Words({"ROSE"}),
       "&lt;b&gt;<B>rose</B>&lt;/b&gt;"},
      {"Windows-1252 letters", "caf\xE9 cr\xE8me \x9C" "uvre", Words({"CAF\xC9", "\x8CUVRE"}),
       "<B>caf\xE9</B> cr\xE8me <B>\x9Cuvre</B>"},
      {"numeric references", "&#233;t&#233; &#x3C0; &#960;r rose &#8364;", Words({"ROSE"}),
       "\xE9t\xE9 &#960; &#960;r <B>rose</B> \x80"},
      {"tags, scripts, styles and comments", 
       "<p>one</p><p>t<b>w</b>o</p><script>rose()</script><STYLE>.rose{}</STYLE>"
       "<!-- rose -->three <i>rose</i>",
       Words({"ROSE"}), "one two three <B>rose</B>"},
      {"white space", "<p>\r\n  one\r\n\ttwo&nbsp;&nbsp;three </p>\r\n", Words({"TWO"}),
       "one <B>two</B> three"},
      {"words the index cuts to 25 characters", "abcdefghijklmnopqrstuvwxyzabc x",
       Words({"ABCDEFGHIJKLMNOPQRSTUVWXYZABC"}), "<B>abcdefghijklmnopqrstuvwxyzabc</B> x"},
      {"no match: the title matched", "just text", Words({"ROSE"}), "just text"},
      {"no text", "<p>&nbsp;</p>", Words({"ROSE"}), ""},
      {"unclosed tag ends the text", "rose <b", Words({"ROSE"}), "<B>rose</B>"},
  };
  for (const Case& c : cases) EXPECT_EQ(PageExcerpt(c.text, c.terms), c.excerpt) << c.name;
}

// "w000 w001 ... " : words of four letters and digits, 5 characters each with their space.
std::string NumberedWords(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    // Holds the five characters of "w%03d " and the terminator; counts up to 999 keep three
    // digits.
    char word[8];
    std::snprintf(word, sizeof word, "w%03d ", i);
    text += word;
  }
  return text;
}

// Each of the 200 words takes 5 characters with its space, which makes 1000 characters. A window
// of 160 holds 32 words less the last space (159). For W100, which starts at character 500, the
// window starts 8 words (40 characters) earlier at w092 and runs to w123.
TEST(ExcerptTest, LongPagesAreCutAtWords) {
  const std::string text = NumberedWords(200);  // 1000 characters
  struct Case {
    const char* name;
    std::string text;
    std::vector<SearchTerm> terms;
    std::string excerpt;
  };
  // 160 characters hold 32 words less the last space; a quarter of them (40) come before the
  // first match.
  auto words = [](int first, int last) {
    // NumberedWords(last + 1) gives words 0 to last, and the substr drops the first `first` words.
    // For example, words(92, 99) is "w092 … w099" with its trailing space removed, 39 characters.
    std::string s = NumberedWords(last + 1).substr(static_cast<size_t>(first) * 5);
    s.pop_back();
    return s;
  };
  const std::vector<Case> cases = {
      {"match in the middle", text, Words({"W100"}),
       "..." + words(92, 99) + " <B>w100</B> " + words(101, 123) + "..."},
      {"match at the start", text, Words({"W000"}), "<B>w000</B> " + words(1, 31) + "..."},
      {"match near the end: the window ends with the text", text, Words({"W198"}),
       "..." + words(168, 197) + " <B>w198</B> w199"},
      {"no match: the start", text, Words({"ROSE"}), words(0, 31) + "..."},
      {"cut inside a word: back to the space before it", "x " + text, Words({"X"}),
       "<B>x</B> " + words(0, 30) + "..."},
  };
  // With "x " in front, w031 spans characters 157 to 160, so the 160-character limit falls inside
  // it and the cut goes back to the space at 156.
  for (const Case& c : cases) {
    const std::string excerpt = PageExcerpt(c.text, c.terms);
    EXPECT_EQ(excerpt, c.excerpt) << c.name;
  }
}

// The long word has no space to fall back to, so it is cut at the limit: "rose " (5) plus 155 "a"
// make 160, then "...".
TEST(ExcerptTest, AWordLongerThanTheExcerptIsCut) {
  const std::string text = "rose " + std::string(300, 'a');
  EXPECT_EQ(PageExcerpt(text, Words({"ROSE"})), "<B>rose</B> " + std::string(155, 'a') + "...");
}

}  // namespace
}  // namespace quor
