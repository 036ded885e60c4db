/*
 * Breaks note text and titles into upper-cased Windows-1252 words and turns a record's word lists
 * before and after a change into command text telling the search engine which words to remove and
 * add. NextWord is the one reader behind all the word functions: it skips spaces, markup runs and
 * other characters, then gathers a word, keeping digits joined by commas, dots and colons and
 * folding apostrophes. WordsOf joins its words into CRLF lines, WordSet sorts and deduplicates
 * such lines, and UpdateCommandText writes "$-" and "$+" sections closed by a "$U" line carrying
 * the record number. The Save, Delete and Encrypt builders append EndMark to each text before
 * reading it, since the readers stop there.
 */
#include "search/core/words1.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "store/cp1252.h"

namespace quor {

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The character at 1-based `position`, or EndMark past the end: the end of the text stops the
// readers exactly as the end mark does.
char At(std::string_view text, std::size_t position) {
  return position >= 1 && position <= text.size() ? text[position - 1] : EndMark;
}

// 1-based position of the first of `chars` at or after `from`, or 0.
std::size_t FindFrom(std::string_view text, std::string_view chars, std::size_t from) {
  // Converts the 1-based start to a 0-based index and back. For example, "a>b" searched for ">"
  // from 2 starts at index 1, finds it there and returns 2.
  if (from < 1 || from > text.size()) return 0;
  std::size_t i = text.find_first_of(chars, from - 1);
  return i == std::string_view::npos ? 0 : i + 1;
}

enum class Kind { kText, kTitle };

// Reads one word from 1-based *position and leaves *position just past it; an empty result means
// the end mark or the end of the text was reached. *start, when given, receives the 1-based
// position of the word's first character.
std::string NextWord(std::string_view text, std::size_t* position, Kind kind,
                     std::size_t* start = nullptr) {
  // A position of 0 is read as 1.
  std::size_t pos = *position < 1 ? 1 : *position;
  // Find the start of a word.
  for (;;) {
    if (pos > text.size()) {
      *position = pos;
      return {};
    }
    unsigned char c = static_cast<unsigned char>(text[pos - 1]);
    if (c == ' ') {
      ++pos;
      continue;
    }
    if (c == static_cast<unsigned char>(EndMark)) {
      *position = pos;
      return {};
    }
    if (IsAsciiLetter(c) || IsAsciiDigit(c)) break;
    // A title keeps a character Windows-1252 lacks as a character reference: it parts words
    // and is never read as the digits of one.
    if (kind == Kind::kTitle && c == '&') {
      // A reference of n characters is stepped over whole, so its digits never become a word.
      if (std::size_t n = TitleReferenceLength(text, pos - 1); n > 0) {
        pos += n;
        continue;
      }
    }
    // The closing character of a skipped run is looked at again and passed over as an other
    // character.
    std::string_view closers;
    // Text skips a run from '<' to '>' and from '&' to ';'; a '_' run ends at '[', or in text also
    // at '>'.
    if (kind == Kind::kText && c == '<') {
      closers = ">";
    } else if (kind == Kind::kText && c == '&') {
      closers = ";";
    } else if (c == '_') {
      closers = kind == Kind::kText ? std::string_view("[>") : std::string_view("[");
    }
    if (!closers.empty()) {
      // The search for the closer begins after the opener, and pos lands on the closer itself. An
      // unclosed run ends the reading: *position goes past the text, so later calls also return
      // empty.
      std::size_t close = FindFrom(text, closers, pos + 1);
      if (close == 0) {
        *position = text.size() + 1;
        return {};
      }
      pos = close;
      continue;
    }
    if (IsLetter1252(c)) break;
    ++pos;
  }

  if (start) *start = pos;
  // The first character is already known to be a letter or a digit.
  std::string word(1, text[pos - 1]);
  ++pos;
  bool apostrophe = false;
  for (;; ++pos) {
    unsigned char c = static_cast<unsigned char>(At(text, pos));
    // '&' ends a word in both kinds, so a reference right after a word is handled by the next
    // call's scan.
    if (c == ' ' || c == '&' || c == static_cast<unsigned char>(EndMark)) break;
    // '_' stays inside a text word but ends a title word, falling to the final break.
    if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '/' || (c == '_' && kind == Kind::kText)) {
      word.push_back(static_cast<char>(c));
    } else if (c == ',') {
      // For example, "1,000.50" gathers '1', skips the comma because a digit follows, gathers
      // "000", keeps the dot before '5' and gives "1000.50".
      if (!IsDigitAt(text, pos + 1)) break;  // a comma between digits is dropped
    } else if (c == '\'') {
      apostrophe = true;
      word.push_back('\'');
    } else if (c == '.' || c == ':') {
      // '.' and ':' stay only before a digit, so "12:30" is one word but "end." stops at the dot.
      if (!IsDigitAt(text, pos + 1)) break;
      word.push_back(static_cast<char>(c));
    } else if (IsLetter1252(c)) {
      word.push_back(static_cast<char>(c));
    } else {
      break;
    }
  }
  *position = pos;

