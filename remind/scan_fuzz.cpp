// The scan over arbitrary data-file bytes: it must end in order (complete, refused header or cut
// short) and never crash, hang or read out of bounds.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "remind/line_reader.h"
#include "remind/remind.h"
#include "remind/scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::chrono::year_month_day today{std::chrono::year{2026}, std::chrono::month{12},
                                          std::chrono::day{13}};
  quor::remind::LineReader lines(bytes);
  std::string err;
  if (!quor::remind::ReadFileHeader(lines, &err)) return 0;
  const quor::remind::ScanResult result = quor::remind::ScanRecords(lines, today);
  if (result.end == quor::remind::ScanEnd::kComplete && !result.message.empty()) __builtin_trap();
  const std::string page = quor::remind::ReminderPage("12/13/26", result.due);
  if (page.empty()) __builtin_trap();
  for (const quor::remind::DuePage& p : result.due) {
    if (p.key < 1 || p.key > quor::remind::kMaxRecordNumber) __builtin_trap();
  }
  return 0;
}
