// The settings reader over arbitrary bytes: it must give a message or settings, never crash
// or hang, and whatever it accepted must be written and read back the same way.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mainwindow/core/settings.h"

namespace {

bool HasQuote(const std::string& s) { return s.find('"') != std::string::npos; }

// Texts holding a double quote lose it when written, which may merge two entries; such
// settings are not expected to come back unchanged.
bool WritesUnchanged(const quor::Settings& s) {
  if (HasQuote(s.PageFace) || HasQuote(s.PageFontSize) || HasQuote(s.PageColor)) return false;
  for (int32_t i = 1; i <= s.Marks.Count(); ++i) {
    if (HasQuote(s.Marks.item(i)) || HasQuote(s.Marks.Title(i))) return false;
  }
  for (int32_t i = 1; i <= s.RecentList.FindLast(); ++i) {
    if (HasQuote(s.RecentList.Page(i)) || HasQuote(s.RecentList.Title(i))) return false;
  }
  for (int32_t i = 1; i <= s.SearchList.FindLast(); ++i) {
    if (HasQuote(s.SearchList.Page(i))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quor::Settings s;
  std::string message =
      quor::ReadIniText(std::string(reinterpret_cast<const char*>(data), size), s);
  if (!message.empty() && message.rfind("Error reading INI file\r\n", 0) != 0) std::abort();
  if (!message.empty() || !WritesUnchanged(s)) return 0;
  const std::string written = quor::IniText(s);
  quor::Settings again;
  if (!quor::ReadIniText(written, again).empty()) std::abort();
  if (quor::IniText(again) != written) std::abort();
  return 0;
}
