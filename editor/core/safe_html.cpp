/*
 * Strips scriptable content from page HTML in one forward scan, without building a tree. SafeHtml
 * looks for each '<', skips comments, drops stray closing tags of removed elements, and hands each
 * start tag to ReadStartTag, which records the byte spans of attributes to leave out. Removed
 * elements are cut through the closing tag that ClosingTagEnd finds, and raw-text elements are
 * jumped over so tags inside them are not read. The output is built by copying the kept input
 * spans between cuts, and a page with no cut is returned unchanged.
 */
#include "editor/core/safe_html.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace quor {
namespace {

// Lowers ASCII only: every other byte passes through unchanged, so text in any ASCII-compatible
// encoding keeps its bytes.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// The five blank characters that end tag and attribute names here.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Elements removed with everything inside them.
constexpr std::array<std::string_view, 4> kRemovedElements = {"script", "iframe", "object",
                                                              "embed"};
// Elements whose content is raw text the engine does not parse as tags.
constexpr std::array<std::string_view, 7> kRawTextElements = {
    "style", "textarea", "title", "xmp", "noembed", "noframes", "noscript"};
// Attributes holding an address the engine may follow or load.
constexpr std::array<std::string_view, 12> kAddressAttributes = {
    "href",   "src",    "action",     "formaction", "xlink:href", "data",
    "lowsrc", "dynsrc", "background", "poster",     "cite",       "longdesc"};

// Linear exact match: callers pass names that are already lower case.
template <size_t N>
bool OneOf(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

// The address as the engine reads it: character references decoded, blanks and control
// characters left out, in lower case; only the start matters.
std::string ReadAddress(std::string_view value) {
  std::string out;
  // Only the first 16 kept characters are read, enough to see whether the address starts with
  // "javascript:" (11 characters) or "vbscript:".
  for (size_t i = 0; i < value.size() && out.size() < 16; ++i) {
    char c = value[i];
    if (c == '&') {
      size_t j = i + 1;
      unsigned long code = 0;
      bool have = false;
      // Numeric reference: decimal, or hex after x or X. A trailing semicolon is optional.
      if (j < value.size() && value[j] == '#') {
        ++j;
        const bool hex = j < value.size() && (value[j] == 'x' || value[j] == 'X');
        if (hex) ++j;
        const size_t digits = j;
        // At most eight digits, so strtoul stays within range: eight hex digits fit in 32 bits.
        while (j < value.size() && j - digits < 8 &&
               ((value[j] >= '0' && value[j] <= '9') ||
                (hex &&
                 ((value[j] >= 'a' && value[j] <= 'f') || (value[j] >= 'A' && value[j] <= 'F'))))) {
          ++j;
        }
        if (j > digits) {
          code = std::strtoul(std::string(value.substr(digits, j - digits)).c_str(), nullptr,
                              hex ? 16 : 10);
          have = true;
        }
      } else {
        // The only named references decoded, matched in any case. Any other '&' is read as a
        // literal character.
        static constexpr std::array<std::pair<std::string_view, char>, 3> kNamed = {
            {{"colon", ':'}, {"tab", '\t'}, {"newline", '\n'}}};
        for (const auto& [name, ch] : kNamed) {
          // substr stops at the end of value, so a short tail simply fails to match.
          if (LowerCase(value.substr(j, name.size())) == name) {
            j += name.size();
            code = static_cast<unsigned char>(ch);
            have = true;
            break;
          }
        }
      }
      if (have) {
        if (j < value.size() && value[j] == ';') ++j;
        // i lands on the reference's last byte, so the loop's ++i resumes just after it.
        i = j - 1;
        // Only printable ASCII from a reference is added, in lower case: "&#x6A;" adds 'j', and a
        // decoded tab adds nothing.
        if (code > 0x20 && code < 0x7F) out += Lower(static_cast<char>(code));
        continue;
      }
    }
    // Blanks and control bytes up to space are skipped, so "java\tscript:" reads as "javascript:".
    if (static_cast<unsigned char>(c) <= 0x20) continue;
    out += Lower(c);
  }
  return out;
}

bool ScriptAddress(std::string_view value) {
  const std::string a = ReadAddress(value);
  return a.rfind("javascript:", 0) == 0 || a.rfind("vbscript:", 0) == 0;
}

// Where the element's closing tag ends ("</name" ... ">"), or npos.
size_t ClosingTagEnd(std::string_view html, size_t from, std::string_view name) {
  // Searches a lowered copy so the name matches in any case. Offsets match html because lowering
  // keeps the length.
  const std::string lower = LowerCase(html);
  const std::string needle = "</" + std::string(name);
  size_t at = from;
  while ((at = lower.find(needle, at)) != std::string::npos) {
    const size_t after = at + needle.size();
    // The name must end here, so "</scripts" does not close a script. A match with no later '>'
    // gives npos.
    if (after >= lower.size() || IsSpace(lower[after]) || lower[after] == '>' ||
        lower[after] == '/') {
      const size_t end = lower.find('>', after);
      return end == std::string::npos ? std::string::npos : end + 1;
    }
    at = after;
  }
  return std::string::npos;
}

// One start tag as ReadStartTag reads it. SafeHtml copies the tag with the dropped spans cut out.
struct Tag {
  std::string name;                                // lower case
  size_t end = 0;                                  // just after the ">"
  std::vector<std::pair<size_t, size_t>> dropped;  // spans of attributes to leave out
};

// Reads the start tag at html[at] == '<' followed by a letter. False when it is not closed.
bool ReadStartTag(std::string_view html, size_t at, Tag* tag) {
  size_t i = at + 1;
  const size_t name_start = i;
  while (i < html.size() && !IsSpace(html[i]) && html[i] != '>' && html[i] != '/') ++i;
  tag->name = LowerCase(html.substr(name_start, i - name_start));
  while (true) {
    // A span starts at the blanks and slashes before its attribute, so dropping it also removes
    // that separator: "<div onload=x\tclass=c>" becomes "<div\tclass=c>".
    const size_t span_start = i;
    while (i < html.size() && (IsSpace(html[i]) || html[i] == '/')) ++i;
    // Input that runs out inside the tag means the tag is not closed.
    if (i >= html.size()) return false;
    if (html[i] == '>') {
      tag->end = i + 1;
      return true;
    }
    const size_t attr_start = i;
    // '=' ends the name unless it is the first character, so "=x" is read as a name.
    while (i < html.size() && !IsSpace(html[i]) && html[i] != '>' && html[i] != '/' &&
           (html[i] != '=' || i == attr_start)) {
      ++i;
    }
    const std::string attr = LowerCase(html.substr(attr_start, i - attr_start));
    size_t j = i;
    while (j < html.size() && IsSpace(html[j])) ++j;
    std::string_view value;
    // With no '=', the span ends at the name, and the blanks j skipped are left for the next span.
    if (j < html.size() && html[j] == '=') {
      ++j;
      while (j < html.size() && IsSpace(html[j])) ++j;
      if (j >= html.size()) return false;
      if (html[j] == '"' || html[j] == '\'') {
        // A quoted value runs to the matching quote, so a '>' inside it does not end the tag.
        const size_t close = html.find(html[j], j + 1);
        if (close == std::string_view::npos) return false;
        value = html.substr(j + 1, close - j - 1);
        i = close + 1;
      } else {
        const size_t v = j;
        while (j < html.size() && !IsSpace(html[j]) && html[j] != '>') ++j;
        value = html.substr(v, j - v);
        i = j;
      }
    }
    // Any name of three or more characters that starts with "on" counts as a handler, "onanything"
    // included. A bare "on" does not.
    const bool handler = attr.size() > 2 && attr[0] == 'o' && attr[1] == 'n';
    // Address attributes are dropped only when their decoded address starts with a script scheme.
    // Other attributes keep any value.
    if (handler || (OneOf(kAddressAttributes, attr) && ScriptAddress(value))) {
      tag->dropped.emplace_back(span_start, i);
    }
  }
}

}  // namespace

std::string SafeHtml(std::string_view html) {
  std::string out;
  size_t copied = 0;  // html before this is in `out` or left out on purpose
  size_t i = 0;
  // keep_to copies input from copied up to end. A cut is made by moving copied past a span without
  // copying it.
  auto keep_to = [&](size_t end) {
    out.append(html.substr(copied, end - copied));
    copied = end;
  };
  while ((i = html.find('<', i)) != std::string_view::npos) {
    // Comments are skipped whole, so a script inside one stays comment text. An unclosed comment
    // stops the scan, and the rest is copied as it is.
    if (html.substr(i, 4) == "<!--") {
      const size_t end = html.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    if (i + 1 < html.size() && html[i + 1] == '/') {
      // A stray closing tag of a removed element goes too.
      size_t j = i + 2;
      while (j < html.size() && IsLetter(html[j])) ++j;
      const std::string name = LowerCase(html.substr(i + 2, j - i - 2));
      const size_t end = html.find('>', j);
      // A closing tag with no '>' stops the scan, and the rest is kept as it stands.
      if (end == std::string_view::npos) break;
      if (OneOf(kRemovedElements, name)) {
        keep_to(i);
        copied = end + 1;
      }
      i = end + 1;
      continue;
    }
    // A '<' not followed by a letter is text, as in "a < b".
    if (i + 1 >= html.size() || !IsLetter(html[i + 1])) {
      ++i;
      continue;
    }
    Tag tag;
    if (!ReadStartTag(html, i, &tag)) {
      // A tag cut off at the end makes no element, so leaving it out changes nothing shown;
      // kept, it would turn whatever is put after it into its attributes.
      keep_to(i);
      copied = html.size();
      break;
    }
    if (OneOf(kRemovedElements, tag.name)) {
      keep_to(i);
      size_t end = tag.end;
      // EMBED is cut at its own '>'. The other removed elements run to their closing tag, or to
      // the page end when it is missing: "x<script>never closed" gives "x".
      if (tag.name != "embed") {
        const size_t close = ClosingTagEnd(html, tag.end, tag.name);
        end = close == std::string::npos ? html.size() : close;
      }
      copied = end;
      i = end;
      continue;
    }
    // A tag is rebuilt only when it has dropped spans: the text before it, then the pieces between
    // the spans, then the rest up to '>'.
    if (!tag.dropped.empty()) {
      keep_to(i);
      for (const auto& [from, to] : tag.dropped) {
        keep_to(from);
        copied = to;
      }
      keep_to(tag.end);
    }
    i = tag.end;
    // Raw-text content is skipped to its closing tag, so "p > b" inside STYLE is not read as
    // markup. With no closing tag, the rest is kept unchanged.
    if (OneOf(kRawTextElements, tag.name)) {
      const size_t close = ClosingTagEnd(html, i, tag.name);
      if (close == std::string::npos) break;
      i = close;
    }
  }
  // Nothing was cut, so the input comes back as it is, byte for byte.
  if (copied == 0) return std::string(html);
  keep_to(html.size());
  return out;
}

}  // namespace quor
