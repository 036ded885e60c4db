/*
 * Rewrites the relative links of imported pages and runs multi-file imports. RewriteImportLinks
 * scans stored page text for start tags and hands every href and src value to NewAddress.
 * NewAddress resolves the value against the importing file's folder and returns a "quor:N" page
 * link, a file URL, or nothing to keep it. ImportFiles makes two passes over the file list: the
 * first parses and stores each file and records its ImportPath in an ImportTargets, and the second
 * rewrites each stored page's text once every page number is known, storing it again only when it
 * changed.
 */
#include "tools/import_links.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include "store/cp1252.h"
#include "tools/text_import.h"

namespace quor {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The blanks that separate a tag's name and attributes; a vertical tab is not among them.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Whether the address starts with a scheme ("http:", "mailto:", "quor:"...).
bool HasScheme(std::string_view url) {
  // A scheme is a letter, then letters, digits, "+", "-" or "." up to the first ":"; so a drive
  // path such as "C:/x" also counts as having one and is left alone.
  if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (size_t i = 1; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  // No colon at all, as in "guide.md": a path.
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string PercentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A "%" is decoded only when two hex digits follow it: "my%20file.pdf" gives "my file.pdf",
    // while a lone "%", "%4" at the end or "%zz" is copied as it stands.
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// An address as an attribute value of a Windows-1252 page: "&" and the double quote as
// references, characters Windows-1252 lacks as numeric references.
std::string AttributeValue(std::string_view utf8) {
  // Escaping runs before the conversion so that the "&" of the numeric references Utf8ToCp1252Text
  // writes is not itself turned into "&amp;".
  std::string escaped;
  for (char c : utf8) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '"') {
      escaped += "&quot;";
    } else {
      escaped += c;
    }
  }
  return Utf8ToCp1252Text(escaped);
}

// The new address for a link attribute's value (as stored), or "" to keep it.
std::string NewAddress(std::string_view stored_value, bool is_href, const std::string& from_file,
                       const ImportTargets& targets) {
  // The stored value is Windows-1252 with character references, so it is brought to UTF-8 and its
  // references decoded before it is read as a path; "./guide.md?x=1&amp;y=2" becomes
  // "./guide.md?x=1&y=2".
  std::string url = DecodeEntities(Cp1252ToUtf8(stored_value), true);
  const size_t first = url.find_first_not_of(" \t\r\n\f");
  if (first == std::string::npos) return "";
  url = url.substr(first, url.find_last_not_of(" \t\r\n\f") - first + 1);
  // Addresses that already lead somewhere are kept: an in-page "#anchor", a bare query, any
  // address with a scheme, and a network path "//host/...".
  if (url[0] == '#' || url[0] == '?' || HasScheme(url) || url.compare(0, 2, "//") == 0) return "";
  const size_t hash = url.find('#');
  const std::string fragment = hash == std::string::npos ? "" : url.substr(hash);
  // The path ends at the first "?" or "#", whichever comes first (npos when absent, so std::min
  // still works). The query is dropped and the fragment kept: "guide.md#set-up" gives path
  // "guide.md" and fragment "#set-up". Percent decoding runs only after the split.
  std::string path = PercentDecode(url.substr(0, std::min(url.find('?'), hash)));
  if (path.empty()) return "";
  std::filesystem::path target(path);
  // From "/docs/a/index.md", "../b/c.md" becomes "/docs/a/../b/c.md" and normalises to
  // "/docs/b/c.md", the form the keys of targets.pages have; lookups are case-sensitive, so
  // "Guide.md" does not match.
  if (target.is_relative()) target = std::filesystem::path(from_file).parent_path() / target;
  const std::string normal = target.lexically_normal().string();
  // Only href can become a page link; a src naming an imported file still becomes that file's file
  // URL.
  if (is_href) {
    auto page = targets.pages.find(normal);
    if (page != targets.pages.end()) {
      return AttributeValue("quor:" + std::to_string(page->second) + fragment);
    }
  }
  // The exists hook, when set, stands in for the file system; the error_code form of
  // std::filesystem::exists gives false on error, so an unreadable path counts as missing.
  const bool exists = targets.exists ? targets.exists(normal) : [&] {
    std::error_code ec;
    return std::filesystem::exists(normal, ec);
  }();
  if (!exists) return "";
  return AttributeValue(FileUrl(normal) + fragment);
}

}  // namespace

std::string ImportPath(std::string_view path) {
  std::error_code ec;
  // When absolute() fails, the path as given is normalised instead, so the result may then be
  // relative.
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(std::string(path)), ec);
  if (ec) p = std::filesystem::path(std::string(path));
  return p.lexically_normal().string();
}

