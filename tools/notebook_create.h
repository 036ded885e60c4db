// Making a new, empty notebook in a directory.
#pragma once

#include <string>

namespace quor {

// Creates a notebook in `dir` (created when missing): the data file quor.qdb with a file header
// whose Last is 0, an empty record index quor.ix0, the empty word index files quor.ixA, .ixB and
// .ixC, and one welcome page, record 1, made the home page. The word index is left empty; the
// welcome page's words get into it with the next rebuild of the word index.
// Throws std::runtime_error with a clear message when `dir` already holds any of these files
// (nothing is overwritten) or when a step fails; the files made before the failure are removed.
void CreateNotebook(const std::string& dir);

}  // namespace quor
