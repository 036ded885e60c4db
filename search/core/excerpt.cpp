#include "search/core/excerpt.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/xpr.h"
#include "search/core/html_refs.h"
#include "search/core/words1.h"
#include "store/cp1252.h"

namespace quor {
namespace {

// ---- The search text ----------------------------------------------------------------------

struct QueryToken {
  int kind;
  std::string word;
};

// Reads the terms in the shape the engine evaluates (expr: terms joined by OR or NOT; term:
// factors joined by AND or side by side; factor: a word, a prefix or a bracketed expression).
// A malformed rest, which the engine abandons, ends the reading.
class TermReader {
 public:
  explicit TermReader(std::vector<QueryToken> tokens) : tokens_(std::move(tokens)) {}

  std::vector<SearchTerm> Read() {
    const int first = Peek();
    if (first == kAndToken || first == kOrToken || first == kNotToken) {
      ++next_;
      Expression(first == kNotToken, 0);
    } else {
      Expression(false, 0);
    }
    return std::move(terms_);
  }

 private:
  // Nesting deeper than this is read no further (the engine gives up far sooner).
  static constexpr int kMaxDepth = 64;

  int Peek() const { return next_ < tokens_.size() ? tokens_[next_].kind : kEndToken; }

  void Expression(bool excluded, int depth) {
    Term(excluded, depth);
    while (!stop_ && (Peek() == kOrToken || Peek() == kNotToken)) {
      const bool not_op = Peek() == kNotToken;
      ++next_;
      Term(excluded || not_op, depth);
    }
  }

  void Term(bool excluded, int depth) {
    Factor(excluded, depth);
    while (!stop_) {
      const int t = Peek();
      if (t == kAndToken) {
        ++next_;
      } else if (t != kWordToken && t != kPrefixToken && t != kLeftToken) {
        return;
      }
      Factor(excluded, depth);
    }
  }

  void Factor(bool excluded, int depth) {
    const int t = Peek();
    if (t == kWordToken || t == kPrefixToken) {
      if (!excluded) Add({tokens_[next_].word, t == kPrefixToken});
      ++next_;
    } else if (t == kLeftToken && depth < kMaxDepth) {
      ++next_;
      Expression(excluded, depth + 1);
      if (Peek() == kRightToken) {
        ++next_;
      } else {
        stop_ = true;
      }
    } else {
      stop_ = true;
    }
  }

  void Add(SearchTerm term) {
    if (term.word.size() < 2) return;
    if (std::find(terms_.begin(), terms_.end(), term) == terms_.end()) {
      terms_.push_back(std::move(term));
    }
  }

  std::vector<QueryToken> tokens_;
  std::size_t next_ = 0;
  bool stop_ = false;
  std::vector<SearchTerm> terms_;
};

// ---- The plain text of a page ---------------------------------------------------------------

constexpr uint32_t kNotShown = UINT32_MAX;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view lower) {
  if (text.size() - pos < lower.size()) return false;
  for (std::size_t k = 0; k < lower.size(); ++k) {
    if (Lower(text[pos + k]) != lower[k]) return false;
  }
  return true;
}

// Elements that sit inside a line of text: they part no words.
constexpr std::array<std::string_view, 24> kInlineElements = {
    "a",    "abbr", "b",      "big", "cite", "code", "dfn",  "em",   "font", "i",   "kbd",  "mark",
    "q",    "s",    "samp",   "small", "span", "strike", "strong", "sub", "sup", "tt", "u", "var"};

// The text a reader sees of a page, read from the HTML only as far as asked: an excerpt needs
// the text up to a little past the first match, and most matches come early in a page.
class PlainText {
 public:
  explicit PlainText(std::string_view html) : html_(html), at_(html.size(), kNotShown) {}

  const std::u32string& Text() const { return text_; }
  // Where HTML byte i went in the text (kNotShown: not shown, or not read yet).
  uint32_t At(std::size_t i) const { return at_[i]; }
  // The HTML read so far ends before this byte.
  std::size_t Read() const { return next_; }

