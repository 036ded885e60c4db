// Turning HTML files into notebook pages (import) and pages into HTML files (export).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "search/core/html_refs.h"  // DecodeEntities

namespace quor {

// A page taken from an HTML file, ready for the store: Windows-1252 bytes.
struct ImportedPage {
  std::string title;               // plain text, one line
  std::string text;                // inner HTML of the body, CR LF line ends
  std::string charset;             // the charset the file was read in: "UTF-8" or "Windows-1252"
  std::vector<std::string> notes;  // changes made so that the page can be stored
};

// Reads an HTML document. The charset is a byte order mark, else the <meta> declaration (UTF-8,
// or Windows-1252 and the names browsers read as it: ISO-8859-1, US-ASCII...), else UTF-8 when the
// bytes are valid UTF-8 and Windows-1252 when not. The title is the text of <title> with
// character references decoded and blanks collapsed (`fallback_title` when there is none); the
// text is the inner HTML of <body> (without a body tag: what follows </head>, else </title>, else
// <html>, else the whole file),
// less one line end at each side, with its line ends made CR LF. Characters Windows-1252 lacks
// become numeric character references in the text and in the title (the title's own form,
// store/cp1252.h). Upper-case "<BODY>" and
// lines "</BODY>" inside the body are written in lower case (the same tags to a browser), since
// the data file uses them to delimit the body; each such change is listed in notes.
// Throws std::runtime_error for a charset that cannot be read (UTF-16, others).
ImportedPage ParseHtmlPage(std::string_view file, std::string_view fallback_title);

// Makes `utf8_html` page->text: Windows-1252 with numeric references for other characters, CR LF
// line ends, and "<BODY>" and lines "</BODY>" written in lower case (each change noted in
// page->notes), since the data file uses them to delimit the body.
void FinishImportedText(std::string_view utf8_html, ImportedPage* page);

// The text of a file without markup declarations (Markdown, plain text) as UTF-8: a UTF-8 byte
// order mark is dropped; valid UTF-8 is UTF-8, anything else is read as Windows-1252. *charset
// says which. Throws std::runtime_error for UTF-16.
std::string PlainFileToUtf8(std::string_view file, std::string* charset);

// A stand-alone HTML document in UTF-8 (with <meta charset="utf-8">) for a page's Windows-1252
// title and text, the title's references written as their characters: ParseHtmlPage of it gives
// the same title and text back.
std::string ExportDocument(std::string_view title, std::string_view text);

}  // namespace quor
