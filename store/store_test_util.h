// Helpers for the store's tests: a fresh notebook in its own temporary directory, and raw access
// to its files for checks and deliberate damage.
#ifndef QUOR_STORE_STORE_TEST_UTIL_H_
#define QUOR_STORE_STORE_TEST_UTIL_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "store/record_format.h"

namespace quor::testing {

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A temporary data directory with an empty notebook: file header with Last 0, empty index.
class NotebookDir {
 public:
  NotebookDir() {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "quorstore XXXXXX").string();  // with a space
    char* made = ::mkdtemp(tmpl.data());
    if (made == nullptr) ADD_FAILURE() << "mkdtemp failed";
    dir_ = tmpl;
    WriteFileBytes(data_path(), FormatFileHeader(FileHeader{}) + "\r\n");
    WriteFileBytes(index_path(), "");
  }
  ~NotebookDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  NotebookDir(const NotebookDir&) = delete;
  NotebookDir& operator=(const NotebookDir&) = delete;

  const std::string& dir() const { return dir_; }
  std::string base() const { return dir_ + "/quor"; }
  std::string data_path() const { return base() + ".qdb"; }
  std::string index_path() const { return base() + ".ix0"; }
  std::string lock_path() const { return base() + ".lck"; }
  std::string data() const { return ReadFileBytes(data_path()); }
  std::string index() const { return ReadFileBytes(index_path()); }

  // The position the index names for record n, 0 for none.
  int64_t IndexEntry(int32_t n) const {
    std::string ix = index();
    size_t at = static_cast<size_t>(n) * kIndexEntrySize;
    if (at + kIndexEntrySize > ix.size()) return 0;
    return DecodeIndexEntry(reinterpret_cast<const unsigned char*>(ix.data() + at));
  }
  // The header line of record n's current copy.
  std::string HeaderLine(int32_t n) const {
    int64_t pos = IndexEntry(n);
    if (pos == 0) return "";
    return data().substr(static_cast<size_t>(pos - 1), kRecordHeaderLength);
  }

 private:
  std::string dir_;
};

}  // namespace quor::testing

#endif  // QUOR_STORE_STORE_TEST_UTIL_H_
