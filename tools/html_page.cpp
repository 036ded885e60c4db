/*
 * Turns an HTML file into a page to import, and a page back into an HTML document. ParseHtmlPage
 * chooses a charset: a UTF-8 byte order mark first, then a <meta> declaration near the start, then
 * UTF-8 if the bytes are valid UTF-8, else Windows-1252. It converts the file to UTF-8 and
 * searches tags in a lower-cased copy of the same length, so positions found there cut the
 * original. The title comes from <title> and the text from the body or its fallbacks;
 * FinishImportedText converts the text to Windows-1252 with CR LF line ends and alters any body
 * markers the data file would misread. ExportDocument writes a UTF-8 document that ParseHtmlPage
 * reads back.
 */
#include "tools/html_page.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "store/cp1252.h"
#include "store/record_format.h"
#include "search/core/html_entities.h"

namespace quor {

namespace {

// The <meta> charset declaration is looked for in this many bytes at the start of the file.
constexpr size_t kCharsetScanBytes = 8192;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The cast is needed because a negative char passed to tolower is undefined; one byte in, one byte
// out keeps lengths equal.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string LowerCopy(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

// Position of the tag `<name` (case-insensitive, followed by a blank, "/" or ">") at or after
// from, or npos.
size_t FindTag(std::string_view lower_doc, std::string_view name, size_t from) {
  std::string needle = "<" + std::string(name);
  // A match must be followed by a delimiter, so looking for "title" skips "<titlebar>" and goes on
  // to the next "<title".
  for (size_t p = lower_doc.find(needle, from); p != std::string_view::npos;
       p = lower_doc.find(needle, p + 1)) {
    size_t after = p + needle.size();
    // A needle that ends the text cannot be a whole tag.
    if (after >= lower_doc.size()) return std::string_view::npos;
    char c = lower_doc[after];
    if (c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
      return p;
    }
  }
  return std::string_view::npos;
}

// Position just after the ">" that ends the tag starting at `p`, skipping quoted attribute
// values; the end of the text when it is cut short.
size_t TagEnd(std::string_view doc, size_t p) {
  // Quotes are tracked so that a ">" inside a value such as title="a>b" does not end the tag.
  char quote = 0;
  for (size_t i = p + 1; i < doc.size(); ++i) {
    char c = doc[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return doc.size();
}

// Overlong forms (C0, C1 and E0 80 80), surrogates, values above 0x10FFFF and sequences cut short
// at the end all count as invalid.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    for (size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

// The charset named by a <meta> tag in the head of the document, lower case, or "".
std::string DeclaredCharset(std::string_view doc) {
  // Only the first kCharsetScanBytes bytes are looked at; a declaration further on is ignored.
  std::string lower = LowerCopy(doc.substr(0, kCharsetScanBytes));
  for (size_t p = FindTag(lower, "meta", 0); p != std::string::npos;
       p = FindTag(lower, "meta", p + 1)) {
    std::string_view tag = std::string_view(lower).substr(p, TagEnd(lower, p) - p);
    // Finding "charset" anywhere in the tag covers both charset="x" and content="text/html;
    // charset=x"; only its first occurrence is tried, and without a following "=" the next <meta>
    // is looked at.
    size_t c = tag.find("charset");
    if (c == std::string_view::npos) continue;
    size_t i = c + 7;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '"' || tag[i] == '\''))
      ++i;
    size_t start = i;
    while (i < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[i])) || tag[i] == '-' ||
                              tag[i] == '_' || tag[i] == '.' || tag[i] == ':')) {
      ++i;
    }
    if (i > start) return std::string(tag.substr(start, i - start));
  }
  return "";
}

bool IsUtf8Name(const std::string& name) { return name == "utf-8" || name == "utf8"; }

