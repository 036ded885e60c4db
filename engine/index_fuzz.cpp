// The index reader over any bytes: the input is split into the three index files, then a fixed
// command file searches, adds and removes. The run must end (answer or fatal error), never crash
// or hang.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quor::fuzzing::FuzzFolder folder;
  if (size < 4 || size > 60000) return 0;
  // Two bytes each give the lengths of the word file and of the reference file.
  std::string_view in(reinterpret_cast<const char*>(data) + 4, size - 4);
  size_t a = (size_t{data[0]} << 8 | data[1]) % (in.size() + 1);
  size_t b = (size_t{data[2]} << 8 | data[3]) % (in.size() - a + 1);
  folder.WriteIndex(in.substr(0, a), in.substr(a, b), in.substr(a + b));
  std::string answer;
  folder.Run(
      "$X\nWORD OR GR? NOT (AB AND ZZ)\n$W\nAB\n$?\nA\n$A7\nWORD\nAB\nNEW\n$S7\nWORD\nAB\n"
      "$-\nAB\nOLD\n$+\nWORD\nNEW\n$U9\n$I\nZZ\n$X\nWORD NEW\n$L\n",
      &answer);
  return 0;
}
