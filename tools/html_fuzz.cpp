// Random bytes as an HTML file to import: whatever ParseHtmlPage makes of it can be stored.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/record_format.h"
#include "tools/html_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(bytes), size);
  try {
    quor::ImportedPage page = quor::ParseHtmlPage(file, "fallback");
    std::string err;
    if (!quor::TextFitsBody(page.text, &err)) __builtin_trap();
    if (page.title.find('\r') != std::string::npos) __builtin_trap();
    quor::ParseHtmlPage(quor::ExportDocument(page.title, page.text), "fallback");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
