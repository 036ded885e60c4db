/*
 * Checks the text codec helpers and the two encrypted page forms. ToHex and FromHex turn bytes
 * into hexadecimal digits and back. MakeKey and XorText make up the old reversible XOR form.
 * SealText and OpenSealed make up the sealed form: it is written as uppercase digits, takes a
 * password, and reports a wrong password apart from a malformed string.
 */
#include "store/page_cipher.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

TEST(PageCipherTest, HexBothWays) {
  EXPECT_EQ(ToHex("abc"), "616263");
  EXPECT_EQ(ToHex(std::string("\x00\x0F\xFF", 3)), "000FFF");
  std::string out;
  ASSERT_TRUE(FromHex("616263", &out));
  EXPECT_EQ(out, "abc");
  ASSERT_TRUE(FromHex("ff0a", &out));
  // FromHex takes lowercase digits, although ToHex writes uppercase.
  EXPECT_EQ(out, "\xFF\n");
  // An odd count of digits is refused, and so is a character that is not a hexadecimal digit.
  EXPECT_FALSE(FromHex("616", &out));
  EXPECT_FALSE(FromHex("6G", &out));
}

TEST(PageCipherTest, MakeKeyKeepsDistancesFromTheFirstCharacter) {
  // "ab": sum 97 + 98 = 195; key = 195, 196.
  EXPECT_EQ(MakeKey("ab"), "\xC3\xC4");
  // Sums past 255 wrap: "\xFF\xFF" sums to 510 -> 254, 254.
  EXPECT_EQ(MakeKey("\xFF\xFF"), "\xFE\xFE");
  EXPECT_EQ(MakeKey(""), "");
}

TEST(PageCipherTest, XorRepeatsTheKeyAndUndoesItself) {
  const std::string key = MakeKey("pw");
  // Covers an empty text, a text shorter than the key, one equal to it, and one longer; the size
  // must never change.
  for (const std::string text : {"", "a", "pw", "a much longer text than the key"}) {
    const std::string enc = XorText(text, key);
    EXPECT_EQ(enc.size(), text.size());
    EXPECT_EQ(XorText(enc, key), text);
  }
  // A character equal to its key character gives code 0, stored as "00".
  std::string text(1, key[0]);
  EXPECT_EQ(ToHex(XorText(text, key)), "00");
  // A text longer than the key uses it again from its first character.
  EXPECT_EQ(XorText(std::string(3, '\0'), "\x01\x02"), "\x01\x02\x01");
}

TEST(PageCipherTest, SealedTextOpensOnlyWithItsPassword) {
  PageKey key;
  ASSERT_TRUE(key.DeriveNew("secret"));
  const std::string text = "Dear diary\r\n\xE9t\xE9";
  const std::string a = SealText(text, key);
  const std::string b = SealText(text, key);
  EXPECT_NE(a, b);  // fresh nonce each time
  // Each stored byte becomes two digits, and the salt, nonce and authenticator come before the
  // text's own bytes.
  EXPECT_EQ(a.size(), 2 * (kSaltSize + kNonceSize + kMacSize + text.size()));
  EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);

  PageKey opener;
  std::string out;
  EXPECT_EQ(OpenSealed(a, "secret", &opener, &out), OpenResult::kOk);
  EXPECT_EQ(out, text);
  PageKey wrong;
  out = "untouched";
  // A password that differs only in case fails, leaves the output as it was and leaves the key
  // unset.
  EXPECT_EQ(OpenSealed(a, "Secret", &wrong, &out), OpenResult::kWrongPassword);
  EXPECT_EQ(out, "untouched");
  EXPECT_FALSE(wrong.valid());

  std::string flipped = a;
  flipped.back() = flipped.back() == '0' ? '1' : '0';
  // A changed digit reads as a wrong password, not as damage: the two cannot be told apart.
  EXPECT_EQ(OpenSealed(flipped, "secret", &opener, &out), OpenResult::kWrongPassword);
  EXPECT_EQ(OpenSealed("ABC", "secret", &opener, &out), OpenResult::kDamaged);
  // 40 digits are 20 bytes, fewer than the salt, nonce and authenticator alone (56 bytes by the
  // ClearTextSize cases).
  EXPECT_EQ(OpenSealed(a.substr(0, 40), "secret", &opener, &out), OpenResult::kDamaged);
}

}  // namespace
}  // namespace quor
