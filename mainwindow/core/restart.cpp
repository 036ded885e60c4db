/*
 * Builds the arguments that reopen the same notebook and page, and parses the page option's value.
 * kMaxPage and kMaxPageDigits bound the same range, 1 to 999999.
 */
#include "mainwindow/core/restart.h"

namespace quor {

namespace {
constexpr int32_t kMaxPage = 999999;
constexpr std::size_t kMaxPageDigits = 6;
}  // namespace

std::vector<std::string> RestartArguments(const std::string& data_file_arg, bool log_on,
                                          int32_t page) {
  std::vector<std::string> args;
  if (log_on) args.emplace_back("--log");
  // A page of 0 or 1000000 is left out, so the new run opens without a page option.
  if (page >= 1 && page <= kMaxPage) {
    args.emplace_back(kPageOption);
    args.push_back(std::to_string(page));
  }
  // A name that begins with "-" would be read as an option.
  if (!data_file_arg.empty())
    args.push_back(data_file_arg[0] == '-' ? "./" + data_file_arg : data_file_arg);
  return args;
}

std::optional<int32_t> ParsePageOption(std::string_view text) {
  // At most six digits keeps n at or below 999999, so the loop cannot overflow.
  if (text.empty() || text.size() > kMaxPageDigits) return std::nullopt;
  int32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1) return std::nullopt;
  return n;
}

}  // namespace quor
