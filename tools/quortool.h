// What every quortool subcommand shares: exit codes, the subcommand table's row type, notebook
// paths, the progress bar and the password prompt.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

// Exit codes of quortool (also listed by --help).
constexpr int kExitOk = 0;      // done; for check: the notebook is sound
constexpr int kExitFailed = 1;  // faults found, or the operation failed
constexpr int kExitUsage = 2;   // wrong command line
constexpr int kExitNotIndexed = 3;  // import: the pages are stored, the word index lacks them

// Thrown by a subcommand whose arguments are wrong; main prints the message and the usage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One row of quortool's subcommand table. `run` gets the arguments after the subcommand's
// name, returns an exit code, and may throw UsageError (exit 2) or any std::exception (printed
// as "quortool: <what>", exit 1).
struct Subcommand {
  std::string_view name;
  std::string_view usage;  // e.g. "check DIR"
  std::string_view help;   // one line
  int (*run)(const std::vector<std::string>& args);
};

// The notebook directory as a directory value: `dir` with a "/" at its end.
std::string DirValue(std::string_view dir);

// The base name of the notebook's files in `dir`: DirValue(dir) + "quor".
std::string QuorBase(std::string_view dir);

// Throws UsageError unless args.size() lies in [min, max].
void ExpectArgs(const std::vector<std::string>& args, std::size_t min, std::size_t max);

// Parses a record number 1..999,999 given on the command line; throws UsageError otherwise.
int32_t ParseRecordNumber(std::string_view text);

// A progress bar on standard error, drawn only when standard error is a terminal and the run
// is long (total at least kMinTotal); otherwise it prints nothing.
class ProgressBar {
 public:
  static constexpr int64_t kMinTotal = 200;
  ProgressBar(std::string label, int64_t total);
  ~ProgressBar();  // clears the bar's line
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  void Update(int64_t done);
  // Clears the bar's line before a message; the next Update draws it again.
  void Clear();

 private:
  std::string label_;
  int64_t total_;
  bool on_;
  int last_permille_ = -1;
};

// Asks for a password on the controlling terminal with echo off. std::nullopt when there is
// no terminal to ask on.
std::optional<std::string> ReadPasswordFromTerminal(const std::string& prompt);

// Whole-file helpers for the tools. ReadWholeFile throws std::runtime_error naming the path.
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
// The whole file open at `fd` (from its start); `path` names it in the error.
std::string ReadWholeFd(int fd, const std::string& path);

// A message of the core on one line: its CR LF line breaks become ": ".
std::string OneLine(std::string text);

// Flushes a directory's entries (files just created or renamed in it) to disk; a directory that
// cannot be opened is left alone.
void SyncDirectory(const std::string& dir);

}  // namespace quor