  // A trailing apostrophe goes, then a final "'s" or "'S" ("cat's" becomes "CAT"), then every
  // remaining apostrophe ("don't" becomes "DONT").
  if (apostrophe) {
    if (word.back() == '\'') {
      word.pop_back();
    } else if (word.size() >= 2 && word[word.size() - 2] == '\'' &&
               (word.back() == 'S' || word.back() == 's')) {
      word.resize(word.size() - 2);
    }
    std::erase(word, '\'');
  }
  // Only text words are cut, and the cut comes before upper-casing; title words keep their full
  // length.
  if (kind == Kind::kText && word.size() > kMaxTextWordLength) word.resize(kMaxTextWordLength);
  return UpperCase1252(word);
}

std::string WordsOf(std::string_view text, Kind kind) {
  std::string list;
  std::size_t pos = 1;
  for (;;) {
    std::string word = NextWord(text, &pos, kind);
    // NextWord's word always holds its first character, so an empty word means the end of the
    // text.
    if (word.empty()) return list;
    list += word;
    list += "\r\n";
  }
}

// Sorted (byte order, as the engine sorts), without repeats.
std::vector<std::string> WordSet(const std::vector<std::string>& lines) {
  std::vector<std::string> set;
  set.reserve(lines.size());
  for (const std::string& line : lines) {
    // A short line is kept whole, even a single character, which EngineWordLines would drop; empty
    // lines are dropped.
    if (line.size() < kEngineLinePiece) {
      if (!line.empty()) set.push_back(line);
    } else {
      for (std::string& piece : EngineWordLines(line)) set.push_back(std::move(piece));
    }
  }
  // Sorting then removing adjacent repeats leaves the sorted, unique sets that std::set_difference
  // needs.
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  return set;
}

void AppendLines(std::string* out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    *out += line;
    *out += "\r\n";
  }
}

void AppendBlocks(std::string* out, const std::vector<std::string>& words, bool removed,
                  const std::string& update_line) {
  // Each chunk holds at most kMaxWordSetLines words and ends with its own update line, so every
  // chunk is a complete command.
  for (std::size_t first = 0; first < words.size(); first += kMaxWordSetLines) {
    std::size_t last = std::min(words.size(), first + kMaxWordSetLines);
    std::vector<std::string> chunk(words.begin() + static_cast<std::ptrdiff_t>(first),
                                   words.begin() + static_cast<std::ptrdiff_t>(last));
    *out += "$-\r\n";
    // A removal chunk fills "$-" and leaves "$+" empty; an addition chunk does the opposite.
    if (removed) AppendLines(out, chunk);
    *out += "$+\r\n";
    if (!removed) AppendLines(out, chunk);
    *out += update_line;
  }
}

std::vector<std::string> Concat(std::string_view a, std::string_view b) {
  std::vector<std::string> lines = WordListLines(a);
  for (std::string& line : WordListLines(b)) lines.push_back(std::move(line));
  return lines;
}

std::string WithEndMark(std::string_view s) {
  std::string t(s);
  t.push_back(EndMark);
  return t;
}

}  // namespace

