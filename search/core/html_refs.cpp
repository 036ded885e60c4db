#include "search/core/html_refs.h"

#include <cctype>
#include <cstdint>

#include "search/core/html_entities.h"

namespace quor {
namespace {

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The first character of UTF-8 text (a name of the list may stand for two).
char32_t FirstCodePoint(std::string_view u) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(u[k]); };
  if (b(0) < 0x80) return b(0);
  if (b(0) < 0xE0 && u.size() >= 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (b(0) < 0xF0 && u.size() >= 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  if (u.size() >= 4) {
    return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
  return 0xFFFD;
}

}  // namespace

std::size_t ReadCharReference(std::string_view s, std::size_t i, char32_t* code_point) {
  if (i >= s.size() || s[i] != '&') return 0;
  // The longest name of the list has 32 characters with its ";": look no further.
  const std::size_t found = s.substr(i, 34).find(';');
  if (found == std::string_view::npos) return 0;
  const std::size_t semi = i + found;
  std::string_view ref = s.substr(i + 1, semi - i - 1);
  char32_t cp = 0;
  bool ok = false;
  if (ref.size() > 1 && ref[0] == '#') {
    bool hex = ref[1] == 'x' || ref[1] == 'X';
    std::string_view digits = ref.substr(hex ? 2 : 1);
    ok = !digits.empty();
    uint32_t v = 0;
    for (char d : digits) {
      int x = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
              : hex && std::isxdigit(static_cast<unsigned char>(d))
                  ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                  : -1;
      if (x < 0 || v > 0x10FFFF) {
        ok = false;
        break;
      }
      v = v * (hex ? 16 : 10) + static_cast<uint32_t>(x);
    }
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) ok = false;
    cp = v;
  } else {
    // The whole list of names, as browsers read them; here only with their ";".
    std::string_view utf8;
    const std::size_t n = MatchNamedReference(s.substr(i + 1), &utf8);
    if (n == semi - i && !utf8.empty()) {
      cp = FirstCodePoint(utf8);
      ok = true;
    }
  }
  if (!ok) return 0;
  *code_point = cp;
  return semi - i + 1;
}

std::string DecodeEntities(std::string_view s, bool in_attribute) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '#') {
      char32_t cp = 0;
      const std::size_t n = ReadCharReference(s, i, &cp);
      if (n == 0) {
        out += s[i++];
        continue;
      }
      AppendUtf8(cp, &out);
      i += n;
      continue;
    }
    std::string_view chars;
    const size_t n = MatchNamedReference(s.substr(i + 1), &chars);
    // In an attribute value an older name without its ";" that a letter, a digit or "=" follows
    // is text ("?a=1&copy=2" is no copyright sign), as browsers read it.
    const size_t after = i + 1 + n;
    if (n > 0 && in_attribute && s[after - 1] != ';' && after < s.size() &&
        (std::isalnum(static_cast<unsigned char>(s[after])) || s[after] == '=')) {
      out += s[i++];
      continue;
    }
    if (n == 0) {
      out += s[i++];
      continue;
    }
    out += chars;
    i = after;
  }
  return out;
}

}  // namespace quor
