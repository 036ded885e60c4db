// Helpers shared by the engine's tests: a temporary notebook folder (its path has a space), a
// fresh index in it, and one engine run in-process on a given command file.
#ifndef QUOR_ENGINE_ENGINE_TEST_UTIL_H_
#define QUOR_ENGINE_ENGINE_TEST_UTIL_H_

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/index_files.h"
#include "engine/quorwd.h"

namespace quor::testing {

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Lines written with "\n" as the engine's files hold them, with CR LF.
inline std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Big-endian bytes of a 32-bit value.
inline std::string Be4(int64_t value) {
  auto v = static_cast<uint32_t>(value);
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A fresh folder under the temporary directory, removed again at the end.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = (std::filesystem::temp_directory_path() /
             ("quorwd test " + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                .string() + "/";
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What one run left behind.
struct RunResult {
  int status = -1;
  std::string answer;  // the answer file's bytes
  std::string err;     // standard error
  std::string out;     // standard output (diagnostics)
  bool input_deleted = false;
};

// A notebook folder with an index; Run() carries out one command file on it.
class EngineFolder {
 public:
  explicit EngineFolder(int32_t hash_size = kDefaultHashSize, bool direct = false)
      : direct_(direct) {
    CreateEmptyIndex(Base(), hash_size);
  }
  std::string Base() const { return dir_.path() + "quor"; }
  std::string Dir() const { return dir_.path(); }
  std::string File(const char* ext) const { return ReadFileBytes(Base() + ext); }

  // `commands` uses "\n" line ends; they are written as CR LF.
  RunResult Run(const std::string& commands, bool crlf = true) {
    WriteFileBytes(dir_.path() + "in.txt", crlf ? Crlf(commands) : commands);
    RunResult r;
    Console con;
    con.capture = true;
    r.status = RunQuorwd(Base(), dir_.path() + "in", dir_.path() + "out", con, direct_);
    r.answer = ReadFileBytes(dir_.path() + "out.txt");
    r.err = con.err;
    r.out = con.out;
    r.input_deleted = !std::filesystem::exists(dir_.path() + "in.txt");
    return r;
  }

 private:
  TempDir dir_;
  bool direct_;
};

}  // namespace quor::testing

#endif  // QUOR_ENGINE_ENGINE_TEST_UTIL_H_