  // Reads the HTML up to byte `end` at least.
  void ReadTo(std::size_t end) {
    while (next_ < end && !done_) Step();
    Finish();
  }
  // Reads until the text holds `count` characters and one more that is not a space (so that it
  // is known whether the text goes on), or to the end.
  void ReadChars(std::size_t count) {
    while (!done_ && (text_.size() <= count || text_.back() == U' ')) Step();
    Finish();
  }

 private:
  void AddSpace() {
    if (!text_.empty() && text_.back() != U' ') text_.push_back(U' ');
  }
  void AddChar(char32_t c) {
    // White space, control characters and the no-break space read as one space.
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) {
      AddSpace();
    } else {
      text_.push_back(c);
    }
  }
  void Finish() {
    if (!done_) return;
    while (!text_.empty() && text_.back() == U' ') text_.pop_back();
  }

  // Reads one character, reference or tag.
  void Step() {
    if (next_ >= html_.size()) {
      done_ = true;
      return;
    }
    const char c = html_[next_];
    if (c == '<') {
      const std::size_t close = html_.find('>', next_ + 1);
      if (close == std::string_view::npos) {  // the word reader stops here as well
        next_ = html_.size();
        done_ = true;
        return;
      }
      const bool end_tag = next_ + 1 < html_.size() && html_[next_ + 1] == '/';
      std::size_t n = next_ + (end_tag ? 2 : 1);
      std::string name;
      while (n < close && (IsAsciiLetter(html_[n]) || (html_[n] >= '0' && html_[n] <= '9'))) {
        name += Lower(html_[n++]);
      }
      next_ = close + 1;
      if (!end_tag && (name == "script" || name == "style")) {
        // The element's content is no text: skip to its end tag.
        const std::string end = "</" + name;
        while (next_ < html_.size() && !StartsWithNoCase(html_, next_, end)) ++next_;
        const std::size_t end_close = html_.find('>', next_);
        next_ = end_close == std::string_view::npos ? html_.size() : end_close + 1;
        AddSpace();
      } else if (std::find(kInlineElements.begin(), kInlineElements.end(), name) ==
                 kInlineElements.end()) {
        AddSpace();
      }
      return;
    }
    if (c == '&') {
      char32_t code = 0;
      if (const std::size_t n = ReadCharReference(html_, next_, &code); n > 0) {
        AddChar(code);
        next_ += n;
        return;
      }
    }
    const std::size_t before = text_.size();
    AddChar(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    if (text_.size() > before) at_[next_] = static_cast<uint32_t>(before);
    ++next_;
  }

  std::string_view html_;
  std::vector<uint32_t> at_;
  std::u32string text_;
  std::size_t next_ = 0;
  bool done_ = false;
};

// The words of a page as the index reads them, with where each lies in the plain text.
class MatchReader {
 public:
  MatchReader(std::string_view html, PlainText& plain, const std::vector<SearchTerm>& terms)
      : html_(html), plain_(plain), terms_(terms) {}

  // The span [first, second) of the plain text of the next shown word that matches; false
  // when there is none before the HTML byte `before`.
  bool Next(std::pair<std::size_t, std::size_t>* span, std::size_t before) {
    if (terms_.empty()) return false;
    for (;;) {
      std::size_t start = 0;
      const std::string word = NextTextWord(html_, &pos_, &start);
      if (word.empty() || start - 1 >= before) return false;
      if (!MatchesSearchTerm(word, terms_)) continue;
      // A word is a run of plain characters of the HTML (no tag or reference inside), so its
      // first and last bytes place it; a word inside a script or style is not shown.
      const std::size_t first = start - 1;
      const std::size_t last = pos_ - 2;
      plain_.ReadTo(last + 1);
      if (plain_.At(first) == kNotShown || plain_.At(last) == kNotShown) continue;
      *span = {plain_.At(first), plain_.At(last) + 1};
      return true;
    }
  }

