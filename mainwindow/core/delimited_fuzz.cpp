// The delimited-item reader over arbitrary bytes: every read either gives an item or throws
// DelimitedError (callers stop at the first error), and each item read moves the reader on, so
// a file never yields more items than it has bytes, plus one. The first byte chooses the kinds
// of item asked for, so every reading function meets every kind of damage.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mainwindow/core/delimited.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned pattern = data[0];
  quor::DelimitedReader reader(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  for (unsigned i = 0; i < size + 1 && !reader.AtEnd(); ++i) {
    try {
      switch ((pattern >> (2 * (i % 4))) & 3) {
        case 0:
          reader.ReadText();
          break;
        case 1:
          reader.ReadNumber();
          break;
        case 2:
          reader.ReadTruth();
          break;
        default:
          reader.ReadDate();
          break;
      }
    } catch (const quor::DelimitedError&) {
      return 0;
    }
  }
  // More items than bytes cannot exist: the reader must be at its end by now.
  if (!reader.AtEnd()) __builtin_trap();
  return 0;
}
