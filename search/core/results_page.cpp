/*
 * Builds the word search results page in two variants over one template. ResultsPage lays out the
 * title, the optional report and the numbered links, capped at kMaxResults, and each variant
 * passes a lambda that reads one page and adds its entry. The plain variant looks up titles only;
 * the excerpt variant reads text for the first kMaxExcerpts pages and adds a marked excerpt below
 * each such link.
 */
#include "search/core/results_page.h"

#include <algorithm>

#include "search/core/run_engine.h"

namespace quor {

std::string SearchResultsTitle(std::string_view search_text) {
  return "Search Results: " + std::string(search_text);
}

namespace {

// The page with `add_entry(page, rn)` for each page listed.
template <typename AddEntry>
std::string ResultsPage(std::string_view title, std::string_view report,
                        const std::vector<int32_t>& results, std::string_view style_block,
                        AddEntry add_entry) {
  ListPage page(title, style_block);
  // The report is cleaned like a title, and "</P><P>" ends its paragraph before the list.
  if (!report.empty()) page.AddHtmlLine(CleanLine(report) + "</P><P>");
  if (results.empty()) page.AddLine("No pages were found");
  // Pages past kMaxResults are neither read nor listed.
  const size_t n = std::min(results.size(), static_cast<size_t>(kMaxResults));
  for (size_t i = 0; i < n; ++i) add_entry(page, results[i]);
  return page.Finish(ListPageEnd::kFormA);
}

std::string ResultLink(int32_t rn) { return "quor:" + std::to_string(rn); }

}  // namespace

std::string SearchPageText(std::string_view title, std::string_view report,
                           const std::vector<int32_t>& results, std::string_view style_block,
                           const TitleLookup& rdrec2) {
  return ResultsPage(title, report, results, style_block, [&](ListPage& page, int32_t rn) {
    const TitleRecord rec = rdrec2(rn);
    // An unreadable page passes an empty title, which the list shows with its number.
    page.AddEntry(ResultLink(rn), rec.ok ? rec.Title : std::string());
  });
}

std::string SearchPageText(std::string_view title, std::string_view report,
                           const std::vector<int32_t>& results, std::string_view style_block,
                           const ResultLookup& read, const std::vector<SearchTerm>& terms) {
  size_t listed = 0;
  return ResultsPage(title, report, results, style_block, [&](ListPage& page, int32_t rn) {
    // Every listed page counts toward kMaxExcerpts, whether or not it ends up with an excerpt.
    const bool with_text = listed++ < kMaxExcerpts;
    const ResultRecord rec = read(rn, with_text);
    page.AddEntry(ResultLink(rn), rec.ok ? rec.Title : std::string());
    if (!with_text || !rec.ok || !rec.has_text) return;
    const std::string excerpt = PageExcerpt(rec.Text, terms);
    // An excerpt that comes out empty adds no line.
    if (!excerpt.empty()) page.AddHtmlLine("<SMALL>" + excerpt + "</SMALL><BR>");
  });
}

}  // namespace quor
