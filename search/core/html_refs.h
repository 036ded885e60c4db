// Character references of HTML text ("&amp;", "&#233;", "&#xE9;"), read the same way by the
// import of HTML files and by the excerpts of the results page.
#ifndef QUOR_SEARCH_CORE_HTML_REFS_H_
#define QUOR_SEARCH_CORE_HTML_REFS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quor {

// The reference that begins with the "&" at text[pos]: its length up to and including the ";"
// and its (first) character in *code_point; 0 when no reference begins there (a named one,
// &#N; or &#xN; naming a character). The ";" is required.
std::size_t ReadCharReference(std::string_view text, std::size_t pos, char32_t* code_point);

// Decodes the character references of HTML text (every named one, &#N; and &#xN;) to UTF-8, as
// browsers read them: the older names also without their ";" ("&eacute" as "&eacute;"), the
// longest name that fits; unknown ones stay as written. `in_attribute` reads an attribute value,
// where an older name without ";" that a letter, digit or "=" follows stays as written.
std::string DecodeEntities(std::string_view utf8, bool in_attribute = false);

}  // namespace quor

#endif  // QUOR_SEARCH_CORE_HTML_REFS_H_
