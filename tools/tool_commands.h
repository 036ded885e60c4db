// The subcommands of quortool: each takes the arguments after its name and returns the exit code
// (see quortool.h); wrong arguments throw UsageError, failures std::runtime_error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quor {

class QuorDB;

int RunCreate(const std::vector<std::string>& args);   // create DIR
int RunCheck(const std::vector<std::string>& args);    // check DIR
int RunCompact(const std::vector<std::string>& args);  // compact DIR
int RunImport(const std::vector<std::string>& args);   // import DIR FILE.html...
int RunExport(const std::vector<std::string>& args);   // export DIR OUTDIR
int RunList(const std::vector<std::string>& args);     // list DIR
int RunShow(const std::vector<std::string>& args);     // show DIR N [--version K]
int RunHistory(const std::vector<std::string>& args);  // history DIR N (cmd_history.cpp)

// --- Shared by the subcommands ---------------------------------------------------------------
// Opens the notebook in dir, with its lock for writers. Throws std::runtime_error with the tools'
// messages ("no notebook in", "is open in another program").
void OpenNotebook(QuorDB* db, const std::string& dir, bool lock);
// CR LF line ends as a terminal shows them.
std::string PlainLines(std::string text);
// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss" from a date value, "none" for no date.
std::string ShowDate(double value, bool with_time);
// The password of an encrypted page typed on the terminal ("Password of page N: "), in the two
// forms the window makes of the same typed password (Decrypt's Password and OldPassword); wiped
// when it goes. Throws std::runtime_error when there is no terminal to ask on.
class TypedPassword {
 public:
  explicit TypedPassword(int32_t key);
  ~TypedPassword();
  TypedPassword(const TypedPassword&) = delete;
  TypedPassword& operator=(const TypedPassword&) = delete;
  const std::string& whole() const { return whole_; }
  const std::string& lossy() const { return lossy_; }

 private:
  std::string whole_;
  std::string lossy_;
};
// show DIR N --version K: earlier version K of page N, 1 being the newest (cmd_history.cpp).
int RunShowVersion(const std::string& dir, int32_t key, int version);
// A version number K of the command line (1 and up); throws UsageError otherwise.
int ParseVersionNumber(const std::string& text);
int RunRepair(const std::vector<std::string>& args);   // repair DIR

}  // namespace quor
