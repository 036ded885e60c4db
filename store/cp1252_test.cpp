#include "store/cp1252.h"

#include <gtest/gtest.h>

#include "store/quordb.h"
#include "store/store_test_util.h"

namespace quor {
namespace {

using testing::NotebookDir;
using testing::WriteFileBytes;

TEST(Cp1252Test, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1252Text(utf8), all);
  bool lost = false;
  EXPECT_EQ(Utf8ToCp1252Lossy(utf8, &lost), all);
  EXPECT_FALSE(lost);
  EXPECT_EQ(Utf8ToCp1252Title(utf8), all);
  EXPECT_EQ(Cp1252TitleToUtf8(all), utf8);
}

TEST(Cp1252Test, Conversions) {
  struct Row {
    std::string utf8;
    std::string text;
    std::string lossy;
  };
  const Row rows[] = {
      {"abc", "abc", "abc"},
      {"\xE2\x82\xAC", "\x80", "\x80"},                         // euro sign
      {"caf\xC3\xA9", "caf\xE9", "caf\xE9"},                    // e acute
      {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94", "\x93q\x94"},  // curly quotes
      {"\xCE\xA9", "&#937;", "?"},                              // Greek omega
      {"a\xF0\x9F\x98\x80z", "a&#128512;z", "a?z"},             // emoji
      {"\xFF", "&#65533;", "?"},                                // invalid UTF-8
      {"\xC3", "&#65533;", "?"},                                // cut short
      {"\xC0\xAF", "&#65533;&#65533;", "??"},                   // overlong
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Utf8ToCp1252Text(row.utf8), row.text) << row.utf8;
    bool lost = false;
    EXPECT_EQ(Utf8ToCp1252Lossy(row.utf8, &lost), row.lossy) << row.utf8;
    EXPECT_EQ(lost, row.lossy != row.text) << row.utf8;
  }
}

TEST(Cp1252Test, TableBothWays) {
  EXPECT_EQ(Cp1252ToUnicode(0x80), 0x20AC);
  EXPECT_EQ(Cp1252ToUnicode(0x9F), 0x0178);
  EXPECT_EQ(Cp1252ToUnicode(0xA0), 0x00A0);
  EXPECT_EQ(UnicodeToCp1252(0x2122), 0x99);
  EXPECT_EQ(UnicodeToCp1252(0x0100), -1);
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");
}

// What a user types into the title box, how the data file keeps it, and that it reads back
// exactly as typed.
TEST(Cp1252TitleTest, TypedTitlesReadBackAsTyped) {
  struct Row {
    const char* name;
    std::string typed;  // UTF-8
    std::string stored;
  };
  const Row rows[] = {
      {"plain", "Contents", "Contents"},
      {"Windows-1252 letters", "Caf\xC3\xA9 \xE2\x82\xAC 5", "Caf\xE9 \x80 5"},
      {"Greek", "\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1 \xCF\x80", "&#913;&#955;&#966;&#945; &#960;"},
      {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", "&#20013;&#25991;"},
      {"emoji", "a\xF0\x9F\x98\x80z", "a&#128512;z"},
      {"the last code point", "\xF4\x8F\xBF\xBF", "&#1114111;"},
      {"U+0080, not the euro byte", "\xC2\x80", "&#128;"},
      {"an undefined byte's C1 code", "\xC2\x81", "\x81"},
      {"a reference typed", "&#960;", "&#38;#960;"},
      {"the escape typed", "&#38;", "&#38;#38;"},
      {"&# alone", "&#", "&#38;#"},
      {"&# at the end after &", "x&&#", "x&&#38;#"},
      {"& alone", "&", "&"},
      {"& and a blank", "Tom & Jerry", "Tom & Jerry"},
      {"# then &", "#&", "#&"},
      {"& before a missing character", "&\xCF\x80", "&&#960;"},
      {"named entity typed", "&amp; &lt;", "&amp; &lt;"},
      {"markup typed", "<b>x</b>", "<b>x</b>"},
      {"empty", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Utf8ToCp1252Title(row.typed), row.stored);
    EXPECT_EQ(Cp1252TitleToUtf8(row.stored), row.typed);
  }
}

// Invalid UTF-8 (lone surrogates included, which a std::string can only hold encoded) is stored as
// U+FFFD, one for each byte that is not part of a whole character.
TEST(Cp1252TitleTest, InvalidUtf8IsStoredAsReplacementCharacters) {
  const std::pair<std::string, std::string> rows[] = {
      {"a\xFF" "b", "a&#65533;b"},
      {"\xC3", "&#65533;"},
      {"\xED\xA0\x80", "&#65533;&#65533;&#65533;"},  // U+D800 written as UTF-8
      {"\xF4\x90\x80\x80", "&#65533;&#65533;&#65533;&#65533;"},  // past U+10FFFF
  };
  for (const auto& [input, stored] : rows) {
    SCOPED_TRACE(stored);
    EXPECT_EQ(Utf8ToCp1252Title(input), stored);
    const std::string back = Cp1252TitleToUtf8(stored);
    EXPECT_EQ(Utf8ToCp1252Title(back), stored);
    EXPECT_EQ(back.find("\xED\xA0"), std::string::npos);
  }
}

// Stored titles the writer never makes, among them those of older notebooks: only a title
// reference is read as its character, everything else stands for itself.
TEST(Cp1252TitleTest, OnlyTitleReferencesAreRead) {
  const std::pair<std::string, std::string> rows[] = {
      {"&#960;&#960;", "\xCF\x80\xCF\x80"},
      {"&#38;", "&"},
      {"&#38;x", "&x"},
      {"&#65;", "&#65;"},        // Windows-1252 has it: never written so
      {"&#233;", "&#233;"},      // e acute, the same
      {"&#128;", "\xC2\x80"},    // U+0080, which Windows-1252 lacks
      {"&#x3C0;", "&#x3C0;"},    // hexadecimal
      {"&#0960;", "&#0960;"},    // leading zero
      {"&#960", "&#960"},        // no semicolon
      {"&#960 ;", "&#960 ;"},
      {"&#;", "&#;"},
      {"&#0;", "&#0;"},
      {"&#55296;", "&#55296;"},  // a surrogate
      {"&#1114112;", "&#1114112;"},
      {"&#11141110;", "&#11141110;"},  // eight digits
      {"&#99999999999999999999;", "&#99999999999999999999;"},
      {"Tom &amp; Jerry", "Tom &amp; Jerry"},
      {"Tom & Jerry", "Tom & Jerry"},
      {"&&#960;", "&\xCF\x80"},
      {"&#&#960;", "&#\xCF\x80"},
      {"caf\xE9", "caf\xC3\xA9"},
  };
  for (const auto& [stored, shown] : rows) {
    SCOPED_TRACE(stored);
    EXPECT_EQ(Cp1252TitleToUtf8(stored), shown);
  }
}

TEST(Cp1252TitleTest, HtmlShowsWhatTheTitleBoxShows) {
  const std::pair<std::string, std::string> rows[] = {
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"a <b> c", "a &lt;b&gt; c"},
      {"&#913;&#955; &#960;", "&#913;&#955; &#960;"},
      {"&#128512;", "&#128512;"},
      {"&#38;#960; typed", "&amp;#960; typed"},
      {"&#38;x", "&amp;x"},
      {"&#65;", "&amp;#65;"},
      {"&amp;", "&amp;amp;"},
      {"caf\xE9 \x80", "caf\xE9 \x80"},
      {"", ""},
  };
  for (const auto& [stored, html] : rows) {
    SCOPED_TRACE(stored);
    EXPECT_EQ(Cp1252TitleToHtml(stored), html);
  }
}

TEST(Cp1252TitleTest, ReferenceLength) {
  const std::tuple<std::string, size_t, size_t> rows[] = {
      {"&#960;", 0, 6},       {"x&#960;", 1, 6},     {"x&#960;", 0, 0},
      {"&#1114111;", 0, 10},  {"&#38;", 0, 5},       {"&#65;", 0, 0},
      {"&#960", 0, 0},        {"&", 0, 0},           {"", 0, 0},
      {"&#960;", 6, 0},       {"&#960;", 99, 0},
  };
  for (const auto& [title, pos, length] : rows) {
    EXPECT_EQ(TitleReferenceLength(title, pos), length) << title << " at " << pos;
  }
}

// The data file keeps a title as one line of single bytes, references and all; a reference is
// longer than its character, and the data file's size limit counts the stored bytes.
TEST(Cp1252TitleTest, StoredTitleIsOneLineAndCountsAgainstTheFileLimit) {
  NotebookDir nb;
  QuorDB db;
  db.OpenQuor(nb.base(), true);
  const std::string greek = "\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1 \xCF\x80";
  db.AddNew();
  db.SetTitle(Utf8ToCp1252Title(greek));
  db.SetText("<P>x</P>");
  db.Update();
  EXPECT_NE(nb.data().find("\r\n&#913;&#955;&#966;&#945; &#960;\r\n<BODY><P>x</P>\r\n"),
            std::string::npos);
  db.CloseQuor();
  db.OpenQuor(nb.base(), true);
  db.SeekQuor(1);
  EXPECT_EQ(Cp1252TitleToUtf8(db.Title()), greek);

  // Room for one more record of exactly 195 bytes: header line 56, "<BODY>" line 8 and
  // "</BODY>" line 9 with an empty text leave 122 bytes for the title line, that is 20 pi signs
  // of 6 bytes each (2 bytes each in UTF-8) and the line end.
  db.CloseQuor();
  std::string data = nb.data();
  const size_t room = 195;
  data += std::string(static_cast<size_t>(kMaxDataFileSize) - data.size() - 2 - room, 'x');
  data += "\r\n";
  WriteFileBytes(nb.data_path(), data);
  db.OpenQuor(nb.base(), true);
  std::string twenty_pi;
  for (int i = 0; i < 20; ++i) twenty_pi += "\xCF\x80";
  ASSERT_EQ(Utf8ToCp1252Title(twenty_pi).size(), 120u);
  db.AddNew();
  db.SetTitle(Utf8ToCp1252Title(twenty_pi + "a"));
  try {
    db.Update();
    ADD_FAILURE() << "a title one byte too long was stored";
  } catch (const QuorError& e) {
    EXPECT_EQ(std::string(e.what()), kDataFileFull);
  }
  EXPECT_EQ(nb.data(), data);
  db.AddNew();
  db.SetTitle(Utf8ToCp1252Title(twenty_pi));
  db.Update();
  const int32_t key = db.Key();
  EXPECT_EQ(static_cast<int64_t>(nb.data().size()), kMaxDataFileSize);
  db.CloseQuor();
  db.OpenQuor(nb.base(), false);
  db.SeekQuor(key);
  EXPECT_EQ(Cp1252TitleToUtf8(db.Title()), twenty_pi);
  db.CloseQuor();
}

// A password of Windows-1252 characters keeps the bytes it always had; one with other characters
// keeps them all, so passwords that differ only there stay different.
TEST(Cp1252PasswordTest, PasswordBytes) {
  struct Row {
    const char* typed;
    const char* bytes;
  };
  const Row rows[] = {
      {"hunter2", "hunter2"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},   // e acute and the euro sign
      {"a&#38;b", "a&#38;b"},                         // typed as it stands
      {"\xCF\x80\xCF\x80\xCF\x80", "&#960;&#960;&#960;"},  // pi pi pi
      {"\xCE\xB1\xCE\xB1\xCE\xB1", "&#945;&#945;&#945;"},  // alpha alpha alpha
      {"\xC3\xA9&#\xCF\x80", "\xE9&#38;#&#960;"},     // "&#" typed beside a reference
      {"", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Utf8ToCp1252Password(row.typed), row.bytes) << row.typed;
  }
  EXPECT_EQ(Utf8ToCp1252Lossy("\xCF\x80\xCF\x80\xCF\x80", nullptr),
            Utf8ToCp1252Lossy("\xCE\xB1\xCE\xB1\xCE\xB1", nullptr));
}

}  // namespace
}  // namespace quor
