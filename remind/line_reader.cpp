/*
 * Splits bytes into lines that end at a CR, either from a file descriptor read in chunks of at
 * least 1 MiB or from a fixed block in memory. Next hands out views into the held bytes while Fill
 * compacts and refills the buffer under them, so each view is dead after the next call.
 */
#include "remind/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quor::remind {
namespace {

constexpr std::size_t kChunk = 1 << 20;

}  // namespace

LineReader::LineReader(int fd) : fd_(fd), buffer_(kChunk) { data_ = buffer_.data(); }

LineReader::LineReader(std::string_view data) : data_(data.data()), end_(data.size()), eof_(true) {}

bool LineReader::Fill() {
  if (eof_) return false;
  // Keep the unread part at the front, and grow the buffer only for a line longer than it.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // A full buffer after compaction means one unfinished line fills all of it, so doubling is the
  // only way to read on.
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  data_ = buffer_.data();
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    eof_ = true;
    return false;
  }
}

bool LineReader::Next(std::string_view* line, bool* ended) {
  if (skip_lf_) {
    // The CR that ended the previous line may have been the last byte held, which leaves its LF in
    // the next chunk.
    if (begin_ == end_) Fill();
    if (begin_ < end_ && data_[begin_] == '\n') ++begin_;
    skip_lf_ = false;
  }
  std::size_t searched = begin_;
  for (;;) {
    const void* cr = std::memchr(data_ + searched, '\r', end_ - searched);
    if (cr != nullptr) {
      const std::size_t at = static_cast<const char*>(cr) - data_;
      *line = std::string_view(data_ + begin_, at - begin_);
      *ended = true;
      begin_ = at + 1;
      skip_lf_ = true;
      return true;
    }
    // Fill moves the unread bytes to the front, so the search resumes just past the part already
    // scanned, not at its old offset.
    const std::size_t held = end_ - begin_;
    if (!Fill()) break;
    searched = begin_ + held;
  }
  if (begin_ == end_) return false;
  *line = std::string_view(data_ + begin_, end_ - begin_);
  *ended = false;
  begin_ = end_;
  return true;
}

}  // namespace quor::remind
