// quortool export --site: the exported pages as a small web site that opens in any browser.
// Each page is N.html with the notebook's page style, its "quor:" links pointing at the other
// files and Previous / Next links along its chain; index.html lists every page. All the
// documents are UTF-8.
#ifndef QUOR_TOOLS_SITE_EXPORT_H_
#define QUOR_TOOLS_SITE_EXPORT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

inline constexpr char kSiteIndexFile[] = "index.html";
inline constexpr char kSiteIndexTitle[] = "Index of pages";
inline constexpr char kSiteEncryptedEntry[] = "encrypted page, not exported";

// Whether page N has a file in the site.
using ExportedPage = std::function<bool(int32_t key)>;

// The site's address for a page's link, or the link itself when it is no notebook link:
// "quor:N" (any letter case, N its digits) becomes "N.html", an anchor kept ("quor:7#top"
// gives "7.html#top"); a notebook link to a page without a file (encrypted, deleted, never
// made) or that names no page becomes "index.html", so that no link of the site leads nowhere.
std::string SiteAddress(std::string_view link, const ExportedPage& exported);

// One page of the site. title and text are the stored (Windows-1252) forms; style_block is the
// window's page style (StyleBlock of the notebook's settings, Windows-1252); previous and next
// are the page's chain neighbours, 0 for none, linked only when they have a file.
struct SitePage {
  int32_t key = 0;
  std::string title;
  std::string text;
  int32_t previous = 0;
  int32_t next = 0;
};
std::string SitePageDocument(const SitePage& page, std::string_view style_block,
                             const ExportedPage& exported);

// One line of the index: a page with its file, or an encrypted page (listed by number only,
// title and text left out).
struct SiteIndexEntry {
  int32_t key = 0;
  std::string title;  // stored form; empty for an encrypted page
  bool encrypted = false;
};
std::string SiteIndexDocument(const std::vector<SiteIndexEntry>& entries,
                              std::string_view style_block);

}  // namespace quor

#endif  // QUOR_TOOLS_SITE_EXPORT_H_
