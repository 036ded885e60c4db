// Character references of HTML text ("&amp;", "&#233;", "&#xE9;"), read the same way by the
// import of HTML files and by the excerpts of the results page.
#ifndef QUOR_SEARCH_CORE_HTML_REFS_H_
#define QUOR_SEARCH_CORE_HTML_REFS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quor {

// The reference that begins with the "&" at text[pos]: its length up to and including the ";"
// and its character in *code_point; 0 when no reference this reader knows begins there (named
// ones of common use, &#N; and &#xN; naming a character). The ";" is required.
std::size_t ReadCharReference(std::string_view text, std::size_t pos, char32_t* code_point);

// Decodes the character references of HTML text to UTF-8; unknown ones stay as written.
std::string DecodeEntities(std::string_view utf8);

}  // namespace quor

#endif  // QUOR_SEARCH_CORE_HTML_REFS_H_
