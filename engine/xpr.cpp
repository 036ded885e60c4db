/*
 * Carries out searches on the open dictionary: single-word lookups, unions of every word matching
 * a prefix, number lists entered line by line, and parenthesised AND/OR/NOT expressions parsed by
 * recursive descent over tokens with one token of pushback. Results pass through Search:
 * `selected` is the current list (n of -1 marks no selection or an ignored word), `list` and
 * `scratch` are working buffers, and `held1`/`held2` keep up to two pending left operands. An
 * error sets `abandoned`, after which gettok yields only end tokens, so the recursion unwinds and
 * the pending combines finish with what they have. `xprmsg` collects one report line per searched
 * word.
 */
#include "engine/xpr.h"

#include <climits>
#include <cstring>

namespace quor {

// Skips leading whitespace, reads an optional sign and digits, and ignores what follows; "  +7
// pages" gives 7 and text without digits gives 0. The magnitude is capped at 2^31 while reading,
// so "-99999999999" becomes INT32_MIN and large positive values become INT32_MAX.
int32_t atol32(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p++ - '0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

namespace {

// look: the references of word `id` into `list`, at most kMaxSelection; sets s.err when more.
void look(Dictionary& d, Search& s, int32_t id, RefList& list) {
  // wref with true starts at the word's first reference, false continues, and 0 ends. The list
  // keeps the first kMaxSelection references in storage order and sets s.err if more exist.
  s.err = false;
  list.n = 0;
  for (int32_t r = wref(d, id, true); r != 0; r = wref(d, id, false)) {
    if (list.n == kMaxSelection) {
      s.err = true;
      break;
    }
    list.refs[list.n++] = r;
  }
}

}  // namespace

int32_t findit(Dictionary& d, Search& s, const char* word) {
  // Words of zero or one character are never looked up and count as ignored (-1), like words the
  // dictionary marks as ignored.
  if (std::strlen(word) <= 1) {
    s.selected.n = -1;
    d.con->Diag(">> Word <<%s>> ignored\n", word);
    return -1;
  }
  int32_t id = wlook(d, word);
  if (id == 0) {
    s.selected.n = 0;
    d.con->Diag(">> Word <<%s>> not found\n", word);
    return 0;
  }
  if (id == -1) {
    s.selected.n = -1;
    d.con->Diag(">> Word <<%s>> ignored\n", word);
    return -1;
  }
  look(d, s, id, s.selected);
  // The list is sorted even after an overflow, so the first kMaxSelection references stay selected
  // while the result is -2.
  sortl(s.selected.refs, s.selected.n);
  if (s.err) {
    d.con->Diag(">> More than %d records found\n", kMaxSelection);
    return -2;
  }
  d.con->Diag(">> %d references were found\n", s.selected.n);
  return s.selected.n;
}

void fpart(Dictionary& d, Search& s, const char* pre) {
  s.err = false;
  s.selected.n = 0;
  d.con->Diag(">> Searching for prefix <<%s>>\n", pre);
  const int len = static_cast<int>(std::strlen(pre));
  char matched[kMaxWordLength + 1];
  bool first_word = true;
  // wplook with true starts the prefix walk, false continues, and 0 ends it; matches marked -1 are
  // ignored words and are skipped.
  for (int32_t id = wplook(d, pre, len, matched, true); id != 0;
       id = wplook(d, pre, len, matched, false)) {
    if (id == -1) {
      d.con->Diag(">> <<%s>> ignored\n", matched);
      continue;
    }
    d.con->Diag("Word <<%s>> matches, id %ld\n", matched, static_cast<long>(id));
    // The first usable match seeds the selection; each later one is ORed in through scratch.
    if (first_word) {
      look(d, s, id, s.selected);
      sortl(s.selected.refs, s.selected.n);
      d.con->Diag("%3d references to %s\n", s.selected.n, matched);
      first_word = false;
      continue;
    }
    look(d, s, id, s.list);
    sortl(s.list.refs, s.list.n);
    d.con->Diag("%3d references to %s\n", s.list.n, matched);
    if (s.list.n <= 0) continue;
    if (s.selected.n <= 0) {
      s.selected.n = s.list.n;
      std::memcpy(s.selected.refs, s.list.refs, sizeof(int32_t) * static_cast<size_t>(s.list.n));
      continue;
    }
    bool cut = false;
    int n = orref(s.selected.refs, s.selected.n, s.list.refs, s.list.n, s.scratch.refs, &cut);
    std::memcpy(s.selected.refs, s.scratch.refs, sizeof(int32_t) * static_cast<size_t>(n));
    s.selected.n = n;
    // A cut union sets s.err but the walk continues, so the remaining matches are still merged up
    // to the limit.
    if (cut) {
      s.err = true;
      d.con->Diag(">> ORed lists too long (max is %d)\n", kMaxSelection);
    }
  }
}

// A nonzero number is appended. The number after kMaxSelection sets n to -1, and later numbers are
// dropped. A 0 ends the list: an overflowed list gets back its first kMaxSelection entries with
// s.err set, and the list is then sorted. For example, 2001 down to 1 followed by 0 leaves 2
// through 2001.
void newlist(Search& s, const char* line) {
  int32_t value = atol32(line);
  RefList& sel = s.selected;
  if (value != 0) {
    if (sel.n == kMaxSelection) {
      sel.n = -1;  // overflowed: further numbers are dropped
    } else if (sel.n >= 0) {
      sel.refs[sel.n++] = value;
    }
    return;
  }
  if (sel.n == -1) {
    sel.n = kMaxSelection;
    s.err = true;
  }
  sortl(sel.refs, sel.n);
}

// ---------------------------------------------------------------------------------------------
// Expressions

namespace {

void Abandon(Dictionary& d, Search& s, const char* message) {
  d.con->Error(message);
  s.abandoned = true;
}

void putbak(Dictionary& d, Search& s, int token, const char* word) {
  // There is one pushback slot; a second pushback before the first is read abandons the
  // expression.
  if (s.abandoned) return;
  if (s.have_putbak) {
    Abandon(d, s, "Can't push back another token");
    return;
  }
  s.have_putbak = true;
  s.putbak_token = token;
  std::strcpy(s.putbak_word, word);
}

// hold: the selection becomes the left operand at the next level; false (and the expression
// abandoned) when both levels are in use.
bool hold(Dictionary& d, Search& s) {
  // Only two levels exist. A third nested operand, as in "A OR (B OR (C D))", abandons the
  // expression.
  if (s.held >= 2) {
    Abandon(d, s, "Expression too complicated");
    return false;
  }
  ++s.held;
  RefList& level = s.held == 1 ? s.held1 : s.held2;
  level.n = s.selected.n;
  if (level.n > 0) {
    std::memcpy(level.refs, s.selected.refs, sizeof(int32_t) * static_cast<size_t>(level.n));
  }
  d.con->Diag(">> Save list at level %d (%d items)\n", s.held, level.n);
  // The selection is reset to -1 so that the right operand starts empty.
  s.selected.n = -1;
  return true;
}

// Combines the list held at the current level with the selection and releases the level.
void combine(Dictionary& d, Search& s, int op) {
  // The operand held at the current level is the left side and the selection the right; the result
  // replaces the selection and the level is released.
  const RefList& l = s.held == 1 ? s.held1 : s.held2;
  if (op == kAndToken) {
    andit1(l, s.selected, s.scratch);
    d.con->Diag(">> %d references after AND\n", s.selected.n);
  } else if (op == kOrToken) {
    d.con->Diag(">> OR: %d current references, %d level-%d references\n", s.selected.n, l.n,
                s.held);
    bool cut = orit(l, s.selected, s.scratch);
    s.err = cut;
    if (cut) d.con->Error("Too many references after OR");
    d.con->Diag(">> %d references in common (OR)\n", s.selected.n);
  } else {
    d.con->Diag(">> NOT: %d current references, %d level %d references\n", s.selected.n, l.n,
                s.held);
    notit1(l, s.selected, s.scratch);
    d.con->Diag(">> %d references after NOT\n", s.selected.n);
  }
  --s.held;
}

void Report(Search& s, const char* word, int32_t result) {
  std::string& m = s.xprmsg;
  m += word;
  // Turns a findit result into a line: -2 too many, -1 ignored, 0 not found, 1 singular, any other
  // count plural, so 2 gives "PLANT: 2 references".
  switch (result) {
    case -2: m += ": too many references\n"; break;
    case -1: m += ": ignored\n"; break;
    case 0: m += ": not found\n"; break;
    case 1: m += ": 1 reference\n"; break;
    default: m += ": " + std::to_string(result) + " references\n"; break;
  }
}

void expr(Dictionary& d, Search& s);

// A word is looked up and reported; a prefix is merged without a report line; "(" parses a nested
// expression that must end with ")". Any other token abandons the expression.
void factor(Dictionary& d, Search& s) {
  int t = gettok(s, s.word);
  if (t == kWordToken) {
    Report(s, s.word, findit(d, s, s.word));
  } else if (t == kPrefixToken) {
    fpart(d, s, s.word);
  } else if (t == kLeftToken) {
    expr(d, s);
    if (gettok(s, s.word) != kRightToken) Abandon(d, s, "Missing )");
  } else {
    Abandon(d, s, "Expected word or (");
  }
}

// AND binds tighter than OR and NOT. A factor directly after a factor is pushed back and joined by
// AND, so "ALPHA OR TREE GROWN" is ALPHA OR (TREE AND GROWN).
void term(Dictionary& d, Search& s) {
  factor(d, s);
  for (;;) {
    int t = gettok(s, s.word);
    if (t == kWordToken || t == kPrefixToken || t == kLeftToken) {
      putbak(d, s, t, s.word);  // a factor right after a factor: AND as well
    } else if (t != kAndToken) {
      putbak(d, s, t, s.word);
      return;
    }
    if (!hold(d, s)) return;
    factor(d, s);
    combine(d, s, kAndToken);
  }
}

// OR and NOT share one level and group from the left, so "A OR B NOT C" is (A OR B) NOT C.
void expr(Dictionary& d, Search& s) {
  term(d, s);
  for (;;) {
    int t = gettok(s, s.word);
    if (t != kOrToken && t != kNotToken) {
      putbak(d, s, t, s.word);
      return;
    }
    if (!hold(d, s)) return;
    term(d, s);
    combine(d, s, t);
  }
}

}  // namespace

int gettok(Search& s, char* word) {
  word[0] = '\0';
  // Once abandoned, every call returns the end token, so each loop in the parser stops.
  if (s.abandoned) return kEndToken;
  if (s.have_putbak) {
    s.have_putbak = false;
    std::strcpy(word, s.putbak_word);
    return s.putbak_token;
  }
  while (*s.pos == ' ') ++s.pos;
  if (*s.pos == '\0') return kEndToken;
  if (*s.pos == '(') {
    ++s.pos;
    return kLeftToken;
  }
  if (*s.pos == ')') {
    ++s.pos;
    return kRightToken;
  }
  s.pos = oneword(s.pos, word);
  // If no word can be read at this position, the line counts as ended.
  if (word[0] == '\0') return kEndToken;
  if (std::strcmp(word, "AND") == 0) return kAndToken;
  if (std::strcmp(word, "OR") == 0) return kOrToken;
  if (std::strcmp(word, "NOT") == 0) return kNotToken;
  // A prefix mark needs "?" directly after the word; "GROW ?" does not make a prefix search.
  if (*s.pos == '?') {
    ++s.pos;
    return kPrefixToken;
  }
  return kWordToken;
}

void wordxpr(Dictionary& d, Search& s, const char* line) {
  s.pos = line;
  s.have_putbak = false;
  s.abandoned = false;
  s.held = 0;
  s.xprmsg.clear();
  int t = gettok(s, s.word);
  // A leading operator takes the selection left by earlier lines as its left operand. For example,
  // TREE gives {1,3}, and a following line "NOT PLANT" removes {1,2}, leaving {3}.
  if (t == kAndToken || t == kOrToken || t == kNotToken) {
    if (hold(d, s)) {
      expr(d, s);
      combine(d, s, t);
    }
    return;
  }
  putbak(d, s, t, s.word);
  // An expression without a leading operator starts from no selection, so earlier lines do not
  // affect it.
  s.selected.n = -1;
  expr(d, s);
}

}  // namespace quor
