// Starting the window again on the same notebook and page (after File > Rebuild Word Index).
#ifndef QUOR_MAINWINDOW_CORE_RESTART_H_
#define QUOR_MAINWINDOW_CORE_RESTART_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

// The option of quorview's command line that names the page to show first.
inline constexpr std::string_view kPageOption = "--page";

// The arguments of a new quorview (without the program name) that opens what this run opened:
// the data directory file it was given (`data_file_arg`, passed whole as one argument; none when
// empty), "--log" when the log was on, and "--page" with `page` when it is a page (1 or more).
// The new window is started in this run's working directory, so a relative name means the same.
std::vector<std::string> RestartArguments(const std::string& data_file_arg, bool log_on,
                                          int32_t page);

// The value of "--page": a record number 1 to 999,999 in plain decimal digits, else nullopt.
std::optional<int32_t> ParsePageOption(std::string_view text);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_RESTART_H_
