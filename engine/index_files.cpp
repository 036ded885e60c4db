/*
 * Creates the three empty index files for a base name. ReplaceFile writes each one to a ".tmp"
 * name, syncs it to disk, closes it and renames it into place, so a failure leaves that file as it
 * was. CreateEmptyIndex returns a different code for each step that failed.
 */
#include "engine/index_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/index_format.h"

namespace quor {
namespace {

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // A write interrupted before any byte is retried; a short write goes on from where it
      // stopped; any other error gives false.
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes `bytes` to `path` through a temporary file, fsync and rename.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  const std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(tmp.c_str(), path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

}  // namespace

int CreateEmptyIndex(const std::string& dict_base) {
  return CreateEmptyIndex(dict_base, kDefaultHashSize);
}

int CreateEmptyIndex(const std::string& dict_base, int32_t hash_size) {
  // Codes: 1 for bad arguments, 2, 3 or 4 for the word, reference or prefix file. Files replaced
  // before a failing step stay replaced. Example: hash_size 7 gives an .ixA of 28 zero bytes and
  // an .ixB of 00 00 00 07.
  if (hash_size < 1 || dict_base.empty()) return 1;
  const auto n = static_cast<uint32_t>(hash_size);
  std::string size_bytes = {static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                            static_cast<char>(n >> 8), static_cast<char>(n)};
  if (!ReplaceFile(dict_base + kWordFileExtension, std::string(4 * size_t{n}, '\0'))) return 2;
  if (!ReplaceFile(dict_base + kReferenceFileExtension, size_bytes)) return 3;
  if (!ReplaceFile(dict_base + kPrefixFileExtension, std::string(4 * kPrefixEntries, '\0'))) {
    return 4;
  }
  return 0;
}

}  // namespace quor
