// The rules of the word search from the search box and from the Search dialog: their
// messages, the history of search texts, the upper-casing of the text sent to the engine, and
// what the dialog hands back.
#ifndef QUOR_SEARCH_CORE_SEARCH_TEXT_H_
#define QUOR_SEARCH_CORE_SEARCH_TEXT_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/core/mrulist.h"

namespace quor {

inline constexpr char kEnterSearchWords[] = "Enter the search words first.";
inline constexpr char kEnterSearchBox[] = "Enter search words in the box first.";
inline constexpr char kNoSearchResults[] = "No search results.";
inline constexpr char kWildcardHint[] =
    "Use a question mark as a wildcard.  For example, grow? will find grow, grows, growing, "
    "growl, etc.";

// Where a search was typed.
enum class SearchFrom { kBox, kDialog };

// The warning for a search text that cannot be sent: an empty text; nothing otherwise.
std::optional<std::string> SearchTextProblem(std::string_view typed, SearchFrom from);

// The upper case of one Windows-1252 character by the user's locale, as Windows-1252 bytes;
// empty when the locale's upper case has no Windows-1252 form.
using LocaleUpper = std::function<std::string(char c)>;

// The search text as the engine gets it: each character in the user's locale's upper case
// where that is one Windows-1252 character, otherwise as the word index upper-cases it
// (UpperCase1252: ß stays ß, as the index keeps it), so a search matches the words the index
// holds whatever the locale.
std::string UpperSearchText(std::string_view typed, const LocaleUpper& locale_upper);

// The search history for the dialog's drop-down list, the most recent search first.
std::vector<std::string> SearchHistory(const MRUlist& SearchList);

// What the Search dialog does once the engine has answered: stay open after a failed search
// (ResultCount negative, a message has been shown), else close and hand back DialogText (the
// upper-case text) and DialogText2 (the per-word report when Verbose is on, else empty).
struct DialogAnswer {
  bool close = false;
  std::string DialogText;
  std::string DialogText2;

  bool operator==(const DialogAnswer&) const = default;
};
DialogAnswer AnswerOfSearch(int32_t ResultCount, std::string_view upper_text,
                            std::string_view report, bool Verbose);

}  // namespace quor

#endif  // QUOR_SEARCH_CORE_SEARCH_TEXT_H_
