/*
 * Converts text between UTF-8 and Windows-1252 bytes. Every UTF-8 input is decoded one code point
 * at a time by DecodeUtf8 and mapped with UnicodeToCp1252. The variants differ in what a code
 * point with no byte becomes: a decimal reference "&#N;" (Text, Title), a '?' (Lossy), or the
 * Title form when anything would be lost (Password). On the way back ReadTitleReference accepts
 * only references to '&' or to characters Windows-1252 lacks; every other byte maps through
 * Cp1252ToUnicode.
 */
#include "store/cp1252.h"

#include <cstdint>

namespace quor {
namespace {

// Code points of the bytes 0x80 to 0x9F; the five undefined bytes keep their C1 control code.
constexpr char32_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Stands for any malformed UTF-8 sequence. It has no Windows-1252 byte, so the callers write it as
// a reference or as '?'.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at s[*i] and moves *i past it; malformed input gives U+FFFD and
// moves one byte on.
char32_t DecodeUtf8(std::string_view s, size_t* i) {
  // The caller must ensure *i < s.size(). Example: the bytes C3 A9 give len 2 and cp 0x03, then
  // (0x03 << 6) | 0x29 = 0xE9, and *i moves by 2.
  const auto b0 = static_cast<unsigned char>(s[*i]);
  if (b0 < 0x80) {
    ++*i;
    return b0;
  }
  int len;
  char32_t cp;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++*i;
    return kReplacement;
  }
  // A truncated sequence moves only one byte on, so the bytes after it are decoded again as their
  // own sequences.
  if (*i + len > s.size()) {
    ++*i;
    return kReplacement;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[*i + k]);
    if ((b & 0xC0) != 0x80) {
      ++*i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin is indexed by len. For example, C0 80 decodes to 0, which is below 0x80, so it is
  // rejected as overlong.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++*i;
    return kReplacement;
  }
  *i += len;
  return cp;
}

// Does no checks of its own. Its callers pass values from DecodeUtf8, from the table, or from
// ReadTitleReference, all at most 0x10FFFF.
void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// "&#" + decimal + ";".
void AppendReference(char32_t cp, std::string* out) {
  *out += "&#";
  *out += std::to_string(static_cast<uint32_t>(cp));
  *out += ';';
}

// The longest title reference: "&#" and seven digits (U+10FFFF is 1114111) and ";".
constexpr size_t kMaxReferenceDigits = 7;

// Reads the title reference at s[pos]: its length, and its character in *cp; 0 when there is none.
size_t ReadTitleReference(std::string_view s, size_t pos, char32_t* cp) {
  // Leading zeros, more than seven digits and a missing ';' each give 0. "&#960;" is accepted with
  // length 6 because the character has no Windows-1252 byte. A reference to a character that has a
  // byte gives 0, so it stays literal text.
  if (pos >= s.size() || s.substr(pos, 2) != "&#") return 0;
  size_t i = pos + 2;
  if (i >= s.size() || s[i] < '1' || s[i] > '9') return 0;
  uint32_t value = 0;
  size_t digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // The cap also keeps value far from overflow: at most 9999999.
    if (++digits > kMaxReferenceDigits) return 0;
    value = value * 10 + static_cast<uint32_t>(s[i] - '0');
  }
  if (i >= s.size() || s[i] != ';') return 0;
  const bool is_character = value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
  if (value != '&' && !(is_character && UnicodeToCp1252(value) < 0)) return 0;
  *cp = value;
  return i + 1 - pos;
}

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
  // kHighTable is indexed by byte minus 0x80. All other bytes equal their code points.
  if (byte >= 0x80 && byte <= 0x9F) return kHighTable[byte - 0x80];
  return byte;
}

int UnicodeToCp1252(char32_t cp) {
  // 0x80 to 0x9F are excluded because their code points differ; the loop below searches the table
  // for them.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int k = 0; k < 32; ++k)
    if (kHighTable[k] == cp) return 0x80 + k;
  return -1;
}

std::string Utf8ToCp1252Text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = DecodeUtf8(utf8, &i);
    int b = UnicodeToCp1252(cp);
    if (b >= 0) {
      out.push_back(static_cast<char>(b));
    } else {
      // Characters with no byte become "&#N;" here.
      out += "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";";
    }
  }
  return out;
}

std::string Utf8ToCp1252Lossy(std::string_view utf8, bool* lost) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = DecodeUtf8(utf8, &i);
    int b = UnicodeToCp1252(cp);
    if (b >= 0) {
      out.push_back(static_cast<char>(b));
    } else {
      out.push_back('?');
      if (lost) *lost = true;
    }
  }
  return out;
}

// A title must read back the same through Cp1252TitleToUtf8, so characters with no byte become
// references.
std::string Utf8ToCp1252Title(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = DecodeUtf8(utf8, &i);
    int b = UnicodeToCp1252(cp);
    if (b < 0) {
      AppendReference(cp, &out);
    } else if (b == '&' && i < utf8.size() && utf8[i] == '#') {
      AppendReference(U'&', &out);
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

std::string Utf8ToCp1252Password(std::string_view utf8) {
  bool lost = false;
  std::string bytes = Utf8ToCp1252Lossy(utf8, &lost);
  // The bytes are used only when every character fits. Otherwise the reference form keeps
  // different passwords from all collapsing to the same '?' bytes.
  return lost ? Utf8ToCp1252Title(utf8) : bytes;
}

size_t TitleReferenceLength(std::string_view title, size_t pos) {
  char32_t cp;
  return ReadTitleReference(title, pos, &cp);
}

std::string Cp1252TitleToUtf8(std::string_view title) {
  std::string out;
  // The extra quarter is room for characters that take more than one UTF-8 byte.
  out.reserve(title.size() + title.size() / 4);
  for (size_t i = 0; i < title.size();) {
    char32_t cp;
    if (size_t n = ReadTitleReference(title, i, &cp); n > 0) {
      AppendUtf8(cp, &out);
      i += n;
    } else {
      AppendUtf8(Cp1252ToUnicode(static_cast<unsigned char>(title[i])), &out);
      ++i;
    }
  }
  return out;
}

std::string Cp1252TitleToHtml(std::string_view title) {
  std::string out;
  out.reserve(title.size() + title.size() / 4);
  for (size_t i = 0; i < title.size();) {
    char32_t cp;
    const size_t n = ReadTitleReference(title, i, &cp);
    // A reference to a real character is copied unchanged into the HTML. Only "&#38;" goes on to
    // become "&amp;".
    if (n > 0 && cp != U'&') {
      out.append(title, i, n);  // the browser shows the character
      i += n;
      continue;
    }
    // When n > 0 the reference can only be '&' here, so c is '&'. Example: "A <b> title" becomes
    // "A &lt;b&gt; title".
    const char c = n > 0 ? '&' : title[i];
    i += n > 0 ? n : 1;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  // Every byte maps to one character, and no references are read.
  for (char c : bytes) AppendUtf8(Cp1252ToUnicode(static_cast<unsigned char>(c)), &out);
  return out;
}

}  // namespace quor