std::string FileUrl(std::string_view absolute_path) {
  // "/", letters, digits and "-._~" pass; every other byte, each byte of a multi-byte UTF-8
  // character included, becomes "%" and two upper-case hex digits, so "my file.pdf" gives
  // "my%20file.pdf".
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (char ch : absolute_path) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string RewriteImportLinks(std::string_view text, const std::string& from_file,
                               const ImportTargets& targets) {
  std::string out;
  // `copied` is how far the text has already been moved into `out`; unchanged stretches are
  // appended in one piece before each replacement and at the end, so a text with nothing to
  // rewrite comes back byte for byte.
  size_t copied = 0;
  size_t i = 0;
  while (i < text.size()) {
    // Comments are skipped whole so that tags inside them are never rewritten; a comment without
    // "-->" runs to the end of the text.
    if (text.compare(i, 4, "<!--") == 0) {
      const size_t end = text.find("-->", i + 4);
      i = end == std::string_view::npos ? text.size() : end + 3;
      continue;
    }
    // Only "<" followed by a letter starts a tag; end tags, "<!DOCTYPE" and a stray "<" move on by
    // one character.
    if (text[i] != '<' || i + 1 >= text.size() ||
        !std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
      ++i;
      continue;
    }
    // A start tag: its name, then attributes up to ">".
    i += 1;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != '>' && text[i] != '/') ++i;
    // Quoted values are skipped whole, so a ">" inside quotes, as in title="a > b", does not end
    // the tag.
    while (i < text.size() && text[i] != '>') {
      if (IsBlank(text[i]) || text[i] == '/') {
        ++i;
        continue;
      }
      const size_t name_start = i;
      while (i < text.size() && !IsBlank(text[i]) && text[i] != '>' && text[i] != '=' &&
             text[i] != '/') {
        ++i;
      }
      std::string name(text.substr(name_start, i - name_start));
      for (char& c : name) c = Lower(c);
      size_t j = i;
      while (j < text.size() && IsBlank(text[j])) ++j;
      // For an attribute without "=", i stays just past its name, so whatever follows is read as
      // the next attribute.
      if (j >= text.size() || text[j] != '=') continue;  // an attribute without a value
      ++j;
      while (j < text.size() && IsBlank(text[j])) ++j;
      if (j >= text.size()) {
        i = j;
        break;
      }
      size_t value_start, value_end;
      char quote = 0;
      if (text[j] == '"' || text[j] == '\'') {
        quote = text[j];
        value_start = j + 1;
        value_end = text.find(quote, value_start);
        // A quote that is never closed runs to the end of the text, and i ends there too.
        if (value_end == std::string_view::npos) value_end = text.size();
        i = value_end < text.size() ? value_end + 1 : value_end;
      } else {
        value_start = j;
        value_end = j;
        while (value_end < text.size() && !IsBlank(text[value_end]) && text[value_end] != '>') {
          ++value_end;
        }
        i = value_end;
      }
      // Names were lowered, so "HREF" and "Src" match too; every other attribute's value was only
      // skipped.
      if (name != "href" && name != "src") continue;
      const std::string address = NewAddress(text.substr(value_start, value_end - value_start),
                                             name == "href", from_file, targets);
      if (address.empty()) continue;
      // The replacement covers the quotes, and the new value is always double-quoted:
      // href=guide.md becomes href="quor:7". With an unclosed quote only the opening one is
      // replaced, so "<a href=\"guide.md" gains a closing quote.
      const size_t replace_start = quote ? value_start - 1 : value_start;
      const size_t replace_end = quote && value_end < text.size() ? value_end + 1 : value_end;
      out.append(text.substr(copied, replace_start - copied));
      out += '"';
      out += address;
      out += '"';
      copied = replace_end;
    }
  }
  out.append(text.substr(copied));
  return out;
}

std::vector<ImportedFile> ImportFiles(const std::vector<std::string>& files, ImportStore& store,
                                      const ImportRunOptions& options) {
  std::vector<ImportedFile> results;
  // `pages` runs parallel to `results` by index; the second pass rewrites from it and hands it to
  // ReplaceText.
  std::vector<ImportedPage> pages;  // the stored page of each result (empty when none)
  ImportTargets targets;
  // Once set, later files are not read at all and each gets stop_message as its error; an empty
  // stop_message never sets it.
  bool stopped = false;
  for (size_t k = 0; k < files.size(); ++k) {
    ImportedFile result;
    result.file = files[k];
    ImportedPage page;
    if (stopped) {
      result.error = options.stop_message;
    } else {
      try {
        page = ParseImportFile(files[k], options.read(files[k]));
        result.page = store.AddPage(page);
        result.title = page.title;
        result.notes = page.notes;
        // The key is added only after AddPage succeeds, so a file that failed is never a page link
        // target (a link to it can still become a file URL). Keying by ImportPath makes
        // "sub/../sub/ref.html" and a link "../sub/ref.html" meet.
        targets.pages.emplace(ImportPath(files[k]), result.page);
      } catch (const std::exception& e) {
        result.error = e.what();
        if (!options.stop_message.empty() && result.error == options.stop_message) stopped = true;
      }
    }
    // Both callbacks run for every file of the first pass, failed and refused ones included;
    // progress gets the count done so far.
    if (options.stored) options.stored(result);
    if (options.progress) options.progress(k + 1);
    results.push_back(std::move(result));
    pages.push_back(std::move(page));
  }
  // Now that every page has its number, the links between them can be written.
  for (size_t k = 0; k < results.size(); ++k) {
    ImportedFile& result = results[k];
    if (result.page == 0) continue;
    // The file is resolved through ImportPath, just as it was keyed in the first pass, so its
    // relative links start from the same folder.
    const std::string text = RewriteImportLinks(pages[k].text, ImportPath(result.file), targets);
    // A page whose links all stay is not stored again, so it costs no extra stored copy.
    if (text == pages[k].text) continue;
    try {
      store.ReplaceText(result.page, pages[k], text);
    } catch (const std::exception& e) {
      // The page stays as first stored and keeps its number; only the error records the failed
      // rewrite.
      result.error = std::string("its links were not rewritten: ") + e.what();
    }
  }
  return results;
}

}  // namespace quor
