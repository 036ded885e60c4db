// Importing several files at once: each becomes a new page, then the links between them are
// made links between the pages. The pages are stored first with their links as written and
// rewritten afterwards, each with one more stored copy, so that a crash at any moment leaves
// every page stored so far readable (at worst with its links still as in the file).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/html_page.h"

namespace quor {

// Where the links of the imported pages lead.
struct ImportTargets {
  // The absolute normal path of each file imported in this run, and its page number.
  std::map<std::string, int32_t> pages;
  // Whether a file or folder exists (the file system's answer unless set).
  std::function<bool(const std::string& path)> exists;
};

// `path` absolute (from the current directory) and lexically normal.
std::string ImportPath(std::string_view path);

// A "file://" address of an absolute path: every byte other than letters, digits, "/" and
// "-._~" written as "%XX".
std::string FileUrl(std::string_view absolute_path);

// The stored text of the page imported from `from_file` (an ImportPath) with its relative links
// rewritten: an HREF to a file of targets.pages becomes "quor:N" (its "#anchor" kept), an HREF
// or SRC to a file that exists becomes its FileUrl (anchor kept); every other address (with a
// scheme such as "http:" or "mailto:", "#anchor" alone, a missing file) stays byte for byte.
std::string RewriteImportLinks(std::string_view text, const std::string& from_file,
                               const ImportTargets& targets);

// Where an import run puts its pages.
class ImportStore {
 public:
  virtual ~ImportStore() = default;
  // Stores a new page and gives its record number; throws on failure (nothing stored).
  virtual int32_t AddPage(const ImportedPage& page) = 0;
  // Stores page `key` (stored by AddPage with `page`) again with the text `text`.
  virtual void ReplaceText(int32_t key, const ImportedPage& page, const std::string& text) = 0;
};

struct ImportedFile {
  std::string file;                // as given
  int32_t page = 0;                // its page, 0 when it was not imported
  std::string title;               // the page's title (stored form)
  std::string error;               // why it was not imported, or why its links were not rewritten
  std::vector<std::string> notes;  // changes made so that the page can be stored
};

struct ImportRunOptions {
  std::function<std::string(const std::string& path)> read;  // a file's bytes
  std::function<void(size_t done)> progress;                  // after each file of the first pass
  std::function<void(const ImportedFile&)> stored;            // after each file of the first pass
  // A store error with this text (no record numbers left) ends the first pass: every further
  // file is refused alike.
  std::string stop_message;
};

// Imports `files` in two passes: every file to a new page, then the links rewritten in the pages
// that have any to rewrite. A file that cannot be read or stored is reported and skipped; a
// failure to rewrite a page's links is put into its error (the page stays as first stored).
std::vector<ImportedFile> ImportFiles(const std::vector<std::string>& files, ImportStore& store,
                                      const ImportRunOptions& options);

}  // namespace quor
