/*
 * Turns notebook pages into the documents of a browsable site. SiteAddress maps a "quor:" link to
 * a file name of the site. SitePageDocument wraps a page's text between a shared head and two
 * navigation lines, and SiteIndexDocument builds the table of all pages. Every document converts
 * the stored Windows-1252 title, text and style to UTF-8. The ExportedPage callback is the only
 * source of which pages have files, so no link and no Previous or Next entry is made to a page it
 * rejects.
 */
#include "tools/site_export.h"

#include "pictures/core/page_links.h"
#include "store/cp1252.h"

namespace quor {
namespace {

constexpr char kNotebookScheme[] = "quor:";
// Highest page number a link may name; a larger number, or one with too many digits to parse,
// sends the link to the index.
constexpr int32_t kMaxPage = 999999;

// Lower-cases only the ASCII letters of s before comparing, so lower_prefix must already be lower
// case; a prefix longer than s never matches.
bool StartsWithNoCase(std::string_view s, std::string_view lower_prefix) {
  if (s.size() < lower_prefix.size()) return false;
  for (size_t i = 0; i < lower_prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_prefix[i]) return false;
  }
  return true;
}

std::string PageFile(int32_t key) { return std::to_string(key) + ".html"; }

// The title as HTML text in UTF-8.
std::string TitleHtml(std::string_view title) { return Cp1252ToUtf8(Cp1252TitleToHtml(title)); }

std::string Head(std::string_view title_html, std::string_view style_block) {
  std::string out = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>";
  out += title_html;
  out += "</title>\r\n";
  out += Cp1252ToUtf8(style_block);
  out += "\r\n</head>\r\n<body>\r\n";
  return out;
}

constexpr char kEnd[] = "</body>\r\n</html>\r\n";

// The line of links above and below a page.
std::string NavigationLine(const SitePage& page, const ExportedPage& exported) {
  std::string out = "<p class=\"site-nav\"><a href=\"";
  out += kSiteIndexFile;
  out += "\">Index</a>";
  // A neighbour of 0 means none, and a neighbour without a file is left out rather than linked.
  if (page.previous != 0 && exported(page.previous)) {
    out += " | <a href=\"" + PageFile(page.previous) + "\" rel=\"prev\">Previous</a>";
  }
  if (page.next != 0 && exported(page.next)) {
    out += " | <a href=\"" + PageFile(page.next) + "\" rel=\"next\">Next</a>";
  }
  return out + "</p>\r\n";
}

}  // namespace

std::string SiteAddress(std::string_view link, const ExportedPage& exported) {
  if (!StartsWithNoCase(link, kNotebookScheme)) return std::string(link);
  // sizeof counts the closing null, so subtracting one skips exactly the five characters of
  // "quor:".
  std::string_view rest = link.substr(sizeof kNotebookScheme - 1);
  const size_t hash = rest.find('#');
  // The anchor keeps its "#", so "quor:7#" gives "7.html#".
  const std::string_view anchor =
      hash == std::string_view::npos ? std::string_view() : rest.substr(hash);
  const std::string_view number = rest.substr(0, hash);
  int64_t key = 0;
  bool digits = !number.empty();
  for (char c : number) {
    // The check before each digit stops once the sum has passed kMaxPage. A run of twenty nines
    // therefore breaks out after seven digits instead of overflowing.
    if (c < '0' || c > '9' || key > kMaxPage) {
      digits = false;
      break;
    }
    key = key * 10 + (c - '0');
  }
  // An empty number, a non-digit, 0, a seven-digit number such as 1000000 that got through the
  // loop, or a page without a file all lead to the index.
  if (!digits || key < 1 || key > kMaxPage || !exported(static_cast<int32_t>(key))) {
    return kSiteIndexFile;
  }
  return PageFile(static_cast<int32_t>(key)) + std::string(anchor);
}

std::string SitePageDocument(const SitePage& page, std::string_view style_block,
                             const ExportedPage& exported) {
  const std::string text =
      RewriteAddresses(Cp1252ToUtf8(page.text), [&](const PageAddress& a) -> std::optional<std::string> {
        if (!StartsWithNoCase(a.value, kNotebookScheme)) return std::nullopt;
        return SiteAddress(a.value, exported);
      });
  // Built once, then placed both right after <body> and right before the closing tags.
  const std::string nav = NavigationLine(page, exported);
  std::string out = Head(TitleHtml(page.title), style_block);
  out += nav;
  out += text;
  out += "\r\n";
  out += nav;
  out += kEnd;
  return out;
}

std::string SiteIndexDocument(const std::vector<SiteIndexEntry>& entries,
                              std::string_view style_block) {
  // The index title constant goes in as it is, without the escaping and conversion that TitleHtml
  // applies to stored titles.
  std::string out = Head(kSiteIndexTitle, style_block);
  out += "<h1>";
  out += kSiteIndexTitle;
  out += "</h1>\r\n<table>\r\n";
  for (const SiteIndexEntry& e : entries) {
    out += "<tr><td>" + std::to_string(e.key) + "</td><td>";
    // An encrypted page gets a row with its number but no link and no title, since it has no file.
    if (e.encrypted) {
      out += kSiteEncryptedEntry;
    } else {
      out += "<a href=\"" + PageFile(e.key) + "\">";
      // An empty stored title gets a generated name, so the link text is never empty.
      out += e.title.empty() ? "Quorvane page " + std::to_string(e.key) : TitleHtml(e.title);
      out += "</a>";
    }
    out += "</td></tr>\r\n";
  }
  out += "</table>\r\n";
  out += kEnd;
  return out;
}

}  // namespace quor
