// Making a new, empty notebook in a directory.
#pragma once

#include <string>

namespace quor {

// Creates a notebook in `dir` (created when missing): the data file quor.qdb with a file header
// whose Last is 0, an empty record index quor.ix0, the empty word index files quor.ixA, .ixB and
// .ixC, and one welcome page, record 1, made the home page. The word index is left empty (see
// CreateIndexedNotebook).
// Throws std::runtime_error with a clear message when `dir` already holds any of these files
// (nothing is overwritten) or when a step fails; the files made before the failure are removed.
void CreateNotebook(const std::string& dir);

// CreateNotebook, then the welcome page's words put into the word index by a rebuild with the
// engine quorwd in `program_dir` (ends with "/"). Returns "" when done, or the reason the words
// could not be indexed: the notebook is made and usable all the same, and the next rebuild of the
// word index takes them in. Throws as CreateNotebook does.
std::string CreateIndexedNotebook(const std::string& dir, const std::string& program_dir);

}  // namespace quor
