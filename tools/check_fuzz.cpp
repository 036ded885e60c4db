// Random bytes as a data file and its index, fed to the checker and to the builders of compaction
// and repair.
// Input: two bytes giving the index length (little-endian, cut to what is there), the index,
// then the data file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/notebook_check.h"
#include "tools/notebook_compact.h"
#include "tools/notebook_repair.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 2) return 0;
  std::string_view input(reinterpret_cast<const char*>(bytes) + 2, size - 2);
  size_t index_size = static_cast<size_t>(bytes[0]) | static_cast<size_t>(bytes[1]) << 8;
  if (index_size > input.size()) index_size = input.size();
  std::string_view index = input.substr(0, index_size);
  std::string_view data = input.substr(index_size);
  quor::CheckReport report = quor::CheckNotebookFiles(data, index);
  if (report.OnlyStaleCopies()) {
    // What compaction would write must itself check sound.
    std::string new_data, new_index, err;
    int32_t pages = 0;
    if (quor::BuildCompacted(data, index, &new_data, &new_index, &pages, &err)) {
      quor::CheckReport after = quor::CheckNotebookFiles(new_data, new_index);
      if (!after.sound() || after.pages != report.pages) __builtin_trap();
    }
  }
  quor::CheckNotebookFiles(data, std::nullopt);
  // What repair writes checks sound, with or without the index.
  for (bool with_index : {true, false}) {
    std::string new_data, new_index, err;
    quor::RepairReport repaired;
    if (quor::BuildRepaired(data, with_index ? std::optional<std::string_view>(index) : std::nullopt,
                            &new_data, &new_index, &repaired, &err) &&
        !quor::CheckNotebookFiles(new_data, new_index).sound()) {
      __builtin_trap();
    }
  }
  return 0;
}
