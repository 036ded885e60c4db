// Layout of the three word index files, shared by the engine that reads and writes them and by
// CreateEmptyIndex that makes them.
//
// Every integer is 32 bits, big-endian, signed; offset 0 means "none" (each file starts with
// its table, so nothing else can sit at 0). Records and blocks are only appended, never moved.
//
//   base.ixA  word file       N hash entries (4N bytes), then word records:
//               +0  status      1 byte, 'A' in use, 'I' ignored
//               +1  hashnext    next record of the same hash chain
//               +5  prefnext    next record of the same prefix chain
//               +9  firstblock  first reference block in base.ixB
//               +13 firstref    first reference slot, 0 = empty
//               +17 word        1..25 bytes and a NUL
//   base.ixB  reference file  N (4 bytes), then blocks of 32 bytes:
//               +0  next        next block of the same word
//               +4  refs[7]     reference slots, 0 = empty
//   base.ixC  prefix file     prefix table, entry k at 4k

#ifndef QUOR_ENGINE_INDEX_FORMAT_H_
#define QUOR_ENGINE_INDEX_FORMAT_H_

#include <cstdint>

namespace quor {

inline constexpr const char* kWordFileExtension = ".ixA";
inline constexpr const char* kReferenceFileExtension = ".ixB";
inline constexpr const char* kPrefixFileExtension = ".ixC";

// Words are cut to this many bytes before they are hashed, compared or stored.
inline constexpr int kMaxWordLength = 25;

// Word record fields.
inline constexpr int kStatusOffset = 0;
inline constexpr int kHashNextOffset = 1;
inline constexpr int kPrefNextOffset = 5;
inline constexpr int kFirstBlockOffset = 9;
inline constexpr int kFirstRefOffset = 13;
inline constexpr int kWordOffset = 17;
// A record with a word of n bytes takes kWordOffset + n + 1 bytes.
inline constexpr int kMinWordRecordSize = kWordOffset + 1;
inline constexpr char kStatusInUse = 'A';
inline constexpr char kStatusIgnored = 'I';

// Reference blocks.
inline constexpr int kBlockSlots = 7;
inline constexpr int kBlockSize = 4 + 4 * kBlockSlots;
// The reference file starts with the hash table size.
inline constexpr int kReferenceFileHeader = 4;

// Prefix chains: 37 * letsub(first) + letsub(second); letsub gives at most 58 (lowercase z),
// so 2205 entries hold every chain; words of uppercase letters and digits need only 1369.
inline constexpr int kPrefixLetters = 37;
inline constexpr int kPrefixEntries = kPrefixLetters * 58 + 58 + 1;
inline constexpr int kMinPrefixEntries = 1369;

// Hash table size of a new index: a prime near 16,000.
inline constexpr int32_t kDefaultHashSize = 16001;

}  // namespace quor

#endif  // QUOR_ENGINE_INDEX_FORMAT_H_
