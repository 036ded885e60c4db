/*
 * Checks that the three word index files exist and that their sizes agree with each other and with
 * the reference file's header. It reads each file's size and the first four bytes of the reference
 * file, and writes the first disagreement found into *why.
 */
#include "search/core/index_state.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/index_format.h"

namespace quor {

bool WordIndexLooksWhole(const std::string& base, std::string* why) {
  // Sets *why with the system's message when a size cannot be read, so the caller learns which
  // file is missing.
  auto size_of = [&](const char* ext, int64_t* size) {
    std::error_code ec;
    auto n = std::filesystem::file_size(base + ext, ec);
    if (ec) {
      *why = base + ext + " cannot be read (" + ec.message() + ").";
      return false;
    }
    *size = static_cast<int64_t>(n);
    return true;
  };
  int64_t a = 0, b = 0, c = 0;
  if (!size_of(kWordFileExtension, &a) || !size_of(kReferenceFileExtension, &b) ||
      !size_of(kPrefixFileExtension, &c)) {
    return false;
  }
  // After the header, the reference file must hold only whole blocks; a cut-off tail fails here.
  if (b < kReferenceFileHeader || (b - kReferenceFileHeader) % kBlockSize != 0) {
    *why = base + kReferenceFileExtension + " is " + std::to_string(b) +
           " bytes long, not a header and whole reference blocks.";
    return false;
  }
  unsigned char head[4] = {};
  {
    std::ifstream in(base + kReferenceFileExtension, std::ios::binary);
    in.read(reinterpret_cast<char*>(head), 4);
    if (!in) {
      *why = base + kReferenceFileExtension + " cannot be read.";
      return false;
    }
  }
  // The header is a big-endian 32-bit count read as signed. For example, bytes 00 00 01 00 give
  // 256, and a first byte of 0x80 or more gives a negative count that the next check refuses.
  const int64_t n = static_cast<int32_t>((uint32_t{head[0]} << 24) | (uint32_t{head[1]} << 16) |
                                         (uint32_t{head[2]} << 8) | uint32_t{head[3]});
  // The word file needs at least 4 bytes for each of the N hash slots.
  if (n < 1 || 4 * n > a) {
    *why = "the hash table size " + std::to_string(n) + " in " + base + kReferenceFileExtension +
           " does not fit " + base + kWordFileExtension + " (" + std::to_string(a) + " bytes).";
    return false;
  }
  if (c < 4 * int64_t{kMinPrefixEntries} || c % 4 != 0) {
    *why = base + kPrefixFileExtension + " is " + std::to_string(c) +
           " bytes long, not a whole prefix table.";
    return false;
  }
  return true;
}

}  // namespace quor
