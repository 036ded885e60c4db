// The word search results page "list.htm", shown as "##SEARCH": a list page (the template of
// mainwindow/core/list_pages.h, end form A) titled "Search Results: " and the search text,
// with the per-word report as its first paragraph when there is one, then one numbered link
// per page found, or "No pages were found". With the words the search looked for, each link
// has the page's excerpt (search/core/excerpt.h) on a line of its own below it.
//
// The search text and the report are typed by the user or echo what the user typed, so both
// are escaped like titles ("<b" stays text and cannot break the page).
#ifndef QUOR_SEARCH_CORE_RESULTS_PAGE_H_
#define QUOR_SEARCH_CORE_RESULTS_PAGE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/core/list_pages.h"
#include "search/core/excerpt.h"

namespace quor {

// The page's title for a search text (already upper case).
std::string SearchResultsTitle(std::string_view search_text);

// The whole file. title is the page title (SearchResultsTitle); report is the per-word report
// or empty; results are the page numbers found, of which at most kMaxResults (1000) are
// listed. Each page's title is looked up with rdrec2; a page without title, or one that
// cannot be read, is listed as "Quorvane page " and its number.
std::string SearchPageText(std::string_view title, std::string_view report,
                           const std::vector<int32_t>& results, std::string_view style_block,
                           const TitleLookup& rdrec2);

// A page found, as the results page with excerpts reads it: the title (ok false when the page
// cannot be read) and, unless the page is encrypted (an excerpt never decrypts), its stored text.
struct ResultRecord {
  bool ok = false;
  std::string Title;
  bool has_text = false;
  std::string Text;
};
// with_text false: only the title is needed.
using ResultLookup = std::function<ResultRecord(int32_t rn, bool with_text)>;

// Only the first this many pages listed get an excerpt (several screens of the list): the
// browser takes about three times as long to lay out a line of excerpt as a line of the list.
// On 10,000 pages 200 excerpts made the results page about 17 ms slower to show, 100 about 8 ms.
inline constexpr size_t kMaxExcerpts = 100;

// The same page with an excerpt under each of the first kMaxExcerpts links whose page has text:
// the links, their numbers and titles as above, then "<SMALL>", the excerpt, "</SMALL><BR>" and
// CR LF. terms are the words to mark (MarkedSearchTerms of the search text). The pages past
// kMaxExcerpts are read for their titles alone.
std::string SearchPageText(std::string_view title, std::string_view report,
                           const std::vector<int32_t>& results, std::string_view style_block,
                           const ResultLookup& read, const std::vector<SearchTerm>& terms);

}  // namespace quor

#endif  // QUOR_SEARCH_CORE_RESULTS_PAGE_H_
