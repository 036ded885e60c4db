// A quick look at the word index files: whether they are there and their sizes fit together.

#ifndef QUOR_SEARCH_CORE_INDEX_STATE_H_
#define QUOR_SEARCH_CORE_INDEX_STATE_H_

#include <string>

namespace quor {

// Whether the three word index files base + ".ixA/.ixB/.ixC" exist and their sizes and the
// reference file's header fit together (hash table size N of at least 1, a word file of at
// least 4N bytes, a reference file of the header and whole blocks, a whole prefix table).
// Otherwise false with *why set. Reads only the sizes and the header.
bool WordIndexLooksWhole(const std::string& base, std::string* why);

}  // namespace quor

#endif  // QUOR_SEARCH_CORE_INDEX_STATE_H_
