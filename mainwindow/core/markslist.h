// MarksList: the user's marked pages, at most kMaxMarks of them, in the order they were
// marked. Each mark is a link ("quor:" and the page number for a notebook page, otherwise
// the document's address) with the title the page had when it was marked. No link occurs
// twice (exact comparison, letter case included).
#ifndef QUOR_MAINWINDOW_CORE_MARKSLIST_H_
#define QUOR_MAINWINDOW_CORE_MARKSLIST_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mainwindow/core/mrulist.h"  // ListError

namespace quor {

constexpr int16_t kMaxMarks = 20;
// Error number of every MarksList failure (hexadecimal 800407D0).
constexpr int32_t kMarksListErrorNumber = -2147219504;

class MarksList {
 public:
  // Removes every mark.
  void Clear();
  // Number of marks, 0 to kMaxMarks.
  int16_t Count() const { return static_cast<int16_t>(marks_.size()); }
  // Link of mark i; empty when i is outside 1 to Count().
  std::string item(int32_t i) const;
  // Stored title of mark i; empty when i is outside 1 to Count().
  std::string Title(int32_t i) const;

  // Adds link s with title t as the last mark. Throws ListError "Already marked." when s is
  // already marked, or "No room for additional marks." when there are kMaxMarks marks
  // (both with kMarksListErrorNumber); the list is then unchanged.
  void Add(std::string_view s, std::string_view t);
  // Removes the mark whose link equals s; throws ListError "Not marked." when there is none.
  void Delete(std::string_view s);
  // Removes mark number k; the later marks move up one place. Throws ListError
  // "Not a valid list item." when k is outside 1 to Count().
  void Kill(int32_t k);

 private:
  std::vector<std::pair<std::string, std::string>> marks_;  // (link, title), in mark order
};

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_MARKSLIST_H_