bool IsLetter1252(unsigned char c) {
  if (IsAsciiLetter(c)) return true;
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;  // À-ÿ without × and ÷
  static constexpr std::string_view kOtherLetters = "\x8A\x8C\x8E\x9A\x9C\x9E\x9F\xAA\xB5\xBA";
  return kOtherLetters.find(static_cast<char>(c)) != std::string_view::npos;  // ŠŒŽšœžŸªµº
}

char UpperCase1252(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  // Lower-case letters from 0xE0 sit 0x20 above their capitals, so 0xE9 becomes 0xC9; 0xF7 is
  // excluded, and 0xDF, below the range, stays as it is.
  if ((c >= 0xE0 && c <= 0xFE) && c != 0xF7) return static_cast<char>(c - 0x20);
  switch (c) {
    case 0x9A:
      return '\x8A';  // š → Š
    case 0x9C:
      return '\x8C';  // œ → Œ
    case 0x9E:
      return '\x8E';  // ž → Ž
    case 0xFF:
      return '\x9F';  // ÿ → Ÿ
    default:
      return ch;  // ß, µ, ª, º have no single upper-case character here
  }
}

std::string UpperCase1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperCase1252(c);
  return out;
}

bool IsDigitAt(std::string_view text, std::size_t position) {
  return position >= 1 && position <= text.size() &&
         IsAsciiDigit(static_cast<unsigned char>(text[position - 1]));
}

void StripComments(std::string* text) {
  // One pass with the result of removing each comment in turn: the text kept so far never holds
  // a whole "<!--", but a removal can join one from its tail and the text after the comment.
  static constexpr std::string_view kOpen = "<!--";
  // A text without any comment opener is left untouched and not copied.
  if (text->find(kOpen) == std::string::npos) return;
  std::string kept;
  kept.reserve(text->size());
  std::size_t from = 0;
  for (;;) {
    std::size_t joined = 0;
    // Tests whether the last one to three kept characters and the start of the remaining text
    // together form "<!--". For example, "<!<!-- a -->--b-->" first keeps "<!" and drops " a ";
    // then "<!" plus "--" forms an opener, so "<!" is taken back and "b" is dropped too, leaving
    // an empty text.
    for (std::size_t k = kOpen.size() - 1; k >= 1 && joined == 0; --k) {
      if (kept.size() >= k &&
          std::string_view(kept).substr(kept.size() - k) == kOpen.substr(0, k) &&
          std::string_view(*text).substr(from, kOpen.size() - k) == kOpen.substr(k)) {
        joined = k;
      }
    }
    std::size_t after_open;
    if (joined > 0) {
      kept.resize(kept.size() - joined);
      after_open = from + kOpen.size() - joined;
    } else {
      std::size_t open = text->find(kOpen, from);
      if (open == std::string::npos) {
        kept.append(*text, from, std::string::npos);
        break;
      }
      kept.append(*text, from, open - from);
      after_open = open + kOpen.size();
    }
    std::size_t close = text->find("-->", after_open);
    if (close == std::string::npos) break;  // the rest, end mark included, is dropped
    from = close + 3;
  }
  text->swap(kept);
}

std::string NextTextWord(std::string_view text, std::size_t* position) {
  return NextWord(text, position, Kind::kText);
}

std::string NextTextWord(std::string_view text, std::size_t* position, std::size_t* start) {
  return NextWord(text, position, Kind::kText, start);
}

std::string NextTitleWord(std::string_view title, std::size_t* position) {
  return NextWord(title, position, Kind::kTitle);
}

std::string TextWords(std::string_view text) {
  std::string stripped(text);
  StripComments(&stripped);
  return WordsOf(stripped, Kind::kText);
}

std::string TitleWords(std::string_view title) { return WordsOf(title, Kind::kTitle); }

