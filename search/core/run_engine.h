// Running the word index engine quorwd: the command file "in.txt", the answer file "out.txt",
// starting programs without a shell, and waiting for files while the window keeps running.
//
// Core code shows nothing itself: every message goes through a WarningSink that the window
// supplies (its warning box); the default writes the text to standard error. The waits call
// an EventPump between their checks so the window's events keep running.

#ifndef QUOR_SEARCH_CORE_RUN_ENGINE_H_
#define QUOR_SEARCH_CORE_RUN_ENGINE_H_

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

// The results page lists at most this many references of a search.
inline constexpr int kMaxResults = 1000;
// How long a new command waits for the previous command file to go.
inline constexpr std::chrono::milliseconds kCommandFileWait{20000};
// How long a search waits for the engine's answer.
inline constexpr std::chrono::milliseconds kAnswerWait{30000};

using EventPump = std::function<void()>;
using WarningSink = std::function<void(const std::string& text)>;

// Writes the message to standard error (CR LF shown as line ends).
void DefaultWarning(const std::string& text);

// Deletes a file; every error is ignored.
void KillFile(const std::string& name);

// Splits `command_line` into arguments the way the engine splits its own (MakeArgcArgv: spaces
// outside double quotes separate arguments; the quotes stay in the argument, and the engine
// drops them from its file names); the program path loses its surrounding quotes. Starts it
// directly, without a shell, with standard input from /dev/null. On success stores the process id
// in *pid (when given) and returns true. On failure shows "Could not run this command:", CR LF, the
// command line, CR LF and the system's description of the error, and returns false.
bool RunHidden(const std::string& command_line, const WarningSink& warn = DefaultWarning,
               pid_t* pid = nullptr);

// The same, for a program the user sees; on failure shows "Could not start " and `name`.
bool RunProgram(const std::string& command_line, const std::string& name,
                const WarningSink& warn = DefaultWarning, pid_t* pid = nullptr);

// Lets `events` run until the file exists and is not empty; true then. After `limit` shows
// "Timed out waiting for the file:", CR LF and the file name, and returns false.
bool WaitForFile(const std::string& name, const EventPump& events,
                 std::chrono::milliseconds limit = kAnswerWait,
                 const WarningSink& warn = DefaultWarning);

// What ReadAnswer finds in an answer file.
struct Answer {
  bool ok = false;                // false: missing or damaged (a message has been shown)
  int32_t count = -1;             // the reference count, or the engine's negative error code
  std::string report;             // the per-word report lines joined by ", "
  std::string error;              // the engine's message when count is negative
  std::vector<std::string> rest;  // the lines after the count (one reference each)
};

// Whether an engine run is still to come or at work on the command file `command_file`: the
// program that writes it locks it before it appears, and the engine it starts holds that lock
// until it ends. A command file that exists without the lock was left by a run that ended.
bool EngineAtWork(const std::string& command_file);

// Parses the text of an answer file (pure; used by ReadAnswer and the fuzzer). On a damaged
// answer returns ok = false and sets *err.
Answer ParseAnswer(std::string_view text, std::string* err);

// Talks to the engine of one notebook: program_dir + "quorwd", dictionary data_dir + "quor",
// command file data_dir + "in.txt", answer file data_dir + "out.txt". Both directories end
// with "/".
class WordEngine {
 public:
  WordEngine(std::string program_dir, std::string data_dir);
  ~WordEngine();  // reaps engine processes that have ended; never waits
  WordEngine(const WordEngine&) = delete;
  WordEngine& operator=(const WordEngine&) = delete;

  void SetEvents(EventPump events) { events_ = std::move(events); }
  void SetWarning(WarningSink warn) { warn_ = std::move(warn); }
  // The two time limits (tests make them short).
  void SetTimeouts(std::chrono::milliseconds command_file_wait,
                   std::chrono::milliseconds answer_wait);
  // Another dictionary base name than data_dir + "quor" (the index rebuild writes a new one).
  void SetDictionary(std::string dictionary) { dictionary_ = std::move(dictionary); }
  // Another folder (ends with "/") for the command file "in.txt" and the answer file "out.txt"
  // than data_dir: a notebook that cannot be written exchanges them in a private folder, and the
  // engine only reads its index.
  void SetExchangeDir(const std::string& dir);

  // Other command and answer files than data_dir + "in.txt" and "out.txt" (full names ending in
  // ".txt"; the engine is given them without it).
  void SetCommandFiles(std::string command_file, std::string answer_file);

