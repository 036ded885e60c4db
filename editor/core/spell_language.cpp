/*
 * Picks a spelling dictionary from a list for a POSIX-style locale name. LocaleLanguageTag drops
 * the codeset and modifier and turns "_" into "-". SpellLanguage then tries three searches over
 * `available` in turn, each taking the first entry in list order that matches, with ASCII letters
 * compared without regard to case.
 */
#include "editor/core/spell_language.h"

#include <algorithm>
#include <cctype>

namespace quor {
namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative
           // values, which it does not accept.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// With no "-", find gives npos and substr keeps the whole tag, so "fr" is its own language part.
std::string_view LanguagePart(std::string_view tag) { return tag.substr(0, tag.find('-')); }

}  // namespace

std::string LocaleLanguageTag(std::string_view locale_name) {
  // Cut at the first "." or "@": "sr_RS@latin" gives "sr_RS". The C and POSIX checks come after
  // the cut, so "C.UTF-8" also gives an empty tag.
  locale_name = locale_name.substr(0, locale_name.find_first_of(".@"));
  if (locale_name == "C" || locale_name == "POSIX") return {};
  std::string tag(locale_name);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

std::string SpellLanguage(std::string_view locale_name, const std::vector<std::string>& available) {
  const std::string tag = LocaleLanguageTag(locale_name);
  auto find = [&](auto matches) -> const std::string* {
    auto it = std::find_if(available.begin(), available.end(), matches);
    return it == available.end() ? nullptr : &*it;
  };
  if (!tag.empty()) {
    if (const std::string* d = find([&](const std::string& a) { return SameLetters(a, tag); })) {
      return *d;
    }
    const std::string_view language = LanguagePart(tag);
    // Whole language parts are compared, not prefixes, so "defg" does not match "de-DE".
    if (const std::string* d = find([&](const std::string& a) {
          return SameLetters(LanguagePart(a), language);
        })) {
      return *d;
    }
  }
  // Also reached straight away when the tag is empty.
  if (const std::string* d = find([](const std::string& a) {
        return SameLetters(a, kFallbackSpellLanguage);
      })) {
    return *d;
  }
  return {};
}

}  // namespace quor