// Splits on LF and strips one CR before it; a last line without a newline is kept, and a final
// "\r\n" adds no empty line, though empty lines in the middle stay.
std::vector<std::string> WordListLines(std::string_view word_list) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < word_list.size()) {
    std::size_t end = word_list.find('\n', start);
    if (end == std::string_view::npos) end = word_list.size();
    std::string_view line = word_list.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

// Pieces of one character are dropped; a long line is cut into kEngineLinePiece-sized pieces, the
// last possibly shorter.
std::vector<std::string> EngineWordLines(std::string_view line) {
  std::vector<std::string> pieces;
  if (line.size() < kEngineLinePiece) {
    if (line.size() > 1) pieces.emplace_back(line);
    return pieces;
  }
  for (std::size_t i = 0; i < line.size(); i += kEngineLinePiece) {
    std::string_view piece = line.substr(i, kEngineLinePiece);
    if (piece.size() > 1) pieces.emplace_back(piece);
  }
  return pieces;
}

std::string UpdateCommandText(const std::vector<std::string>& before,
                              const std::vector<std::string>& after, int32_t record,
                              bool after_first) {
  std::vector<std::string> old_set = WordSet(before);
  std::vector<std::string> new_set = WordSet(after);
  // Words of one character go out as they are; the engine skips them without counting them.
  auto stored = [](const std::vector<std::string>& set) {
    return static_cast<std::size_t>(
        std::count_if(set.begin(), set.end(), [](const std::string& w) { return w.size() > 1; }));
  };
  const std::string update_line = "$U" + std::to_string(record) + "\r\n";
  std::string out;
  // When both sets fit, one command carries the full old and new sets; after_first only swaps the
  // order of the two sections.
  if (stored(old_set) <= kMaxWordSetLines && stored(new_set) <= kMaxWordSetLines) {
    if (after_first) {
      out += "$+\r\n";
      AppendLines(&out, new_set);
      out += "$-\r\n";
      AppendLines(&out, old_set);
    } else {
      out += "$-\r\n";
      AppendLines(&out, old_set);
      out += "$+\r\n";
      AppendLines(&out, new_set);
    }
    out += update_line;
    return out;
  }
  // The engine removes the words only in the old set first, then adds those only in the new
  // set, each in ascending order; the blocks do the same work in the same order.
  std::erase_if(old_set, [](const std::string& w) { return w.size() < 2; });
  std::erase_if(new_set, [](const std::string& w) { return w.size() < 2; });
  std::vector<std::string> removed, added;
  std::set_difference(old_set.begin(), old_set.end(), new_set.begin(), new_set.end(),
                      std::back_inserter(removed));
  std::set_difference(new_set.begin(), new_set.end(), old_set.begin(), old_set.end(),
                      std::back_inserter(added));
  AppendBlocks(&out, removed, true, update_line);
  AppendBlocks(&out, added, false, update_line);
  // When nothing differs, an empty remove and add pair with the update line is still sent.
  if (out.empty()) out = "$-\r\n$+\r\n" + update_line;
  return out;
}

std::string SaveCommandText(std::string_view shown_title, std::string_view shown_text,
                            std::string_view title, std::string_view text, bool encrypted,
                            int32_t record) {
  // The old words are the shown title's and text's; the new ones are the text's followed by the
  // title's. For an encrypted record the text words are left out of both sides.
  std::string before = TitleWords(WithEndMark(shown_title));
  std::string after;
  if (!encrypted) {
    before += TextWords(WithEndMark(shown_text));
    after = TextWords(WithEndMark(text));
  }
  after += TitleWords(WithEndMark(title));
  return UpdateCommandText(WordListLines(before), WordListLines(after), record);
}

std::string DeleteCommandText(std::string_view title, std::string_view text, bool encrypted,
                              int32_t record) {
  std::string before = TitleWords(WithEndMark(title));
  if (!encrypted) before += TextWords(WithEndMark(text));
  // Deletion removes every word of the title, and of the text unless encrypted, and adds none.
  return UpdateCommandText(WordListLines(before), {}, record);
}

std::string EncryptCommandText(std::string_view title, std::string_view text, int32_t record) {
  // Removes every title and text word and adds none, with the empty "$+" section first.
  return UpdateCommandText(Concat(TitleWords(WithEndMark(title)), TextWords(WithEndMark(text))), {},
                           record, /*after_first=*/true);
}

}  // namespace quor
