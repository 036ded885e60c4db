// Random bytes as a Markdown or text file to import, and as a page whose links are rewritten:
// whatever comes out can be stored, and the rewriting ends without a fault.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/record_format.h"
#include "tools/import_links.h"
#include "tools/text_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(bytes), size);
  quor::ImportTargets targets;
  targets.pages = {{"/d/a.md", 2}};
  targets.exists = [](const std::string& path) { return path.size() % 2 == 0; };
  try {
    for (const quor::ImportedPage& page :
         {quor::ParseMarkdownPage(file, "fallback"), quor::ParsePlainTextPage(file, "fallback")}) {
      std::string err;
      if (!quor::TextFitsBody(page.text, &err)) __builtin_trap();
      if (page.title.find('\r') != std::string::npos) __builtin_trap();
    }
  } catch (const std::runtime_error&) {
  }
  quor::RewriteImportLinks(file, "/d/b/c.md", targets);
  return 0;
}
