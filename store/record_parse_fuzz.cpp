// Fuzzes the readers of the data file: the file header and record header parsers, the record
// copy reader over a whole buffer, the date parser, and QuorDB reading a data file and index
// made from the input. Any input must give an error or a value, never a crash or a hang.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "store/page_cipher.h"
#include "store/quordb.h"
#include "store/record_format.h"

namespace {

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const std::string& FuzzDir() {
  static const std::string dir = [] {
    // Memory-backed when the system has it: the notebook files are rewritten for every input.
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string tmpl = (root / "quorfuzzXXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    return tmpl;
  }();
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(FuzzDir(), ec);
    });
    return true;
  }();
  (void)cleanup;
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string err;

  quor::FileHeader fh;
  if (quor::ParseFileHeader(input.substr(0, input.find('\r')), &fh, &err)) {
    quor::FileHeader again;
    if (!quor::ParseFileHeader(quor::FormatFileHeader(fh), &again, &err)) std::abort();
  }
  quor::RecordHeader rh;
  if (quor::ParseHeader(input.substr(0, input.find('\r')), &rh, &err)) {
    if (quor::FormatHeader(rh).size() != quor::kRecordHeaderLength) std::abort();
  }
  double date;
  quor::ParseStamp(input.substr(0, 14), &date);
  std::string text;
  quor::FromHex(input, &text);
  quor::TextFitsBody(input, &err);

  // Every record copy reachable by walking the buffer from each line start.
  size_t pos = 0;
  std::string_view line;
  while (quor::NextLine(input, &pos, &line)) {
    quor::RecordCopy copy;
    size_t end = 0;
    if (quor::ParseRecordCopy(input, pos, &copy, &end, &err) && end <= pos) std::abort();
  }

  // The input as a notebook: the first byte picks how much of it is the index file.
  if (size < 2) return 0;
  const size_t index_size = std::min<size_t>(data[0], size - 1);
  const std::string base = FuzzDir() + "/quor";
  WriteFile(base + ".ix0", input.substr(1, index_size));
  WriteFile(base + ".qdb", input.substr(1 + index_size));
  quor::QuorDB db;
  try {
    db.OpenQuor(base, false);
  } catch (const quor::QuorError&) {
    return 0;
  }
  for (int32_t k = 0; k <= static_cast<int32_t>(index_size / 3) + 1; ++k) {
    try {
      db.SeekQuor(k);
    } catch (const quor::QuorError&) {
    }
    try {
      db.SeekTitle(k);
    } catch (const quor::QuorError&) {
    }
  }
  db.CloseQuor();
  return 0;
}
