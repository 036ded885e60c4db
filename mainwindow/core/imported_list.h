// The list page of the pages that File > Import Files... made, "imported.htm": a list page of
// the usual shape (mainwindow/core/list_pages.h), form A, one entry per page in import order.
#ifndef QUOR_MAINWINDOW_CORE_IMPORTED_LIST_H_
#define QUOR_MAINWINDOW_CORE_IMPORTED_LIST_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

constexpr char kImportedPageFile[] = "imported.htm";
inline constexpr char kImportedPagesTitle[] = "Imported pages";
inline constexpr char kNoPagesImported[] = "No pages were imported";

struct ImportedEntry {
  int32_t page = 0;
  std::string title;  // stored form
};

std::string ImportedPageText(const std::vector<ImportedEntry>& pages, std::string_view style_block);

// The warning after an import for the files that were not imported (or whose links were not
// rewritten): one line per file, "<file>: <why>", under a first line; "" when there are none.
struct ImportProblem {
  std::string file;  // UTF-8
  std::string why;
};
std::string ImportProblemsText(const std::vector<ImportProblem>& problems);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_IMPORTED_LIST_H_
