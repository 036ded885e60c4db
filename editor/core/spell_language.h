// Which spelling dictionary to use for the user's locale.
//
// Dictionaries are named by language tags as the browser engine names them ("en-US", "de-DE").
// The locale's own dictionary comes first, then one of the same language ("de-AT" for "de_CH"),
// then English ("en-US"); with none of these there is no spell checking (an empty result).
#ifndef QUOR_EDITOR_CORE_SPELL_LANGUAGE_H_
#define QUOR_EDITOR_CORE_SPELL_LANGUAGE_H_

#include <string>
#include <string_view>
#include <vector>

namespace quor {

inline constexpr char kFallbackSpellLanguage[] = "en-US";

// "de_DE.UTF-8@euro" -> "de-DE"; "C", "POSIX" and "" give "".
std::string LocaleLanguageTag(std::string_view locale_name);

// The dictionary (one of `available`, as spelt there) for the locale, or "" when none fits.
std::string SpellLanguage(std::string_view locale_name, const std::vector<std::string>& available);

}  // namespace quor

#endif  // QUOR_EDITOR_CORE_SPELL_LANGUAGE_H_
