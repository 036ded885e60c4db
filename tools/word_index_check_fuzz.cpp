// Random bytes as the three word index files, fed to the word index check.
// Input: two bytes giving the word file's length and two the reference file's (little-endian,
// cut to what is there), the word file, the reference file, then the prefix file.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/word_index_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 4) return 0;
  std::string_view input(reinterpret_cast<const char*>(bytes) + 4, size - 4);
  auto take = [&input](size_t n) {
    if (n > input.size()) n = input.size();
    std::string_view part = input.substr(0, n);
    input.remove_prefix(n);
    return part;
  };
  std::string_view words = take(static_cast<size_t>(bytes[0]) | static_cast<size_t>(bytes[1]) << 8);
  std::string_view refs = take(static_cast<size_t>(bytes[2]) | static_cast<size_t>(bytes[3]) << 8);
  static const std::map<int32_t, std::vector<std::string>> kPages = {
      {1, {"AB", "WORD"}}, {2, {"AB"}}, {7, {"ZZ"}}};
  quor::WordIndexReport report = quor::CheckWordIndexFiles(words, refs, input, kPages);
  if (report.faults.size() > 21) __builtin_trap();  // the list is cut, with one closing line
  return 0;
}
