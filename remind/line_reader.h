// Reads the data file line by line, front to back, without holding all of it in memory.
//
// A line ends at a CR; an LF right after that CR belongs to the line end, and an LF alone is an
// ordinary character of the line (the notebook's own reader takes lines the same way). A last
// line without a CR is still a line; the reader says that it had no line end, which is how a data
// file cut short by a crash shows itself.
#ifndef QUOR_REMIND_LINE_READER_H_
#define QUOR_REMIND_LINE_READER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quor::remind {

class LineReader {
 public:
  // Lines of an open file descriptor (not closed here).
  explicit LineReader(int fd);
  // Lines of bytes in memory (they must outlive the reader).
  explicit LineReader(std::string_view data);

  // The next line without its line end, valid until the next call; *ended tells whether a CR
  // ended it. False at the end of the data, or after a read error (see Error()).
  bool Next(std::string_view* line, bool* ended);

  // errno of a failed read, 0 when none failed.
  int Error() const { return error_; }

 private:
  // Reads more of the file behind what is held; false when nothing more comes.
  bool Fill();

  int fd_ = -1;
  std::vector<char> buffer_;
  const char* data_ = nullptr;  // the bytes held: data_[begin_, end_)
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool skip_lf_ = false;
  int error_ = 0;
};

}  // namespace quor::remind

#endif  // QUOR_REMIND_LINE_READER_H_
