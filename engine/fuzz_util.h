// Shared by the engine's fuzz targets: a scratch folder for index files and one in-process run
// of command text on it.
#ifndef QUOR_ENGINE_FUZZ_UTIL_H_
#define QUOR_ENGINE_FUZZ_UTIL_H_

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "engine/index_format.h"
#include "engine/quorwd.h"

namespace quor::fuzzing {

class FuzzFolder {
 public:
  FuzzFolder() {
    std::filesystem::path root = std::filesystem::exists("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    dir_ = root / ("quorwd fuzz " + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    base_ = (dir_ / "quor").string();
  }
  ~FuzzFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& base() const { return base_; }

  void WriteIndex(std::string_view a, std::string_view b, std::string_view c) const {
    Write(kWordFileExtension, a);
    Write(kReferenceFileExtension, b);
    Write(kPrefixFileExtension, c);
  }
  // An empty index with a small hash table, so that chains grow long.
  void WriteEmptyIndex(int32_t n) const {
    auto u = static_cast<uint32_t>(n);
    std::string size = {static_cast<char>(u >> 24), static_cast<char>(u >> 16),
                        static_cast<char>(u >> 8), static_cast<char>(u)};
    WriteIndex(std::string(4 * static_cast<size_t>(n), '\0'), size,
               std::string(4 * kPrefixEntries, '\0'));
  }

  // One run of `commands` on the index; returns how it stopped (kFatal also for a failed open).
  Stop Run(std::string_view commands, std::string* answer) const {
    auto e = std::make_unique<Engine>();
    e->con.capture = true;
    e->dict.con = &e->con;
    std::string err;
    if (wopen(e->dict, base_, &err) != kOpened) {
      wclose(e->dict);
      return Stop::kFatal;
    }
    Stop stop = ProcessCommands(*e, commands, answer);
    if (stop != Stop::kQuit) wclose(e->dict);
    return stop;
  }

 private:
  void Write(const char* ext, std::string_view bytes) const {
    std::ofstream out(base_ + ext, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path dir_;
  std::string base_;
};

}  // namespace quor::fuzzing

#endif  // QUOR_ENGINE_FUZZ_UTIL_H_
