// What File > Save As and File > Print write for a notebook page, and the texts they show.
//
// A notebook page exists in the browser only as a body filled into the blank page, so both
// commands build a small document around the page's stored text. Both files are Windows-1252
// text with CR LF line ends; the stored text already keeps every character Windows-1252 lacks as
// a character reference, which reads the same in any encoding a browser may assume.
//
// Saved page file (any path the user chooses, replaced whole):
//   line 1:  "<HTML><HEAD><TITLE>" name "</TITLE></HEAD><BODY>"
//   then:    the page's stored text unchanged, its own line breaks included
//   last:    "</BODY></HTML>"
// name is SavedPageName's, put in as it stands: SafeFileName has already replaced "<", so it
// cannot end the TITLE element, and its character references read as their characters there.
//
// Print file "print.htm": PrintPageText of mainwindow/core/list_pages.h (the title line escaped).
#ifndef QUOR_EDITOR_CORE_SAVE_PRINT_FILES_H_
#define QUOR_EDITOR_CORE_SAVE_PRINT_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quor {

// The Save dialog of a notebook page.
inline constexpr char kSavePageDialogTitle[] = "Save A Quorvane Page";
inline constexpr char kWebPageFilter[] = "Web Page (*.htm;*.html)|*.htm;*.html";
inline constexpr char kSavedPageExtension[] = ".htm";
// The Save dialog of a web page or file, saved by the browser.
inline constexpr char kSaveDocumentDialogTitle[] = "Save As";
inline constexpr char kUntitledDocumentName[] = "page";

// Messages (parts joined with CR LF).
inline constexpr char kSavedAs[] = "Saved as:";
inline constexpr char kFileSaveError[] = "File save error:";
inline constexpr char kDocumentSaveError[] = "Error occurred while saving the document:";

// text with every ":", "/", "\", "|" and "<" replaced by "_" and every double quote by "'"; every
// other character (">", "*", "?", letters of any script) is left. Works alike on UTF-8 and on
// Windows-1252 bytes, as it only touches those ASCII characters.
std::string SafeFileName(std::string_view text);

// The name page Key is offered and saved under: SafeFileName of its Title (stored form), or
// "Quorvane Page " and Key when the title is empty.
std::string SavedPageName(int32_t Key, std::string_view Title);

// The whole saved page file of a page with the stored Text, under name (SavedPageName's).
std::string SavedPageText(std::string_view name, std::string_view Text);

// "Saved as:" CR LF path, and the two failure messages with their reason.
std::string SavedAsMessage(std::string_view path);
std::string FileSaveErrorMessage(std::string_view reason);
std::string DocumentSaveErrorMessage(std::string_view reason);

}  // namespace quor

#endif  // QUOR_EDITOR_CORE_SAVE_PRINT_FILES_H_
