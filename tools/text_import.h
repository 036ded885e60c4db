// Markdown and plain text files as notebook pages, and the choice of reader by file name.
#pragma once

#include <string>
#include <string_view>

#include "tools/html_page.h"

namespace quor {

enum class ImportFormat { kHtml, kMarkdown, kText };

// By the file name's extension, in any case: ".md" and ".markdown" are Markdown, ".txt" is plain
// text, anything else is read as HTML.
ImportFormat ImportFormatOf(std::string_view path);

// A Markdown file (CommonMark with tables, strikethrough and autolinks) as a page: the title is
// the text of the first heading (`fallback_title` without one); the text is the HTML rendering.
// Raw HTML in the file is kept, made inert: no scripts, embedded frames or objects, event handler
// attributes or "javascript:" links.
ImportedPage ParseMarkdownPage(std::string_view file, std::string_view fallback_title);

// A plain text file as a page titled `fallback_title`: each run of lines between blank lines is
// one paragraph "<p>...</p>", its lines kept apart by "<BR>", the text HTML-escaped.
ImportedPage ParsePlainTextPage(std::string_view file, std::string_view fallback_title);

// The page of a file read with the reader ImportFormatOf(path) names; the fallback title is
// the file name without its extension.
ImportedPage ParseImportFile(std::string_view path, std::string_view file);

}  // namespace quor
