// The store's few file operations, in one place so that tests can make a write fail at a chosen
// step (as a crash or a full disk would) and check what the files hold afterwards.
#ifndef QUOR_STORE_FILE_IO_H_
#define QUOR_STORE_FILE_IO_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quor {

// Writes all of `bytes` at the 0-based `offset`. Returns 0 or an errno value.
int WriteAllAt(int fd, int64_t offset, std::string_view bytes);
// Flushes the file's data to the disk (fdatasync). Returns 0 or an errno value.
int SyncData(int fd);
// Reads up to `size` bytes at `offset` into *out (shorter at the end of the file). Returns 0 or an
// errno value.
int ReadAt(int fd, int64_t offset, size_t size, std::string* out);
// The system's text for an errno value.
std::string ErrorText(int err);

// Test seam. After FailWritesAfter(n), the first n writes and syncs succeed; the one after fails
// with EIO, and so does everything after it, until FailWritesAfter(-1). A failing write first puts
// half of its bytes on disk, as a torn write would.
void FailWritesAfter(int n);

}  // namespace quor

#endif  // QUOR_STORE_FILE_IO_H_
