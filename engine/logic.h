// The reference lists of searches and how two of them combine (intersection, union,
// difference). Lists are ascending; a count of -1 stands for "no selection".

#ifndef QUOR_ENGINE_LOGIC_H_
#define QUOR_ENGINE_LOGIC_H_

#include <cstdint>

namespace quor {

// A selection or held list holds at most this many references.
inline constexpr int kMaxSelection = 2000;

// A list of references with its count (-1: no selection).
struct RefList {
  int32_t refs[kMaxSelection];
  int n = 0;
};

// Sorts a list ascending (`sortl`).
void sortl(int32_t* list, int n);

// The merges over two ascending lists with real counts; each writes into `out` (room for
// kMaxSelection) and returns the count.
// Intersection: equal elements give one and advance both lists.
int andref(const int32_t* l, int nl, const int32_t* r, int nr, int32_t* out);
// Union, cut to the kMaxSelection smallest; *cut tells whether anything was left out.
int orref(const int32_t* l, int nl, const int32_t* r, int nr, int32_t* out, bool* cut);
// Difference: the elements of l, each element of r cancelling one equal element.
int notref(const int32_t* l, int nl, const int32_t* r, int nr, int32_t* out);

// The operators of a query: combine the held left operand `l` with the selection `sel` (the
// right operand), leaving the result in `sel`. `scratch` is working room of the same size.
void andit1(const RefList& l, RefList& sel, RefList& scratch);
// Returns true when the union was cut to kMaxSelection.
bool orit(const RefList& l, RefList& sel, RefList& scratch);
void notit1(const RefList& l, RefList& sel, RefList& scratch);

}  // namespace quor

#endif  // QUOR_ENGINE_LOGIC_H_