// Names that browsers read as Windows-1252.
bool IsCp1252Name(const std::string& name) {
  // Names are compared whole, after lower-casing.
  static constexpr std::string_view kNames[] = {
      "windows-1252",   "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1",
      "iso_8859-1",     "latin1", "l1",       "us-ascii",   "ascii",
      "ansi_x3.4-1968", "cp819",  "ibm819",   "iso-ir-100", "csisolatin1"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Text of <title> as plain text on one line: references decoded, each line break with the blanks
// around it made one space, blanks at both ends dropped.
std::string TitleText(std::string_view raw) {
  // Entities are decoded first, so an encoded line break is folded like a literal one.
  std::string decoded = DecodeEntities(raw);
  std::string out;
  size_t i = 0;
  while (i < decoded.size()) {
    char c = decoded[i];
    // Blanks before a break are dropped and the run of breaks and blanks becomes one space: "A
    // \r\n  B" gives "A B".
    if (c == '\r' || c == '\n' || c == '\t') {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      while (i < decoded.size() && (decoded[i] == '\r' || decoded[i] == '\n' ||
                                    decoded[i] == '\t' || decoded[i] == ' ')) {
        ++i;
      }
      out += ' ';
      continue;
    }
    out += c;
    ++i;
  }
  size_t a = out.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t b = out.find_last_not_of(' ');
  return out.substr(a, b - a + 1);
}

// CR, LF and CR LF each become CR LF: "a\nb\rc\r\nd" gives "a\r\nb\r\nc\r\nd".
std::string CrLfLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Only &, < and > are escaped; the result is used as element content, where quotes need no
// escaping.
std::string EscapeText(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

void FinishImportedText(std::string_view utf8_html, ImportedPage* page) {
  std::string text = CrLfLines(Utf8ToCp1252Text(utf8_html));

  // The data file ends a body at a line "</BODY>" and refuses "<BODY>" in a text.
  size_t opened = 0;
  // The search resumes at p, relying on the lower-case replacement no longer matching.
  for (size_t p = text.find(kBodyOpen); p != std::string::npos; p = text.find(kBodyOpen, p)) {
    text.replace(p, kBodyOpen.size(), "<body>");
    ++opened;
  }
  size_t closed = 0;
  for (size_t p = text.find(kBodyClose); p != std::string::npos; p = text.find(kBodyClose, p + 1)) {
    // Only a marker that fills a whole line is changed; "x</BODY>" stays as it is.
    bool line_start = p == 0 || text[p - 1] == '\n' || text[p - 1] == '\r';
    size_t after = p + kBodyClose.size();
    bool line_end = after == text.size() || text[after] == '\r' || text[after] == '\n';
    if (line_start && line_end) {
      text.replace(p, kBodyClose.size(), "</body>");
      ++closed;
    }
  }
  if (opened > 0) {
    page->notes.push_back("wrote " + std::to_string(opened) +
                         " \"<BODY>\" tag(s) inside the body in lower case");
  }
  if (closed > 0) {
    page->notes.push_back("wrote " + std::to_string(closed) +
                         " line(s) \"</BODY>\" inside the body in lower case");
  }
  page->text = std::move(text);
}

std::string PlainFileToUtf8(std::string_view file, std::string* charset) {
  // The same choice as ParseHtmlPage, without looking for a <meta> declaration.
  if (file.substr(0, 3) == kUtf8Bom) {
    *charset = "UTF-8";
    return std::string(file.substr(3));
  }
  if (file.substr(0, 2) == "\xFF\xFE" || file.substr(0, 2) == "\xFE\xFF") {
    throw std::runtime_error("UTF-16 files cannot be imported; save it as UTF-8");
  }
  if (ValidUtf8(file)) {
    *charset = "UTF-8";
    return std::string(file);
  }
  *charset = "Windows-1252";
  return Cp1252ToUtf8(file);
}

ImportedPage ParseHtmlPage(std::string_view file, std::string_view fallback_title) {
  ImportedPage page;
  std::string_view doc = file;
  std::string charset;
  // A byte order mark wins over any declared charset.
  if (doc.substr(0, 3) == kUtf8Bom) {
    doc.remove_prefix(3);
    charset = "utf-8";
  } else if (doc.substr(0, 2) == "\xFF\xFE" || doc.substr(0, 2) == "\xFE\xFF") {
    throw std::runtime_error("UTF-16 files cannot be imported; save it as UTF-8");
  } else {
    charset = DeclaredCharset(doc);
  }
  std::string utf8;
  if (charset.empty()) {
    // Without a declaration, the bytes decide.
    charset = ValidUtf8(doc) ? "utf-8" : "windows-1252";
  }
  if (IsUtf8Name(charset)) {
    page.charset = "UTF-8";
    utf8.assign(doc);
  } else if (IsCp1252Name(charset)) {
    page.charset = "Windows-1252";
    utf8 = Cp1252ToUtf8(doc);
  } else {
    // Any other declared name, such as "shift_jis", stops the import.
    throw std::runtime_error("the charset \"" + charset +
                             "\" cannot be imported (only UTF-8 and Windows-1252)");
  }

  const std::string lower = LowerCopy(utf8);
  std::string title;
  size_t t = FindTag(lower, "title", 0);
  if (t != std::string::npos) {
    size_t start = TagEnd(lower, t);
    size_t end = lower.find("</title", start);
    // A missing close lets the title run to the end of the document.
    if (end == std::string::npos) end = lower.size();
    title = TitleText(std::string_view(utf8).substr(start, end - start));
  }
  if (title.empty()) title = std::string(fallback_title);
  // An empty title, after folding, falls back to the given name before it is converted.
  page.title = Utf8ToCp1252Title(title);

  size_t start = 0, end = utf8.size();
  size_t b = FindTag(lower, "body", 0);
  if (b != std::string::npos) {
    start = TagEnd(lower, b);
    // The last "</body" is taken, so such text inside the body stays; it counts only when it lies
    // after the start.
    size_t close = lower.rfind("</body");
    if (close != std::string::npos && close >= start) end = close;
  } else {
    // Without <body>, the text starts after </head>, else after </title>, else after <html>, else
    // at 0, and ends at the last </html> when that lies after the start.
    size_t head_end = lower.find("</head");
    size_t title_end = lower.find("</title");
    if (head_end != std::string::npos) {
      start = TagEnd(lower, head_end);
    } else if (title_end != std::string::npos) {
      start = TagEnd(lower, title_end);
    } else if (size_t h = FindTag(lower, "html", 0); h != std::string::npos) {
      start = TagEnd(lower, h);
    }
    size_t html_end = lower.rfind("</html");
    if (html_end != std::string::npos && html_end >= start) end = html_end;
  }
  std::string_view inner = std::string_view(utf8).substr(start, end - start);
  // One line break at each end is dropped, the ones ExportDocument puts around the text, so an
  // export read back keeps the text as it was.
  if (inner.substr(0, 2) == "\r\n") {
    inner.remove_prefix(2);
  } else if (!inner.empty() && (inner[0] == '\n' || inner[0] == '\r')) {
    inner.remove_prefix(1);
  }
  if (inner.size() >= 2 && inner.substr(inner.size() - 2) == "\r\n") {
    inner.remove_suffix(2);
  } else if (!inner.empty() && (inner.back() == '\n' || inner.back() == '\r')) {
    inner.remove_suffix(1);
  }
  FinishImportedText(inner, &page);
  return page;
}

std::string ExportDocument(std::string_view title, std::string_view text) {
  // Declaring utf-8 makes ParseHtmlPage read the export as UTF-8 whatever its bytes look like.
  std::string out = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>";
  out += EscapeText(Cp1252TitleToUtf8(title));
  out += "</title>\r\n</head>\r\n<body>\r\n";
  // The text goes in without escaping, so markup in a page stays markup.
  out += Cp1252ToUtf8(text);
  out += "\r\n</body>\r\n</html>\r\n";
  return out;
}

}  // namespace quor
