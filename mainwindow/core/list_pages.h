// The generated list pages the window writes into the data directory and lets the browser
// load: recently viewed pages "recent.htm", marked pages "marked.htm", attached pages
// "attached.htm", reminders "reminder.htm", word search results "list.htm" (its entries
// in search/core/results_page.h), and the print page "print.htm".
//
// A list page is one text, written whole and followed by CR LF:
//   "<HTML><HEAD><TITLE>" title "</TITLE>" StyleBlock() "</HEAD><BODY><P>" CR LF
//   per entry: n ". <A HREF=" '"' link '"' ">" visible text "</A><BR>" CR LF
//   or for an empty list: the empty-list text CR LF
//   end A: "</P></BODY></HTML>"                  (recent, attached, search results)
//   end B: "</P>" CR LF "</BODY>" CR LF "</HTML>"  (marked, reminders)
// The visible text is the entry's title as HTML (Cp1252TitleToHtml: escaped like CleanLine, its
// character references of characters Windows-1252 lacks kept as references, so that the browser
// shows them), or LinkCaption of the link when the title is empty. Outside text never changes the page's markup: a double quote in
// a link is written as "&quot;" so it cannot leave its HREF, "<" and ">" in a caption are
// written as "&lt;" and "&gt;" (its "&" stays as it is), and the search text and the search
// report are escaped like titles.
#ifndef QUOR_MAINWINDOW_CORE_LIST_PAGES_H_
#define QUOR_MAINWINDOW_CORE_LIST_PAGES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/core/markslist.h"
#include "mainwindow/core/mrulist.h"
#include "mainwindow/core/settings.h"

namespace quor {

constexpr char kPrintPageFile[] = "print.htm";
constexpr char kRecentPageFile[] = "recent.htm";
constexpr char kMarkedPageFile[] = "marked.htm";
constexpr char kAttachedPageFile[] = "attached.htm";
constexpr char kSearchPageFile[] = "list.htm";
constexpr char kReminderPageFile[] = "reminder.htm";

// "<STYLE type="text/css"> BODY {font-family:F; font-size:Spx; background-color:C}</STYLE>"
// with the page style settings, used as typed.
std::string StyleBlock(std::string_view PageFace, std::string_view PageFontSize,
                       std::string_view PageColor);
std::string StyleBlock(const Settings& s);

// Ln with "&", "<", ">" written as "&amp;", "&lt;", "&gt;".
std::string CleanLine(std::string_view Ln);

// The visible text of a link without title: "file:///" links give the file's path (from the
// third "/" on) with every "%20" shown as a blank; "quor:" links (exactly these lower-case letters)
// give "Quorvane page " and the rest; any other link is its own caption. Not escaped: callers
// writing HTML escape it.
std::string LinkCaption(std::string_view TheLink);

// What the window's rdrec2 found for page rn: it makes rn the notebook's current record by
// reading its header and title. ok is false when the page could not be read (rdrec2 has
// already shown the store's message); Title and NextRecord are then not used.
struct TitleRecord {
  bool ok = false;
  std::string Title;
  int32_t NextRecord = 0;
};
using TitleLookup = std::function<TitleRecord(int32_t rn)>;

enum class ListPageEnd { kFormA, kFormB };

// Builds one list page in the shape above.
class ListPage {
 public:
  // Starts the page: head with the title (escaped), style block, body start.
  ListPage(std::string_view title, std::string_view style_block);
  // Adds the next numbered entry.
  void AddEntry(std::string_view link, std::string_view title);
  // Adds a line of text, escaped, followed by CR LF (the empty-list texts).
  void AddLine(std::string_view text);
  // Adds a line of ready HTML as it stands, followed by CR LF.
  void AddHtmlLine(std::string_view html);
  // The whole page with its end and the final CR LF.
  std::string Finish(ListPageEnd end) const;

 private:
  std::string text_;
  int32_t count_ = 0;
};

// The page texts. Each returns the complete file contents.
//
// Recently viewed pages, newest first. Precondition (checked by the window, which warns
// "No recently-viewed pages."): the list is not empty; an empty list gives a page without
// entries.
std::string RecentPageText(const MRUlist& RecentList, std::string_view style_block);
// Marked pages in mark order; "No marked pages" when there are none. A "quor:" mark shows the
// page's present title, looked up with rdrec2; when the lookup fails it shows the stored title.
std::string MarkedPageText(const MarksList& Marks, std::string_view style_block,
                           const TitleLookup& rdrec2);
// The chain of attached pages from page first_key on, following NextRecord until 0 or a page
// already listed. A page that cannot be read ends the list.
std::string AttachedPageText(int32_t first_key, std::string_view style_block,
                             const TitleLookup& rdrec2);
// The due reminders, oldest entry first; "No reminders" when the list is empty.
std::string ReminderPageText(const MRUlist& ReminderList, std::string_view style_block,
                             const TitleLookup& rdrec2);
// The print page "print.htm" of notebook page Key: title line (as in the lists) when Title is
// not empty, then the stored Text unchanged, lines ended by CR LF.
std::string PrintPageText(int32_t Key, std::string_view Title, std::string_view Text,
                          std::string_view style_block);

// Writes text to path whole, through a temporary file in the same directory that replaces
// path only when complete, without waiting for the disk (the page is made again when next shown).
// Throws std::runtime_error with a message naming path on failure.
void WritePageFile(const std::string& path, std::string_view text);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_LIST_PAGES_H_
