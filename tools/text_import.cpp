/*
 * Reads Markdown and plain text files into notebook pages and picks a reader by file extension.
 * Both readers first turn the file into UTF-8 through PlainFileToUtf8, which also records the
 * detected charset on the page. They then build HTML and hand it to FinishImportedText. The
 * Markdown path parses with cmark-gfm and three GFM extensions, takes the title from the first
 * heading, renders with raw HTML allowed and passes the result through SafeHtml. The plain text
 * path builds its paragraphs itself and escapes every line.
 */
#include "tools/text_import.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "editor/core/safe_html.h"
#include "store/cp1252.h"

namespace quor {

namespace {

std::string LowerExtension(std::string_view path) {
  // extension() keeps the leading dot and is empty when there is none, so "/d/page" gives "".
  std::string ext = std::filesystem::path(std::string(path)).extension().string();
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Escapes only the three characters that could start markup or an entity in element text.
void AppendEscaped(std::string_view text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      default:
        *out += c;
    }
  }
}

bool BlankLine(std::string_view line) {
  // Line breaks never reach here because lines are split on them, and an empty line counts as
  // blank.
  return line.find_first_not_of(" \t\f\v") == std::string_view::npos;
}

// A title on one line: blanks and line breaks made single spaces, none at either end.
std::string OneLineTitle(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank) {
      // A run of blanks becomes one space, and none at the start while out is still empty. For
      // example, "  a \r\n b  " gives "a b" once the trailing space is trimmed.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Deleters that let unique_ptr free the cmark objects on every path, including the throw in
// ParseMarkdownPage.
struct NodeFree {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};
struct ParserFree {
  void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct IterFree {
  void operator()(cmark_iter* i) const { cmark_iter_free(i); }
};

// The plain text of the first heading of the document, "" when it has none.
std::string FirstHeadingText(cmark_node* doc) {
  std::unique_ptr<cmark_iter, IterFree> iter(cmark_iter_new(doc));
  cmark_node* heading = nullptr;
  // A depth-first walk on enter events, so the first heading in document order wins, whatever its
  // level.
  for (cmark_event_type ev; (ev = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter.get());
    if (ev == CMARK_EVENT_ENTER && cmark_node_get_type(node) == CMARK_NODE_HEADING) {
      heading = node;
      break;
    }
  }
  if (heading == nullptr) return "";
  std::string text;
  std::unique_ptr<cmark_iter, IterFree> inner(cmark_iter_new(heading));
  for (cmark_event_type ev; (ev = cmark_iter_next(inner.get())) != CMARK_EVENT_DONE;) {
    if (ev != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(inner.get());
    const cmark_node_type type = cmark_node_get_type(node);
    // Text and inline code add their literals. Emphasis and other containers add nothing
    // themselves; their text children do, so a heading with emphasis or code gives its plain
    // words.
    if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE) {
      if (const char* literal = cmark_node_get_literal(node)) text += literal;
    } else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) {
      // Breaks inside a heading become spaces, which OneLineTitle then collapses.
      text += ' ';
    }
  }
  return OneLineTitle(text);
}

}  // namespace

ImportFormat ImportFormatOf(std::string_view path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".md" || ext == ".markdown") return ImportFormat::kMarkdown;
  if (ext == ".txt") return ImportFormat::kText;
  // Every other extension, and a path without one, is read as HTML.
  return ImportFormat::kHtml;
}

