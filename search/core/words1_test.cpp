/*
 * Checks the word readers and update command builders against fixed examples: a table of texts and
 * titles with their expected word lists, where the reader leaves its position, comment removal,
 * upper case, the exact text of save, delete and encrypt commands, how the engine cuts long lines,
 * and how a word set too big for one block is split. Inputs to the list readers get EndMark
 * appended; one reader call shows that the end of the text stops it as well.
 */
#include "search/core/words1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "search/core/search_test_util.h"

namespace quor {
namespace {

using testing::Numbered;

// One table row: `title` picks TitleWords over TextWords for `text`, and `name` labels a failure.
struct WordCase {
  const char* name;
  std::string text;
  bool title;
  std::string words;  // the word list, CR LF after each word
};

// Builds a list in the readers' form, each word followed by CR LF: W({"A", "B"}) is "A\r\nB\r\n"
// and W({}) is empty.
std::string W(std::initializer_list<const char*> words) {
  std::string list;
  for (const char* w : words) {
    list += w;
    list += "\r\n";
  }
  return list;
}

// 30 letters, 5 over kMaxTextWordLength: the text reader keeps the first 25 (up to "Y"), the title
// reader all 30.
const std::string k30Letters = "abcdefghijklmnopqrstuvwxyzabcd";

TEST(Words1Test, WordListsOfTextsAndTitles) {
  // "two comments" shows that comments go before reading, so a1, b2 and c3 join into the one word
  // A1B2C3; "number" shows a comma between digits dropped and the period kept.
  const std::vector<WordCase> cases = {
      // The examples every reader must give.
      {"paragraph", "<P>Hello, world!</P>", false, W({"HELLO", "WORLD"})},
      {"possessive", "John's book", false, W({"JOHN", "BOOK"})},
      {"contraction", "don't", false, W({"DONT"})},
      {"plural possessive", "the students' notes", false, W({"THE", "STUDENTS", "NOTES"})},
      {"number", "1,000.50", false, W({"1000.50"})},
      {"time", "12:30", false, W({"12:30"})},
      {"slash", "a/b", false, W({"A/B"})},
      {"accent", "caf\xE9", false, W({"CAF\xC9"})},
      {"entity", "x&amp;y", false, W({"X", "Y"})},
      {"comment", "<!-- note -->visible", false, W({"VISIBLE"})},
      {"underscore in text", "foo_bar", false, W({"FOO_BAR"})},
      {"underscore in title", "foo_bar baz", true, W({"FOO"})},
      // Edge cases.
      {"unclosed comment", "before <!-- after", false, W({"BEFORE"})},
      {"two comments", "a1<!--x-->b2<!--y-->c3", false, W({"A1B2C3"})},
      {"long text word cut", k30Letters, false, W({"ABCDEFGHIJKLMNOPQRSTUVWXY"})},
      {"long title word whole", k30Letters, true, W({"ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"})},
      {"word at end mark", "end\x08", false, W({"END"})},
      {"text after end mark", "one\x08two", false, W({"ONE"})},
      {"punctuation title", "!?-- ** ..", true, ""},
      {"tag attributes skipped", "<a href=\"x y\">link</a>", false, W({"LINK"})},
      {"unclosed tag", "word <b class", false, W({"WORD"})},
      {"unclosed entity", "word &amp", false, W({"WORD"})},
      {"tag in title is text", "<b>bold", true, W({"B", "BOLD"})},
      {"ampersand ends title word", "R&D", true, W({"R", "D"})},
      {"underscore run in text", "_skip[word _x>more", false, W({"WORD", "MORE"})},
      {"comma not before digit", "1,a 2.b 3:", false, W({"1", "A", "2", "B", "3"})},
      {"apostrophe s kept inside", "it'sy", false, W({"ITSY"})},
      {"apostrophe upper S", "JOHN'S", false, W({"JOHN"})},
      {"locale letters", "\xDF\xE0\xFF \x9A\x9C\x9E \xB5\xAA\xBA", false,
       W({"\xDF\xC0\x9F", "\x8A\x8C\x8E", "\xB5\xAA\xBA"})},
      {"times and divide are not letters",
       "a\xD7"
       "b c\xF7"
       "d",
       false, W({"A", "B", "C", "D"})},
      {"accented word start", "\xE9t\xE9", false, W({"\xC9T\xC9"})},
      {"other characters separate", "alpha(beta)gamma", false, W({"ALPHA", "BETA", "GAMMA"})},
      // A title keeps characters Windows-1252 lacks as references: each parts words, and its
      // digits are no word.
      {"Greek title", "&#913;&#955;&#966;&#945; &#960;", true, ""},
      {"reference between words", "abc&#960;def x&#20013;9", true, W({"ABC", "DEF", "X", "9"})},
      {"reference before digits", "&#960;42", true, W({"42"})},
      {"typed reference in a title", "&#38;#960; pi", true, W({"960", "PI"})},
      {"no title reference: read as before", "&#65; &#0960; &#960", true,
       W({"65", "0960", "960"})},
      {"text entities skipped as before", "&#960;x", false, W({"X"})},
  };
  for (const WordCase& c : cases) {
    // Every case gets the mark, so "text after end mark" ("one\x08two") shows reading stop at the
    // first mark.
    std::string input = c.text + EndMark;
    EXPECT_EQ(c.title ? TitleWords(input) : TextWords(input), c.words) << c.name;
  }
}

TEST(Words1Test, ReadersLeavePositionAtTheEndingCharacter) {
  std::string text = std::string("Hello world") + EndMark;
  // Positions are 1-based: "Hello" fills 1 to 5, so the reader stops on the space at 6; "world"
  // fills 7 to 11, and EndMark is at 12.
  std::size_t pos = 1;
  EXPECT_EQ(NextTextWord(text, &pos), "HELLO");
  EXPECT_EQ(pos, 6u);
  EXPECT_EQ(NextTextWord(text, &pos), "WORLD");
  EXPECT_EQ(pos, 12u);
  // Past the last word the reader gives an empty word.
  EXPECT_EQ(NextTextWord(text, &pos), "");
  // Without an end mark the end of the text stops the reader as well.
  pos = 7;
  // Position 7 is the "w"; this string has no EndMark, so its end stops the next call.
  EXPECT_EQ(NextTitleWord("Hello world", &pos), "WORLD");
  EXPECT_EQ(NextTitleWord("Hello world", &pos), "");
}

TEST(Words1Test, IsDigitAtAndStripComments) {
  EXPECT_TRUE(IsDigitAt("a1", 2));
  EXPECT_FALSE(IsDigitAt("a1", 1));
  // Position 0 and any position past the end are false, not an error.
  EXPECT_FALSE(IsDigitAt("a1", 0));
  EXPECT_FALSE(IsDigitAt("a1", 3));
  // The second "<!--" is never closed, so " b" goes with it.
  std::string text = "x<!-- a -->y<!-- b";
  StripComments(&text);
  EXPECT_EQ(text, "xy");
  text = "<!---->z";
  StripComments(&text);
  EXPECT_EQ(text, "z");
  // Removing a comment can join the start of another one.
  text = "a<!<!-- x -->-- y -->b<<!--1-->!<!--2-->--3-->c";
  StripComments(&text);
  EXPECT_EQ(text, "abc");
}

TEST(Words1Test, UpperCaseMapsOnlyWhereWindows1252HasTheCapital) {
  // é, ÿ, š, œ and ž gain their capitals; ß, µ, ª, º and ÷ have none in Windows-1252 and stay.
  EXPECT_EQ(UpperCase1252("grow? and caf\xE9 \xFF\x9A\x9C\x9E \xDF\xB5\xAA\xBA \xF7"),
            "GROW? AND CAF\xC9 \x9F\x8A\x8C\x8E \xDF\xB5\xAA\xBA \xF7");
}

TEST(Words1Test, SaveCommandSendsSortedSetsWithoutRepeats) {
  // "beta" in both the shown and the stored text stays in both sets; the one-character "X" is kept
  // because this update fits in one block.
  EXPECT_EQ(
      SaveCommandText("Old", "<P>beta alpha beta</P>", "New", "<P>gamma beta x</P>", false, 12),
      "$-\r\nALPHA\r\nBETA\r\nOLD\r\n$+\r\nBETA\r\nGAMMA\r\nNEW\r\nX\r\n$U12\r\n");
  // An encrypted page counts only its title words.
  EXPECT_EQ(SaveCommandText("Old", "alpha", "New", "gamma", true, 5),
            "$-\r\nOLD\r\n$+\r\nNEW\r\n$U5\r\n");
  // A new page: nothing shown before, every word is new.
  EXPECT_EQ(SaveCommandText("", "", "Title", "body", false, 7),
            "$-\r\n$+\r\nBODY\r\nTITLE\r\n$U7\r\n");
}

TEST(Words1Test, DeleteAndEncryptCommands) {
  // Deleting puts every stored word under "$-" and leaves "$+" empty.
  EXPECT_EQ(DeleteCommandText("My Page", "<P>text here</P>", false, 3),
            "$-\r\nHERE\r\nMY\r\nPAGE\r\nTEXT\r\n$+\r\n$U3\r\n");
  // The text of an encrypted page is not read, only its title.
  EXPECT_EQ(DeleteCommandText("My Page", "A1B2C3D4", true, 3), "$-\r\nMY\r\nPAGE\r\n$+\r\n$U3\r\n");
  // The encrypt shape: an empty "$+" first, then the removed words.
  EXPECT_EQ(EncryptCommandText("Secret", "<P>plans</P>", 9),
            "$+\r\n$-\r\nPLANS\r\nSECRET\r\n$U9\r\n");
  // A title of only punctuation still makes a whole update.
  EXPECT_EQ(DeleteCommandText("-- !! --", "", false, 4), "$-\r\n$+\r\n$U4\r\n");
}

TEST(Words1Test, LongTitleWordIsSentAsTheEnginesLinePieces) {
  // 300 bytes come out as 127 + 127 + 46.
  std::string word(300, 'A');
  std::vector<std::string> pieces = EngineWordLines(word);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 127u);
  EXPECT_EQ(pieces[2].size(), 46u);
  // 126 bytes is below the piece length: one line.
  EXPECT_EQ(EngineWordLines(std::string(126, 'B')).size(), 1u);
  EXPECT_EQ(EngineWordLines("B").size(), 0u);
  EXPECT_EQ(EngineWordLines(std::string(128, 'C')).size(), 1u);  // the 1-byte piece is skipped
}

// Only lines of two characters or more count against kMaxWordSetLines, so 10000 of them plus three
// one-character words still make one block.
TEST(Words1Test, HugeWordSetIsSplitIntoBlocksThatDropNothing) {
  // Ten thousand words the engine keeps, and one-character words that it skips: one block.
  std::vector<std::string> small = Numbered(0, 10000);
  small.insert(small.end(), {"A", "B", "7"});
  const std::string one_block = UpdateCommandText({}, small, 3);
  // Three '$': "$-", "$+" and "$U3" of a single block.
  EXPECT_EQ(std::count(one_block.begin(), one_block.end(), '$'), 3);
  // An unsplit block keeps one-character words.
  EXPECT_NE(one_block.find("\r\nA\r\n"), std::string::npos);

  std::vector<std::string> before = Numbered(0, 12000);    // W00000..W11999
  std::vector<std::string> after = Numbered(6000, 20001);  // W06000..W26000
  // After splitting, the 6000 words in both sets (W06000..W11999) appear in neither; 6000 are
  // removed and 15001 added.
  std::string text = UpdateCommandText(before, after, 42);
  std::vector<std::string> lines = WordListLines(text);

  std::vector<std::string> removed, added, block_before, block_after;
  char mode = 0;
  // Rebuilds the blocks: "$-" and "$+" set the mode from their second character, word lines go to
  // the current set, and each "$U42" checks both sets against the limit and appends them to the
  // totals.
  for (const std::string& line : lines) {
    if (line == "$-" || line == "$+") {
      mode = line[1];
    } else if (line == "$U42") {
      EXPECT_LE(block_before.size(), kMaxWordSetLines);
      EXPECT_LE(block_after.size(), kMaxWordSetLines);
      removed.insert(removed.end(), block_before.begin(), block_before.end());
      added.insert(added.end(), block_after.begin(), block_after.end());
      block_before.clear();
      block_after.clear();
    } else {
      // A word line before any "$-" or "$+" header fails the test.
      ASSERT_TRUE(mode == '-' || mode == '+') << line;
      (mode == '-' ? block_before : block_after).push_back(line);
    }
  }
  // The blocks together give each word once and in ascending order, so nothing is dropped or
  // repeated between blocks.
  EXPECT_EQ(removed, Numbered(0, 6000));
  EXPECT_EQ(added, Numbered(12000, 14001));
  // One block for the 6000 removed words and two for the 15001 added ones, since no block may hold
  // more than 10000.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "$U42"), 1 + 2);
}

}  // namespace
}  // namespace quor
