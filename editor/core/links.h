// Link targets, links and pictures: the messages, the dialogs' filters, and how a typed web
// location, a chosen file or a picture becomes the address a page keeps.
//
// Texts are UTF-8 here; the window converts them from and to its own strings.
#ifndef QUOR_EDITOR_CORE_LINKS_H_
#define QUOR_EDITOR_CORE_LINKS_H_

#include <string>
#include <string_view>

namespace quor {

// The status bar's first panel while the page shown is the link target.
inline constexpr char kTargetPageStatus[] = "Target page";
// Before the target's address in the message that confirms a new target.
inline constexpr char kTargetSetHeading[] = "Target page:\r\n";
inline constexpr char kNoTarget[] = "No current target.";
inline constexpr char kNoWebLocation[] = "No Web location specified.";
inline constexpr char kNotWebLocation[] = "A script cannot be a link target:\r\n";

// The web location dialog: its caption, what its box holds when it opens, and the reply of a
// dialog that was cancelled or closed (an OK always hands back a trimmed text, never this).
inline constexpr char kEnterUrlCaption[] = "Enter Web Location";
inline constexpr char kUrlPreset[] = "http://";
inline constexpr char kUrlCancelled[] = " ";

// The open-file dialogs of File > Set File As Target and Insert > Picture, in the notebook's
// filter form (caption and patterns, separated by "|").
inline constexpr char kTargetDialogTitle[] = "Select Target";
inline constexpr char kTargetFileFilter[] =
    "All Files (*.*)|*.*|Acrobat Files (*.pdf)|*.pdf|Web Pages (*.htm;*.html)|*.htm;*.html";
inline constexpr char kPictureDialogTitle[] = "Select Image";
inline constexpr char kPictureFilter[] =
    "GIF and JPEG (*.gif, *.jpg)|*.gif;*.jpg;*.jpeg|Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*";

// The status bar's first panel: "Target page" when there is a target and it is the page shown.
std::string TargetStatus(std::string_view target, std::string_view this_page);

// What the web location dialog answered.
enum class UrlAnswer { kCancelled, kEmpty, kLocation };
UrlAnswer ClassifyUrlAnswer(std::string_view dialog_text);
// The dialog's reply to OK: the box's text without leading and trailing blanks.
std::string TrimUrl(std::string_view typed);

// The address of Insert > Web Link: the location as typed, with "http://" in front when it has
// no "//" anywhere ("example.org/x" and "mailto:ann@example.org" get it, "ftp://host" does not).
std::string WebLinkAddress(std::string_view location);

// True when following the address would run a script ("javascript:", "vbscript:", letter case
// and blanks or control characters before the colon as browsers read them): such an address
// never becomes a target, so no page keeps a link that runs code.
bool IsScriptAddress(std::string_view address);

// The picture's address for a page: a file path becomes a "file:" URL that the browser view
// loads from the page it puts notebook pages into, with every byte that would change its meaning
// ("#", "?", "%", blanks, non-ASCII) percent-encoded; an address that already has a scheme
// ("file:", "http:") stays as it is.
std::string PictureSource(std::string_view path);

// The page's HTML with every picture kept in the notebook (the relative links
// "pictures/NAME") linked whole, as PictureSource of data_dir + "pictures/NAME": for a copy of
// the page that is not shown from the data directory (a saved page file, a read-only notebook
// shown from another folder).
std::string WholePictureLinks(std::string_view html, std::string_view data_dir);

}  // namespace quor

#endif  // QUOR_EDITOR_CORE_LINKS_H_
