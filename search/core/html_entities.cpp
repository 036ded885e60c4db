#include "search/core/html_entities.h"

#include <algorithm>
#include <cctype>

namespace quor {

namespace {
// The longest name of the list ("CounterClockwiseContourIntegral;").
constexpr size_t kLongestName = 32;
}  // namespace

size_t MatchNamedReference(std::string_view text, std::string_view* utf8) {
  const NamedReference* begin = kNamedReferences;
  const NamedReference* end = kNamedReferences + kNamedReferenceCount;
  const size_t longest = std::min(text.size(), kLongestName);
  // Names are letters and digits with an optional ";" at the end: every shorter match is a
  // prefix, so the search goes from the longest candidate down.
  size_t name_end = 0;
  while (name_end < longest && (std::isalnum(static_cast<unsigned char>(text[name_end])))) {
    ++name_end;
  }
  if (name_end < text.size() && name_end < kLongestName && text[name_end] == ';') ++name_end;
  for (size_t n = name_end; n >= 2; --n) {
    const std::string_view candidate = text.substr(0, n);
    const NamedReference* it = std::lower_bound(
        begin, end, candidate, [](const NamedReference& e, std::string_view v) { return e.name < v; });
    if (it != end && it->name == candidate) {
      *utf8 = it->utf8;
      return n;
    }
  }
  return 0;
}

}  // namespace quor
