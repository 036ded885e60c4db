// The searches of the engine: one word, every word with a prefix, a list of references given by
// the caller, and query expressions that combine words with AND, OR, NOT and parentheses. Each
// search leaves its result in the selection of a Search (ascending, at most 2000 references, or
// no selection).

#ifndef QUOR_ENGINE_XPR_H_
#define QUOR_ENGINE_XPR_H_

#include <cstdint>
#include <string>

#include "engine/dictio.h"
#include "engine/logic.h"

namespace quor {

// Tokens of the query language (`gettok`).
enum Token { kEndToken, kWordToken, kPrefixToken, kAndToken, kOrToken, kNotToken, kLeftToken,
             kRightToken };

// The search state of a run: the selection (selected.n is `nsel`) and the state of the
// expression being evaluated. Large (a few lists of 2000): keep it on the heap.
struct Search {
  RefList selected;
  bool err = false;  // the last word search, prefix search or OR was cut to 2000

  // Expression state, reset by wordxpr.
  RefList held1;
  RefList held2;
  int held = 0;  // levels in use, 0 to 2
  const char* pos = nullptr;
  bool have_putbak = false;
  int putbak_token = kEndToken;
  char putbak_word[kMaxWordLength + 1] = {};
  char word[kMaxWordLength + 1] = {};
  bool abandoned = false;
  std::string xprmsg;  // the report: one line per plain word, each ending "\n"

  RefList scratch;
  RefList list;
};

// A decimal number as the C library's atol reads it (leading white space, a sign, digits; no
// digits gives 0), as a 32-bit value: beyond the range it stays at the nearest limit.
int32_t atol32(const char* text);

// Word search: the selection becomes the word's references. Returns the count; 0 when not in
// the dictionary; -1 when ignored or shorter than 2 characters (no selection); -2 when there
// were more than 2000 (the first 2000 are kept).
int32_t findit(Dictionary& dict, Search& s, const char* word);
// Prefix search: the selection becomes the union of the references of every word beginning
// with `pre` (empty when there is none).
void fpart(Dictionary& dict, Search& s, const char* pre);
// One line of a reference list: appends its number, or a 0 ends and sorts the list.
void newlist(Search& s, const char* line);
// Reads the next token of the expression; `word` (26 bytes) receives its word.
int gettok(Search& s, char* word);
// Evaluates one expression line; the selection is its result and s.xprmsg its report. Errors
// go to standard error (through dict.con) and abandon the rest of the line.
void wordxpr(Dictionary& dict, Search& s, const char* line);

}  // namespace quor

#endif  // QUOR_ENGINE_XPR_H_
