/*
 * Builds two texts for the end of an import. ImportedPageText makes a form-A list page with one
 * entry per imported page, each linking "quor:" plus the page number to the page's stored title,
 * or one line saying nothing was imported. ImportProblemsText makes the warning: a count line
 * followed by at most kMaxProblemLines "file: why" lines.
 */
#include "mainwindow/core/imported_list.h"

#include "mainwindow/core/list_pages.h"

namespace quor {

namespace {
// Enough lines to show what went wrong without a box taller than the screen.
constexpr size_t kMaxProblemLines = 20;
}  // namespace

std::string ImportedPageText(const std::vector<ImportedEntry>& pages,
                             std::string_view style_block) {
  ListPage list(kImportedPagesTitle, style_block);
  for (const ImportedEntry& e : pages) list.AddEntry("quor:" + std::to_string(e.page), e.title);
  // Added after the loop, so this line appears only in a page that has no entries.
  if (pages.empty()) list.AddLine(kNoPagesImported);
  return list.Finish(ListPageEnd::kFormA);
}

std::string ImportProblemsText(const std::vector<ImportProblem>& problems) {
  if (problems.empty()) return "";
  // One problem uses the singular header. The count covers every problem, including those not
  // listed.
  std::string text = problems.size() == 1 ? "1 file had a problem:"
                                          : std::to_string(problems.size()) +
                                                " files had a problem:";
  for (size_t k = 0; k < problems.size() && k < kMaxProblemLines; ++k) {
    text += "\r\n" + problems[k].file + ": " + problems[k].why;
  }
  // For example, 22 problems list 20 lines and end with "... and 2 more".
  if (problems.size() > kMaxProblemLines) {
    text += "\r\n... and " + std::to_string(problems.size() - kMaxProblemLines) + " more";
  }
  return text;
}

}  // namespace quor
