/*
 * Wraps pwrite, fdatasync and pread so each retries on EINTR and returns 0 or an errno value, and
 * lets a test force failures at a chosen step. WriteAllAt and SyncData share one step counter, so
 * a test counts writes and syncs together.
 */
#include "store/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quor {
namespace {

// -1 means no step fails; FailWritesAfter resets steps to 0.
int fail_after = -1;
int steps = 0;

// True when this step must fail (test seam).
bool StepFails() {
  ++steps;
  // After FailWritesAfter(2), steps 1 and 2 pass, and step 3 and every later one fail.
  return fail_after >= 0 && steps > fail_after;
}

int PWriteAll(int fd, int64_t offset, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, offset);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += w;
    n -= static_cast<size_t>(w);
    offset += w;
  }
  return 0;
}

}  // namespace

int WriteAllAt(int fd, int64_t offset, std::string_view bytes) {
  if (StepFails()) {
    // Writes half the bytes, ignoring that write's own result, and then reports EIO.
    PWriteAll(fd, offset, bytes.data(), bytes.size() / 2);
    return EIO;
  }
  return PWriteAll(fd, offset, bytes.data(), bytes.size());
}

int SyncData(int fd) {
  if (StepFails()) return EIO;
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int ReadAt(int fd, int64_t offset, size_t size, std::string* out) {
  out->resize(size);
  size_t got = 0;
  while (got < size) {
    ssize_t r = ::pread(fd, out->data() + got, size - got, offset + static_cast<int64_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      out->resize(got);
      return errno;
    }
    // A zero read is the end of the file, so the result is cut to the bytes actually read.
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  out->resize(got);
  return 0;
}

std::string ErrorText(int err) { return std::strerror(err); }

void FailWritesAfter(int n) {
  fail_after = n;
  steps = 0;
}

}  // namespace quor
