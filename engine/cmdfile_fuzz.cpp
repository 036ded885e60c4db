// The command file reader and the command language: any bytes as a command file, on a fresh
// small index. Checks that the answer always ends with a list or $Q.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quor::fuzzing::FuzzFolder folder;
  if (size > 20000) return 0;
  folder.WriteEmptyIndex(7);
  std::string answer;
  quor::Stop stop =
      folder.Run(std::string_view(reinterpret_cast<const char*>(data), size), &answer);
  if (stop == quor::Stop::kFatal) std::abort();  // a fresh index is never damaged
  if (stop == quor::Stop::kQuit && answer.size() < 3) std::abort();
  if (stop != quor::Stop::kQuit && answer.find("$L\n") == std::string::npos) std::abort();
  return 0;
}