 private:
  std::string_view html_;
  PlainText& plain_;
  const std::vector<SearchTerm>& terms_;
  std::size_t pos_ = 1;
};

// ---- The excerpt ----------------------------------------------------------------------------

void AppendHtmlChar(char32_t c, std::string* out) {
  switch (c) {
    case U'<':
      *out += "&lt;";
      return;
    case U'>':
      *out += "&gt;";
      return;
    case U'&':
      *out += "&amp;";
      return;
    case U'"':
      *out += "&quot;";
      return;
    case U'\'':
      *out += "&#39;";
      return;
    default:
      break;
  }
  const int byte = UnicodeToCp1252(c);
  if (byte >= 0) {
    *out += static_cast<char>(byte);
  } else {
    *out += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
  }
}

// The window [*begin, *end) of at most `length` characters around the match at [first, last),
// cut at spaces where the words allow.
void ChooseWindow(const std::u32string& text, std::size_t first, std::size_t last,
                  std::size_t length, std::size_t* begin, std::size_t* end) {
  const std::size_t size = text.size();
  if (size <= length) {
    *begin = 0;
    *end = size;
    return;
  }
  // A quarter of the room goes to the text before the match.
  std::size_t b = first > length / 4 ? first - length / 4 : 0;
  if (b + length > size) b = size - length;
  if (b > first) b = first;
  if (b > 0 && text[b - 1] != U' ') {
    // Begin with a whole word: at the next space, unless that is past the match.
    const std::size_t space = text.find(U' ', b);
    b = space != std::u32string::npos && space < first ? space + 1 : first;
  }
  std::size_t e = std::min(size, b + length);
  if (e < size && text[e] != U' ') {
    // End with a whole word: at the last space that keeps the match, unless that would leave
    // less than half the room used (a very long word is cut instead).
    const std::size_t space = text.rfind(U' ', e);
    if (space != std::u32string::npos && space >= last && space > b + length / 2) e = space;
  }
  while (e > b && text[e - 1] == U' ') --e;
  *begin = b;
  *end = e;
}

}  // namespace

std::vector<SearchTerm> MarkedSearchTerms(std::string_view search_text) {
  // The engine's own token reader; it needs a NUL-terminated text.
  const std::string line(search_text);
  auto state = std::make_unique<Search>();
  state->pos = line.c_str();
  std::vector<QueryToken> tokens;
  char word[kMaxWordLength + 1];
  for (int t = gettok(*state, word); t != kEndToken; t = gettok(*state, word)) {
    tokens.push_back({t, word});
  }
  return TermReader(std::move(tokens)).Read();
}

bool MatchesSearchTerm(std::string_view word, const std::vector<SearchTerm>& terms) {
  for (const SearchTerm& term : terms) {
    const std::string_view t = std::string_view(term.word).substr(0, kMaxTextWordLength);
    if (term.prefix ? word.substr(0, t.size()) == t : word == t) return true;
  }
  return false;
}

std::string PageExcerpt(std::string_view page_text, const std::vector<SearchTerm>& terms,
                        std::size_t length) {
  if (length == 0) return {};
  std::string html(page_text);
  StripComments(&html);
  PlainText plain(html);
  MatchReader matches(html, plain, terms);
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::pair<std::size_t, std::size_t> span;
  if (matches.Next(&span, html.size())) spans.push_back(span);
  // The text as far as the window can reach (see ChooseWindow): `length` characters past the
  // match, or the start of the text.
  plain.ReadChars((spans.empty() ? 0 : spans.front().second) + length);
  const std::u32string& text = plain.Text();
  if (text.empty()) return {};

  std::size_t begin = 0;
  std::size_t end = 0;
  if (spans.empty()) {
    ChooseWindow(text, 0, 0, length, &begin, &end);
  } else {
    ChooseWindow(text, spans.front().first, spans.front().second, length, &begin, &end);
    // The other matches in the window, in the HTML read so far.
    while (matches.Next(&span, plain.Read()) && span.first < end) spans.push_back(span);
  }

  std::string out;
  if (begin > 0) out += "...";
  auto bold = spans.begin();
  for (std::size_t k = begin; k < end; ++k) {
    while (bold != spans.end() && bold->second <= k) ++bold;
    const bool in_bold = bold != spans.end() && bold->first <= k;
    if (in_bold && (k == begin || k == bold->first)) out += "<B>";
    AppendHtmlChar(text[k], &out);
    if (in_bold && (k + 1 == end || k + 1 == bold->second)) out += "</B>";
  }
  if (end < text.size()) out += "...";
  return out;
}

}  // namespace quor
