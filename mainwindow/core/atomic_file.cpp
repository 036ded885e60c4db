/*
 * Replaces a file by writing a temporary file beside it and renaming that over the target, so a
 * reader sees either the old contents or the new ones. WriteFileAtomic runs the steps in order:
 * fill the temporary file, optionally fsync it, close it, rename it, then optionally fsync the
 * directory. Any failing step removes the temporary file and throws through Fail, using the errno
 * saved before the cleanup calls could change it.
 */
#include "mainwindow/core/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quor {
namespace {

[[noreturn]] void Fail(const std::string& path, int err) {
  throw AtomicFileError("Could not write " + path + ": " + std::strerror(err));
}

// DirectoryOf("quor.ini") gives "." and DirectoryOf("/quor.ini") gives "/", so the directory open
// below always gets a usable name.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// write may take fewer bytes than asked; the loop moves past what was written and retries after
// EINTR.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string TemporaryNameFor(const std::string& path) {
  return path + ".tmp" + std::to_string(::getpid());
}

void WriteFileAtomic(const std::string& path, std::string_view contents, FileSync sync) {
  const std::string temp = TemporaryNameFor(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail(path, errno);
  if (!WriteAll(fd, contents) || (sync == FileSync::kToDisk && ::fsync(fd) != 0)) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    Fail(path, err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    Fail(path, err);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    Fail(path, err);
  }
  if (sync == FileSync::kNone) return;
  // The rename itself reaches the disk only with its directory; failing to sync that is not
  // worth reporting once the new file is in place.
  const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace quor
