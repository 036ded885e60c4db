#include "search/core/search_text.h"

#include "search/core/words1.h"

namespace quor {

std::optional<std::string> SearchTextProblem(std::string_view typed, SearchFrom from) {
  if (!typed.empty()) return std::nullopt;
  return from == SearchFrom::kBox ? kEnterSearchBox : kEnterSearchWords;
}

std::string UpperSearchText(std::string_view typed, const LocaleUpper& locale_upper) {
  std::string out;
  out.reserve(typed.size());
  for (char c : typed) {
    const std::string upper = locale_upper ? locale_upper(c) : std::string();
    // The index holds one character for each character of a word: a locale that writes a
    // letter's upper case as two (ß as SS) or as one Windows-1252 lacks (i as İ) would make
    // the word unfindable.
    out += upper.size() == 1 ? upper[0] : UpperCase1252(c);
  }
  return out;
}

std::vector<std::string> SearchHistory(const MRUlist& SearchList) {
  std::vector<std::string> texts;
  for (int32_t k = SearchList.FindLast(); k >= 1; --k) texts.push_back(SearchList.Page(k));
  return texts;
}

DialogAnswer AnswerOfSearch(int32_t ResultCount, std::string_view upper_text,
                            std::string_view report, bool Verbose) {
  if (ResultCount < 0) return {};
  return {true, std::string(upper_text), Verbose ? std::string(report) : std::string()};
}

}  // namespace quor
