// Making a new, empty word index.

#ifndef QUOR_ENGINE_INDEX_FILES_H_
#define QUOR_ENGINE_INDEX_FILES_H_

#include <cstdint>
#include <string>

namespace quor {

// Writes the three empty word index files dict_base + ".ixA", ".ixB" and ".ixC" as quorwd
// expects them: a hash table of kDefaultHashSize zero entries, that size big-endian as the
// whole reference file, and a prefix table of kPrefixEntries zero entries. Existing files of
// those names are replaced; each file is written under a temporary name, flushed to disk and
// renamed into place, so each file is either whole or left as it was. Returns 0 on success,
// non-zero on failure.
int CreateEmptyIndex(const std::string& dict_base);

// The same with a chosen hash table size (1 or more); used by tests to get long chains.
int CreateEmptyIndex(const std::string& dict_base, int32_t hash_size);

}  // namespace quor

#endif  // QUOR_ENGINE_INDEX_FILES_H_