ImportedPage ParseMarkdownPage(std::string_view file, std::string_view fallback_title) {
  ImportedPage page;
  const std::string utf8 = PlainFileToUtf8(file, &page.charset);
  // call_once registers the core extensions once, even when several threads import.
  static std::once_flag registered;
  std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
  // Raw HTML is rendered as written (the renderer's own filter would also drop "file:" links,
  // which a documentation tree needs) and made inert afterwards.
  const int options = CMARK_OPT_UNSAFE | CMARK_OPT_VALIDATE_UTF8;
  std::unique_ptr<cmark_parser, ParserFree> parser(cmark_parser_new(options));
  for (const char* name : {"table", "strikethrough", "autolink"}) {
    // An extension that is not found is skipped rather than failing the import.
    if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name)) {
      cmark_parser_attach_syntax_extension(parser.get(), ext);
    }
  }
  cmark_parser_feed(parser.get(), utf8.data(), utf8.size());
  std::unique_ptr<cmark_node, NodeFree> doc(cmark_parser_finish(parser.get()));
  // A null document from the parser ends the import with an error.
  if (!doc) throw std::runtime_error("the Markdown text could not be read");
  std::string title = FirstHeadingText(doc.get());
  if (title.empty()) title = std::string(fallback_title);
  // Characters without a Windows-1252 form become numeric references in the title, as the tests
  // show with "&#945;".
  page.title = Utf8ToCp1252Title(title);
  char* rendered =
      cmark_render_html(doc.get(), options, cmark_parser_get_syntax_extensions(parser.get()));
  std::string html = rendered ? rendered : "";
  // cmark allocates the rendered string with malloc, so it is released with free; a null result
  // gives empty text.
  std::free(rendered);
  while (!html.empty() && html.back() == '\n') html.pop_back();
  // Tables get lines between their cells, as the editor's tables have by default.
  static constexpr std::string_view kTable = "<table>\n<thead>";
  // 7 is the length of "<table>", so only the opening tag is replaced and "\n<thead>" stays. The
  // next search starts one past the match, and tables without a header part are left as rendered.
  for (size_t p = html.find(kTable); p != std::string::npos; p = html.find(kTable, p + 1)) {
    html.replace(p, 7, "<table border=\"1\">");
  }
  // Only this path goes through SafeHtml; the plain text reader escapes everything itself.
  FinishImportedText(SafeHtml(html), &page);
  return page;
}

ImportedPage ParsePlainTextPage(std::string_view file, std::string_view fallback_title) {
  ImportedPage page;
  const std::string utf8 = PlainFileToUtf8(file, &page.charset);
  // The fallback title is flattened to one line, since a file name can hold tabs or line breaks.
  page.title = Utf8ToCp1252Title(OneLineTitle(fallback_title));
  std::string html;
  bool in_paragraph = false;
  size_t i = 0;
  // The <= lets the last line run even when it is empty. An empty file thus gives one blank line,
  // and "a\n" ends with a blank line that closes the paragraph.
  while (i <= utf8.size()) {
    size_t end = utf8.find_first_of("\r\n", i);
    if (end == std::string::npos) end = utf8.size();
    const std::string_view line = std::string_view(utf8).substr(i, end - i);
    if (BlankLine(line)) {
      if (in_paragraph) html += "</p>\n";
      in_paragraph = false;
    } else {
      // The first line of a paragraph opens it, and each later line is joined with <BR>.
      html += in_paragraph ? "<BR>\n" : "<p>";
      AppendEscaped(line, &html);
      in_paragraph = true;
    }
    if (end == utf8.size()) break;
    // A CRLF pair counts as one break and a lone CR or LF as one each, so "\r\n\r\n" makes a blank
    // line just like "\n\n".
    i = end + (utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  if (in_paragraph) html += "</p>";
  while (!html.empty() && html.back() == '\n') html.pop_back();
  FinishImportedText(html, &page);
  return page;
}

ImportedPage ParseImportFile(std::string_view path, std::string_view file) {
  // The stem, the file name without directory or extension, is the fallback title for every
  // reader.
  const std::string stem = std::filesystem::path(std::string(path)).stem().string();
  switch (ImportFormatOf(path)) {
    case ImportFormat::kMarkdown:
      return ParseMarkdownPage(file, stem);
    case ImportFormat::kText:
      return ParsePlainTextPage(file, stem);
    case ImportFormat::kHtml:
      break;
  }
  // kHtml leaves the switch so that this call is reached after it.
  return ParseHtmlPage(file, stem);
}

}  // namespace quor
