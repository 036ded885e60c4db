// Words of a page for the word index, and the index update commands built from them.
//
// Everything here works on Windows-1252 bytes, the encoding of the notebook's pages and of
// the engine's command files. A word is a run of letters and digits (with a few joining
// characters) converted to upper case; a word list is a text in which every word is followed
// by CR LF, in the order the words occur, repeats kept.
//
// Positions are 1-based, as the readers hand them back to their callers.

#ifndef QUOR_SEARCH_CORE_WORDS1_H_
#define QUOR_SEARCH_CORE_WORDS1_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

// Callers append it to a title or text before extracting words; the readers stop at it (and at
// the end of the text).
inline constexpr char EndMark = '\x08';

// A word from a page text keeps at most this many characters; the engine cuts every word it
// stores to the same length, so title words are sent whole.
inline constexpr std::size_t kMaxTextWordLength = 25;

// The engine keeps at most this many lines of one word set and drops the rest, so longer sets
// are split over several update blocks.
inline constexpr std::size_t kMaxWordSetLines = 10000;

// The engine reads its command file in pieces of this many bytes; a longer line reaches it as
// several lines.
inline constexpr std::size_t kEngineLinePiece = 127;

// True when the Windows-1252 character `c` is a letter: A-Z, a-z, the accented Latin letters
// (C0-D6, D8-F6, F8-FF), Š Œ Ž š œ ž Ÿ ª µ º (ß is DF).
bool IsLetter1252(unsigned char c);

// Upper case of one Windows-1252 character by the single-character mapping, where the result
// exists in Windows-1252 (é→É, ÿ→Ÿ, š→Š); others (ß, µ, ª, º, non-letters) stay unchanged.
char UpperCase1252(char c);
std::string UpperCase1252(std::string_view text);

// Whether the character at 1-based `position` is "0" to "9" (false outside the text).
bool IsDigitAt(std::string_view text, std::size_t position);

// Removes HTML comments: each "<!--" up to and including the first "-->" after it. An unclosed
// "<!--" drops the rest of the text, end mark included.
void StripComments(std::string* text);

// The next word of a page text (HTML: tags, entities and "_..." runs are skipped) from the
// 1-based `*position` on, upper case, at most kMaxTextWordLength characters; *position is left
// at the character that ended the word. Empty when there is no further word.
std::string NextTextWord(std::string_view text, std::size_t* position);
// The same, with the 1-based position of the word's first character in *start (the word's
// characters run from there up to *position; it may have lost some on the way: apostrophes,
// commas between digits, what lies past kMaxTextWordLength).
std::string NextTextWord(std::string_view text, std::size_t* position, std::size_t* start);

// The same for a title (plain text): no tag or entity skipping, "_" is not part of a word,
// no length cut. A character reference of the title's own form ("&#960;", store/cp1252.h) stands
// for a character that is no letter here: it ends a word and is passed over whole.
std::string NextTitleWord(std::string_view title, std::size_t* position);

// The word list of a page text (comments removed first) / of a title. The argument normally
// ends with EndMark; the end of the text stops the readers as well.
std::string TextWords(std::string_view text);
std::string TitleWords(std::string_view title);

// The lines of a word list (split at CR LF, or LF).
std::vector<std::string> WordListLines(std::string_view word_list);

// Index update command texts for page `record`. Every line ends with CR LF; the sender adds one
// more line end. Each word set is sent sorted (byte order) and without repeats: the engine
// sorts and merges the sets itself, so the index comes out the same. When a set would hold
// more than kMaxWordSetLines lines that the engine keeps (two characters or more), the update
// is split into several "$U" blocks (first the removed words, then the added ones, each in
// ascending order, as the engine applies a single update) so that no word is dropped; the
// blocks leave out one-character words, which the engine skips anyway.
//
// Saving a page: the words of the title and text as last shown go out, the words of the title
// and text as now stored come in. For an encrypted page only title words count. Titles and
// texts are given without EndMark.
std::string SaveCommandText(std::string_view shown_title, std::string_view shown_text,
                            std::string_view title, std::string_view text, bool encrypted,
                            int32_t record);
// Deleting a page: its stored words go out.
std::string DeleteCommandText(std::string_view title, std::string_view text, bool encrypted,
                              int32_t record);
// Encrypting a page: every word of its title and text goes out.
std::string EncryptCommandText(std::string_view title, std::string_view text, int32_t record);

// The general form: the lines of `before` and `after` as the engine will read them (a line of
// kEngineLinePiece bytes or more becomes its pieces), normalised and split as above. With
// `after_first` the block starts "$+" "$-" (the shape of the encrypt command) instead of "$-" ...
// "$+".
std::string UpdateCommandText(const std::vector<std::string>& before,
                              const std::vector<std::string>& after, int32_t record,
                              bool after_first = false);

// The lines the engine makes of one command file line: itself when it is short enough,
// else its pieces of kEngineLinePiece bytes. Lines the engine skips in a word set (0 or 1
// character) are left out.
std::vector<std::string> EngineWordLines(std::string_view line);

}  // namespace quor

#endif  // QUOR_SEARCH_CORE_WORDS1_H_
