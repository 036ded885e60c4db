#include "search/core/html_refs.h"

#include <cctype>
#include <cstdint>

namespace quor {
namespace {

struct NamedEntity {
  std::string_view name;
  char32_t code_point;
};
constexpr NamedEntity kEntities[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},        {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},      {"trade", 0x2122}, {"euro", 0x20AC},
    {"ndash", 0x2013}, {"mdash", 0x2014}, {"hellip", 0x2026}, {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"laquo", 0xAB},    {"raquo", 0xBB},   {"middot", 0xB7},
    {"bull", 0x2022},  {"deg", 0xB0},     {"para", 0xB6},     {"sect", 0xA7},    {"times", 0xD7}};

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

}  // namespace

std::size_t ReadCharReference(std::string_view s, std::size_t i, char32_t* code_point) {
  if (i >= s.size() || s[i] != '&') return 0;
  // A reference is at most 12 characters before its ";": look no further.
  const std::size_t found = s.substr(i, 13).find(';');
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
    for (const NamedEntity& e : kEntities) {
      if (ref == e.name) {
        cp = e.code_point;
        ok = true;
        break;
      }
    }
  }
  if (!ok) return 0;
  *code_point = cp;
  return semi - i + 1;
}

std::string DecodeEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    const std::size_t n = s[i] == '&' ? ReadCharReference(s, i, &cp) : 0;
    if (n == 0) {
      out += s[i++];
      continue;
    }
    AppendUtf8(cp, &out);
    i += n;
  }
  return out;
}

}  // namespace quor
