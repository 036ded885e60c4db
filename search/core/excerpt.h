// The short piece of each page the results page shows under its link: the page's plain text
// around the first word the search looked for, with the words it looked for in bold.
//
// Everything here works on Windows-1252 bytes, as pages and search texts are kept. The words of
// a page are read by the word index's own reader (NextTextWord), so a word is bold exactly when
// the index would have found the page by it.
#ifndef QUOR_SEARCH_CORE_EXCERPT_H_
#define QUOR_SEARCH_CORE_EXCERPT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

// One word a search looks for: that word, or (prefix) every word that begins with it. Upper
// case, as the engine reads it.
struct SearchTerm {
  std::string word;
  bool prefix = false;

  bool operator==(const SearchTerm&) const = default;
};

// The words of a search text (upper case, as sent to the engine) that a found page may hold,
// in the order typed and without repeats: its plain words and prefixes ("GARDE?"), read by the
// engine's own tokens. Left out: AND, OR, NOT, parentheses, words of one character (the engine
// ignores them) and every word a NOT excludes (its whole operand: "A NOT (B OR C)" gives A).
std::vector<SearchTerm> MarkedSearchTerms(std::string_view search_text);

// Whether a word as the index reads it (NextTextWord: upper case, at most 25 characters) is one
// of the terms. A term is cut to the same length first.
bool MatchesSearchTerm(std::string_view word, const std::vector<SearchTerm>& terms);

// About this many characters of text make an excerpt.
inline constexpr std::size_t kExcerptLength = 160;

// The excerpt of a page text (the stored HTML, Windows-1252) as HTML for the results page, in
// Windows-1252: the page's plain text (tags, scripts, styles and comments left out, character
// references read as their characters, runs of white space as one space) around the first
// word that matches one of the terms, at most `length` characters cut at whole words, "..."
// where text was left out before or after; every matching word in <B>. Without a matching word
// in the text (the title matched) it is the start of the text. "<", ">", "&", '"' and "'" are
// written as references, and so is every character Windows-1252 lacks ("&#960;"). Empty for a
// page without text.
std::string PageExcerpt(std::string_view page_text, const std::vector<SearchTerm>& terms,
                        std::size_t length = kExcerptLength);

}  // namespace quor

#endif  // QUOR_SEARCH_CORE_EXCERPT_H_
