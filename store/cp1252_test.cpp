#include "store/cp1252.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

TEST(Cp1252Test, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1252Text(utf8), all);
  bool lost = false;
  EXPECT_EQ(Utf8ToCp1252Title(utf8, &lost), all);
  EXPECT_FALSE(lost);
}

TEST(Cp1252Test, Conversions) {
  struct Row {
    std::string utf8;
    std::string text;
    std::string title;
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
    EXPECT_EQ(Utf8ToCp1252Title(row.utf8, &lost), row.title) << row.utf8;
    EXPECT_EQ(lost, row.title != row.text) << row.utf8;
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

}  // namespace
}  // namespace quor
