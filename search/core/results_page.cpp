#include "search/core/results_page.h"

#include <algorithm>

#include "search/core/run_engine.h"

namespace quor {

std::string SearchResultsTitle(std::string_view search_text) {
  return "Search Results: " + std::string(search_text);
}

std::string SearchPageText(std::string_view title, std::string_view report,
                           const std::vector<int32_t>& results, std::string_view style_block,
                           const TitleLookup& rdrec2) {
  ListPage page(title, style_block);
  if (!report.empty()) page.AddHtmlLine(CleanLine(report) + "</P><P>");
  if (results.empty()) page.AddLine("No pages were found");
  const size_t n = std::min(results.size(), static_cast<size_t>(kMaxResults));
  for (size_t i = 0; i < n; ++i) {
    const TitleRecord rec = rdrec2(results[i]);
    page.AddEntry("quor:" + std::to_string(results[i]), rec.ok ? rec.Title : std::string());
  }
  return page.Finish(ListPageEnd::kFormA);
}

}  // namespace quor
