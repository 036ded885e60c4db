// The engine program quorwd: one run opens the word index, carries out the commands of one
// command file, writes one answer file, deletes the command file and ends.
//
//   quorwd DICT IN OUT     DICT the index base name; IN and OUT without ".txt"
//
// Exit status: 0 done; 1 wrong arguments or a fatal index error (message on standard error,
// command file left in place); 2 answer file not created; 3 no command file; 4 index not
// opened; 5 command file not deleted. Boxes of the original program are lines on standard
// error beginning "quorwd: ".

#ifndef QUOR_ENGINE_QUORWD_H_
#define QUOR_ENGINE_QUORWD_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dictio.h"
#include "engine/xpr.h"

namespace quor {

// A word set holds at most this many lines; further lines are refused.
inline constexpr size_t kMaxSetLines = 10000;
// The command file is read in pieces of at most this many characters.
inline constexpr size_t kMaxPiece = 127;

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitNoOutput = 2;
inline constexpr int kExitNoInput = 3;
inline constexpr int kExitNoDictionary = 4;
inline constexpr int kExitNotDeleted = 5;

// Splits command file text into the lines the engine sees: a line end is CR LF or LF; a line
// longer than 126 characters comes in pieces of 127 (a piece of exactly 127 followed by the line
// end gives an extra empty line); a line stops at its first NUL byte.
class CommandReader {
 public:
  explicit CommandReader(std::string_view text) : text_(text) {}
  bool Next(std::string_view* line);

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// The state of one run.
struct Engine {
  Console con;
  Dictionary dict;
  Search search;
  char mode = 'W';
  int32_t drecno = 0;
  // Word set lines point into the command text, which outlives them.
  std::vector<std::string_view> before;
  std::vector<std::string_view> after;
};

// How ProcessCommands ended.
enum class Stop { kEndOfFile, kList, kQuit, kFatal };

// Carries out command file text on the open dictionary of `e`, appending the answer (lines
// ending "\n") to *answer. After kQuit the dictionary is closed; after kFatal the message is on
// the console and the answer holds what came before it.
Stop ProcessCommands(Engine& e, std::string_view text, std::string* answer);

// A whole run on the named files. `direct` selects plain file access without shortcuts (the
// comparison path of tests). Messages go to `con` (the engine's console). Returns the exit
// status.
int RunQuorwd(const std::string& dict_name, const std::string& in_name,
              const std::string& out_name, Console& con, bool direct = false);

// main(): arguments 1 to 3 are DICT, IN and OUT; further ones are ignored.
int QuorwdMain(int argc, char** argv);

}  // namespace quor

#endif  // QUOR_ENGINE_QUORWD_H_
