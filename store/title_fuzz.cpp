// Fuzzes the title conversions: any bytes, read as typed UTF-8 or as a stored title, must convert
// without a crash, a stored title must read back to the same stored form, what is read is valid
// UTF-8, and a title written into a list page never holds markup.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/cp1252.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Every "&" of a title's HTML begins an entity of the escape or a title reference.
bool HtmlIsText(std::string_view html) {
  if (html.find_first_of("<>") != std::string_view::npos) return false;
  for (size_t i = html.find('&'); i != std::string_view::npos; i = html.find('&', i + 1)) {
    const std::string_view rest = html.substr(i);
    if (rest.substr(0, 5) != "&amp;" && rest.substr(0, 4) != "&lt;" && rest.substr(0, 4) != "&gt;" &&
        quor::TitleReferenceLength(html, i) == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Typed: stored, read back and stored again gives the same bytes.
  const std::string stored = quor::Utf8ToCp1252Title(input);
  const std::string shown = quor::Cp1252TitleToUtf8(stored);
  Check(quor::Utf8ToCp1252Title(shown) == stored);

  // Stored bytes of any kind (older notebooks, damaged files): what is shown is valid UTF-8, so
  // storing it and reading it again changes nothing.
  const std::string read = quor::Cp1252TitleToUtf8(input);
  Check(quor::Cp1252TitleToUtf8(quor::Utf8ToCp1252Title(read)) == read);
  Check(HtmlIsText(quor::Cp1252TitleToHtml(input)));
  return 0;
}