  const std::string& CommandFile() const { return command_file_; }
  const std::string& AnswerFile() const { return answer_file_; }
  const std::string& EngineProgram() const { return engine_; }
  const std::string& Dictionary() const { return dictionary_; }
  // The command line SendCommands starts: the four quoted names, single spaces between.
  std::string CommandLine() const;

  // Waits (at most the command-file limit, "Timed out waiting to write dictionary commands")
  // for the previous command file to go while an engine is at work on it, writes `commands`
  // and one more line end as the command file (whole: a temporary file, flushed, renamed),
  // deletes the answer file and starts the engine. True when it was started.
  // A command file that no engine is at work on never makes it wait: one left behind by an
  // engine run of ours that has ended (the engine keeps it after a start-up failure) is
  // deleted; one left by a program that ended is carried out first (FinishLeftoverCommands).
  // Commands that change nothing (`Durability::kSearch`) are not forced to the disk before the
  // engine starts: lost in a crash, they lose nothing, and a search does not wait for the disk.
  enum class Durability { kChanges, kSearch };
  bool SendCommands(std::string_view commands, Durability durability = Durability::kChanges);

  // A command file that no engine is at work on holds index changes that never happened (its
  // program ended before its engine finished). kNone: there is none; kBusy: an engine is at
  // work on it; kCarriedOut: it was handed to the engine, which carried it out; kRefused: the
  // engine could not (the word index is missing or damaged): *message says so, the command
  // file is gone, and the word index must be rebuilt.
  enum class Leftover { kNone, kBusy, kCarriedOut, kRefused };
  Leftover FinishLeftoverCommands(std::string* message);

  // SendCommands, then waits for the answer: the answer file exists and is not empty, and the
  // engine has finished with it (the command file has gone or the engine has ended). False
  // (after a message) when the engine could not be started or the answer did not come in time.
  // Commands sent from inside the wait (the window's events run in it) wait for this engine to
  // finish, and its answer is kept for this call before their engine replaces the file.
  bool RunCommands(std::string_view commands, Durability durability = Durability::kChanges);

  // Reads the answer of the last RunCommands (the answer file, or the answer kept for it); a
  // missing or damaged one gives ok = false after a message.
  Answer ReadAnswer();

  // Runs the search expression `search` (already upper case): fills ResultCount and ResultList
  // and the per-word report. ResultCount is -1 when the search failed (a message has been
  // shown); ResultList then is empty.
  void WordSearch(std::string_view search, std::string* report);

  // Waits until the last engine started has ended (at most the answer limit); its exit status,
  // or -1 when it could not be learned in time.
  int WaitForEngine();

  // The references of the last search (at most kMaxResults) and the engine's count of them.
  std::vector<int32_t> ResultList;
  int32_t ResultCount = -1;

 private:
  bool EngineEnded();  // true when no engine of ours is running (reaps ended ones)
  // The command file written whole and locked: its descriptor, or -1 with *err set (EEXIST:
  // another command file came first).
  int WriteCommandFile(std::string_view commands, Durability durability, int* err);
  bool StartEngine(int lock_fd);  // starts the engine holding the lock; closes lock_fd
  void Track(pid_t pid);          // the engine just started is the last one
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  // Before the answer file is deleted for new commands: the RunCommands call waiting innermost
  // keeps the answer of its engine, which has finished with it.
  void KeepWaitingAnswer();

  std::string program_dir_, data_dir_;
  std::string engine_, dictionary_, command_file_, answer_file_;
  EventPump events_;
  WarningSink warn_ = DefaultWarning;
  std::chrono::milliseconds command_file_wait_ = kCommandFileWait;
  std::chrono::milliseconds answer_wait_ = kAnswerWait;
  bool started_ = false;        // an engine has been started by this object
  std::vector<pid_t> running_;  // engines started and not yet reaped
  pid_t last_pid_ = -1;
  int last_pidfd_ = -1;  // readable once last_pid_ has ended
  int last_status_ = -1;
  // The RunCommands calls waiting, innermost last: each one's answer once it has been read
  // before the file was replaced.
  std::vector<std::optional<std::string>*> answer_waits_;
  std::optional<std::string> kept_answer_;  // ReadAnswer reads it rather than the file
};

}  // namespace quor

#endif  // QUOR_SEARCH_CORE_RUN_ENGINE_H_
