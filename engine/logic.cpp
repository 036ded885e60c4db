/*
 * Merges ascending reference lists and applies the query operators to the selection. andref, orref
 * and notref each walk both lists once with two indices. andit1, orit and notit1 first settle the
 * cases of a missing (-1) or empty side, then merge into scratch and copy the result back into
 * sel.
 */
#include "engine/logic.h"

#include <algorithm>
#include <cstring>

namespace quor {

void sortl(int32_t* list, int n) {
  if (n > 1) std::sort(list, list + n);
}

// Duplicates pair off one by one: {5,5,6} with {5,5} gives {5,5}.
int andref(const int32_t* l, int nl, const int32_t* r, int nr, int32_t* out) {
  int i = 0, j = 0, n = 0;
  while (i < nl && j < nr) {
    if (l[i] < r[j]) {
      ++i;
    } else if (l[i] > r[j]) {
      ++j;
    } else {
      out[n++] = l[i];
      ++i;
      ++j;
    }
  }
  return n;
}

int orref(const int32_t* l, int nl, const int32_t* r, int nr, int32_t* out, bool* cut) {
  int i = 0, j = 0, n = 0;
  *cut = false;
  while (i < nl || j < nr) {
    // The check comes before each element is written, so cut is set only when something remains
    // after 2000. Example: 1000 evens and 1001 odds keep 1..2000 and set cut; without 2001 all fit
    // and cut stays false.
    if (n == kMaxSelection) {
      *cut = true;
      break;
    }
    if (j >= nr || (i < nl && l[i] < r[j])) {
      out[n++] = l[i++];
    } else if (i >= nl || l[i] > r[j]) {
      out[n++] = r[j++];
    } else {
      // Equal elements give one copy, so {5,5} with {5} gives {5,5}.
      out[n++] = l[i];
      ++i;
      ++j;
    }
  }
  return n;
}

// Each element of r cancels one equal element of l: {5,5,6} minus {5} gives {5,6}.
int notref(const int32_t* l, int nl, const int32_t* r, int nr, int32_t* out) {
  int i = 0, j = 0, n = 0;
  while (i < nl) {
    if (j >= nr || l[i] < r[j]) {
      out[n++] = l[i++];
    } else if (l[i] > r[j]) {
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
  return n;
}

namespace {

void CopyList(const RefList& from, RefList& to) {
  to.n = from.n;
  if (from.n > 0) std::memcpy(to.refs, from.refs, sizeof(int32_t) * static_cast<size_t>(from.n));
}

// The merges write into scratch, so no merge reads sel while it is being written.
void TakeScratch(RefList& scratch, int n, RefList& sel) {
  sel.n = n;
  if (n > 0) std::memcpy(sel.refs, scratch.refs, sizeof(int32_t) * static_cast<size_t>(n));
}

}  // namespace

void andit1(const RefList& l, RefList& sel, RefList& scratch) {
  if (l.n == -1) return;  // the result is the right operand as it stands
  if (sel.n == -1) {
    CopyList(l, sel);
    return;
  }
  // An empty side makes the intersection empty.
  if (sel.n == 0 || l.n == 0) {
    sel.n = 0;
    return;
  }
  TakeScratch(scratch, andref(l.refs, l.n, sel.refs, sel.n, scratch.refs), sel);
}

bool orit(const RefList& l, RefList& sel, RefList& scratch) {
  // An empty or missing selection takes L as it stands, including L's -1.
  if (sel.n <= 0) {
    CopyList(l, sel);  // L when it has references, else L's count
    return false;
  }
  if (l.n <= 0) return false;  // the right operand
  bool cut = false;
  TakeScratch(scratch, orref(l.refs, l.n, sel.refs, sel.n, scratch.refs, &cut), sel);
  return cut;
}

void notit1(const RefList& l, RefList& sel, RefList& scratch) {
  // When either side is empty or missing, the result is L as it stands: L missing and R {1} gives
  // no selection.
  if (sel.n <= 0 || l.n <= 0) {
    CopyList(l, sel);
    return;
  }
  TakeScratch(scratch, notref(l.refs, l.n, sel.refs, sel.n, scratch.refs), sel);
}

}  // namespace quor
