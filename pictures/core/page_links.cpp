/*
 * Rewrites selected href and src addresses in HTML in one forward scan and keeps every other byte.
 * Each "<" starts a comment, a declaration, a tag, or is plain text. In a tag, the attributes are
 * read up to ">", and each href or src of an opening tag is passed, decoded, to the rewrite
 * callback. Replacements are applied only once the tag's ">" has been found, and the bytes in
 * between are copied on demand through the `copied` offset. After a raw-text element such as STYLE
 * the scan jumps to its end tag, and an unfinished construct stops the scan so that the rest is
 * copied unchanged.
 */
#include "pictures/core/page_links.h"

#include <array>
#include <vector>

namespace quor {
namespace {

// These helpers are ASCII-only: other bytes, including those of multibyte characters, are neither
// letters nor blanks and are never case-folded.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Elements whose content the browser reads as text, not as tags.
constexpr std::array<std::string_view, 6> kRawTextElements = {"style", "script",  "title",
                                                              "textarea", "xmp", "noscript"};

// Compared with the lower-cased tag name, so "<STYLE>" is found too.
bool IsRawText(std::string_view name) {
  for (std::string_view n : kRawTextElements) {
    if (n == name) return true;
  }
  return false;
}

// Decodes only these five references in one pass from left to right; others such as "&nbsp;" stay
// as written. For "&amp;lt;" the "&amp;" becomes "&" and "lt;" is copied, giving "&lt;" and not
// "<".
std::string ReadValue(std::string_view raw) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> kReferences = {
      {{"&amp;", '&'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}}};
  std::string out;
  for (size_t i = 0; i < raw.size();) {
    bool replaced = false;
    if (raw[i] == '&') {
      for (const auto& [ref, c] : kReferences) {
        if (raw.substr(i, ref.size()) == ref) {
          out += c;
          i += ref.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += raw[i++];
  }
  return out;
}

// The result always has double quotes, so only "&" and '"' need references; for a"b it is
// "a&quot;b", and ReadValue reads that back as a"b.
std::string WriteValue(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out + '"';
}

// Finds "</name" (any letter case) from `from`; npos when there is none.
size_t FindEndTag(std::string_view html, std::string_view name, size_t from) {
  // When "</" leaves no room for the name, any later "</" leaves even less, so the search ends.
  // The letters are folded so that "</STYLE" matches "style".
  for (size_t p = html.find("</", from); p != std::string_view::npos; p = html.find("</", p + 2)) {
    if (p + 2 + name.size() > html.size()) return std::string_view::npos;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = Lower(html[p + 2 + i]) == name[i];
    if (same) return p;
  }
  return std::string_view::npos;
}

}  // namespace

std::string RewriteAddresses(std::string_view html, const AddressRewrite& rewrite) {
  std::string out;
  out.reserve(html.size());
  // Invariant: out equals html[0, copied) with the replacements made so far; bytes from copied on
  // are appended only when a replacement or the end needs them.
  size_t copied = 0;  // html before this is in out
  size_t i = 0;
  const size_t n = html.size();
  while ((i = html.find('<', i)) != std::string_view::npos) {
    // An unclosed comment stops the scan, and everything from copied on is appended unchanged.
    if (html.substr(i, 4) == "<!--") {
      const size_t end = html.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    if (i + 1 < n && (html[i + 1] == '!' || html[i + 1] == '?')) {
      const size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;
      i = end + 1;
      continue;
    }
    const bool closing = i + 1 < n && html[i + 1] == '/';
    size_t p = i + (closing ? 2 : 1);
    // A "<" that is not followed by a letter, as in "a < b", is text; the scan moves one byte on
    // and looks for the next "<".
    if (p >= n || !IsLetter(html[p])) {
      ++i;
      continue;
    }
    std::string tag;
    while (p < n && !IsSpace(html[p]) && html[p] != '/' && html[p] != '>') tag += Lower(html[p++]);
    // The attributes, up to the tag's ">"; their new values go in once the tag is whole.
    struct Replacement {
      size_t start, end;
      std::string value;
    };
    std::vector<Replacement> replacements;
    // Stays false when the input ends inside the tag, or inside a quoted value with no closing
    // quote.
    bool finished = false;
    while (p < n) {
      while (p < n && (IsSpace(html[p]) || html[p] == '/')) ++p;
      if (p >= n) break;
      if (html[p] == '>') {
        finished = true;
        ++p;
        break;
      }
      std::string name;
      // A name runs to a blank, "/", ">" or "=" (an "=" that starts it belongs to it).
      do {
        // The do-while always takes at least one byte, so a stray "=" becomes the name and the
        // loop cannot stall on it.
        name += Lower(html[p++]);
      } while (p < n && !IsSpace(html[p]) && html[p] != '/' && html[p] != '>' && html[p] != '=');
      size_t q = p;
      while (q < n && IsSpace(html[q])) ++q;
      // An attribute without "=" has no value; p stays just after its name.
      if (q >= n || html[q] != '=') continue;
      ++q;
      while (q < n && IsSpace(html[q])) ++q;
      if (q >= n) break;
      const size_t value_start = q;
      std::string_view raw;
      if (html[q] == '"' || html[q] == '\'') {
        const size_t close = html.find(html[q], q + 1);
        // With no closing quote the tag is unfinished: p = n leaves finished false.
        if (close == std::string_view::npos) {
          p = n;
          break;
        }
        raw = html.substr(q + 1, close - q - 1);
        q = close + 1;
      } else {
        while (q < n && !IsSpace(html[q]) && html[q] != '>') ++q;
        raw = html.substr(value_start, q - value_start);
      }
      p = q;
      // Values of closing tags and of other attributes are parsed only to find where the tag ends.
      if (closing || (name != "href" && name != "src")) continue;
      if (std::optional<std::string> value = rewrite(PageAddress{tag, name, ReadValue(raw)})) {
        // The span from value_start to q includes any quotes, so src='x' becomes src="…" with
        // WriteValue's own quotes.
        replacements.push_back({value_start, q, WriteValue(*value)});
      }
    }
    // An unfinished tag drops its pending replacements and stops, so its bytes stay as they were.
    if (!finished) break;
    // Attributes are read left to right, so the spans come in rising order and the copy from
    // copied never goes back.
    for (const Replacement& r : replacements) {
      out.append(html.substr(copied, r.start - copied));
      out += r.value;
      copied = r.end;
    }
    i = p;
    // The scan resumes at "</name", which is then read as a closing tag, so nothing inside the raw
    // text is taken for an address.
    if (!closing && IsRawText(tag)) {
      const size_t end = FindEndTag(html, tag, i);
      if (end == std::string_view::npos) break;
      i = end;
    }
  }
  out.append(html.substr(copied));
  return out;
}

}  // namespace quor
