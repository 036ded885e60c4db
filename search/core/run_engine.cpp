#include "search/core/run_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/argv.h"

extern char** environ;

namespace quor {

namespace {

using Clock = std::chrono::steady_clock;

// -1 when the file does not exist.
long long FileSize(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

bool FileExists(const std::string& name) { return FileSize(name) >= 0; }

// Checks often at first (an engine run takes a millisecond or two), then less often, so a
// long wait does not keep a core busy. With a pidfd of the engine the pause ends as soon as
// the engine ends.
class Backoff {
 public:
  void Pause(int pidfd = -1) {
    if (pidfd >= 0) {
      struct pollfd p = {pidfd, POLLIN, 0};
      int ms = static_cast<int>(std::max<int64_t>(1, delay_.count() / 1000));
      ::poll(&p, 1, ms);
    } else {
      std::this_thread::sleep_for(delay_);
    }
    delay_ = std::min(delay_ * 2, std::chrono::microseconds(10000));
  }

 private:
  std::chrono::microseconds delay_{50};
};

// A descriptor that becomes readable when the process ends; -1 where the system has none.
int OpenPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#endif
  (void)pid;
  return -1;
}

bool ParseNumber(std::string_view text, int32_t* out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, *out);
  return ec == std::errc() && end == last;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

// Starts the program named by the command line; 0 or the error number.
int Spawn(const std::string& command_line, pid_t* pid_out) {
  std::vector<std::string> args;
  if (MakeArgcArgv(command_line, &args) == 0 || args[0].empty()) return ENOENT;
  args[0] = UnquoteArgument(args[0]);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0 && pid_out != nullptr) *pid_out = pid;
  return rc;
}

}  // namespace

void DefaultWarning(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c != '\r') shown.push_back(c);
  }
  std::cerr << shown << '\n';
}

void KillFile(const std::string& name) { ::unlink(name.c_str()); }

bool RunHidden(const std::string& command_line, const WarningSink& warn, pid_t* pid) {
  int rc = Spawn(command_line, pid);
  if (rc == 0) return true;
  warn("Could not run this command:\r\n" + command_line + "\r\n" + std::strerror(rc));
  return false;
}

bool RunProgram(const std::string& command_line, const std::string& name, const WarningSink& warn,
                pid_t* pid) {
  if (Spawn(command_line, pid) == 0) return true;
  warn("Could not start " + name);
  return false;
}

bool WaitForFile(const std::string& name, const EventPump& events, std::chrono::milliseconds limit,
                 const WarningSink& warn) {
  const auto deadline = Clock::now() + limit;
  Backoff backoff;
  for (;;) {
    if (events) events();
    if (FileSize(name) > 0) return true;
    if (Clock::now() >= deadline) {
      warn("Timed out waiting for the file:\r\n" + name);
      return false;
    }
    backoff.Pause();
  }
}

Answer ParseAnswer(std::string_view text, std::string* err) {
  Answer answer;
  std::vector<std::string> lines = Lines(text);
  if (lines.empty()) {
    *err = "The answer of the word index engine is empty.";
    return answer;
  }
  std::size_t count_line = 0;
  if (lines[0] != "-1") {
    // A search answer: "$X", the report lines, "$L", the count. An update answer starts
    // with "$L" directly.
    std::size_t i = lines[0] == "$L" ? 0 : 1;
    std::vector<std::string> report;
    for (; i < lines.size() && lines[i] != "$L"; ++i) report.push_back(lines[i]);
    if (i >= lines.size()) {
      *err = "The answer of the word index engine is damaged:\r\nit has no reference count.";
      return answer;
    }
    count_line = i + 1;
    for (std::size_t k = 0; k < report.size(); ++k) {
      if (k > 0) answer.report += ", ";
      answer.report += report[k];
    }
  }
  if (count_line >= lines.size()) {
    *err = "The answer of the word index engine is damaged:\r\nit has no reference count.";
    return answer;
  }
  if (!ParseNumber(lines[count_line], &answer.count)) {
    *err = "The answer of the word index engine is damaged:\r\nthe count \"" + lines[count_line] +
           "\" is not a number.";
    answer.count = -1;
    return answer;
  }
  if (answer.count < 0) {
    if (count_line + 1 < lines.size()) answer.error = lines[count_line + 1];
  } else {
    answer.rest.assign(lines.begin() + static_cast<std::ptrdiff_t>(count_line + 1), lines.end());
  }
  answer.ok = true;
  return answer;
}

WordEngine::WordEngine(std::string program_dir, std::string data_dir)
    : program_dir_(std::move(program_dir)),
      data_dir_(std::move(data_dir)),
      exchange_dir_(data_dir_),
      engine_(program_dir_ + "quorwd"),
      dictionary_(data_dir_ + "quor"),
      command_file_(data_dir_ + "in.txt"),
      answer_file_(data_dir_ + "out.txt") {}

WordEngine::~WordEngine() {
  EngineEnded();
  if (last_pidfd_ >= 0) ::close(last_pidfd_);
}

void WordEngine::SetTimeouts(std::chrono::milliseconds command_file_wait,
                             std::chrono::milliseconds answer_wait) {
  command_file_wait_ = command_file_wait;
  answer_wait_ = answer_wait;
}

void WordEngine::SetExchangeDir(const std::string& dir) {
  exchange_dir_ = dir;
  command_file_ = exchange_dir_ + "in.txt";
  answer_file_ = exchange_dir_ + "out.txt";
}

std::string WordEngine::CommandLine() const {
  return "\"" + engine_ + "\" \"" + dictionary_ + "\" \"" + exchange_dir_ + "in\" \"" +
         exchange_dir_ + "out\"";
}

bool WordEngine::EngineEnded() {
  // Reap every engine of ours that has ended; the last one's status is kept.
  for (auto it = running_.begin(); it != running_.end();) {
    int status = 0;
    pid_t r = ::waitpid(*it, &status, WNOHANG);
    // A program that lets the system reap its children gets ECHILD: the process itself tells.
    if (r == 0 || (r < 0 && errno == ECHILD && ::kill(*it, 0) == 0)) {
      ++it;
      continue;
    }
    if (*it == last_pid_) {
      last_status_ = r == *it && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (last_pidfd_ >= 0) ::close(last_pidfd_);
      last_pidfd_ = -1;
    }
    it = running_.erase(it);
  }
  return running_.empty();
}

bool WordEngine::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  Backoff backoff;
  for (;;) {
    if (done()) return true;
    if (events_) events_();
    if (Clock::now() >= deadline) return done();
    backoff.Pause(last_pidfd_);
  }
}

bool WordEngine::SendCommands(std::string_view commands) {
  // The engine deletes the command file when it has finished, so its presence means an engine
  // is still busy. One of ours that has ended and left it (after a start-up failure) is done.
  bool free = WaitUntil(
      [this] {
        if (!FileExists(command_file_)) return true;
        if (started_ && EngineEnded()) {
          KillFile(command_file_);
          return !FileExists(command_file_);
        }
        return false;
      },
      command_file_wait_);
  if (!free) {
    warn_("Timed out waiting to write dictionary commands");
    return false;
  }

  {
    std::ofstream out(command_file_, std::ios::binary | std::ios::trunc);
    out.write(commands.data(), static_cast<std::streamsize>(commands.size()));
    out.write("\r\n", 2);
    out.close();
    if (!out) {
      KillFile(command_file_);
      warn_("Could not write the command file:\r\n" + command_file_);
      return false;
    }
  }
  KillFile(answer_file_);

  pid_t pid = -1;
  if (!RunHidden(CommandLine(), warn_, &pid)) {
    KillFile(command_file_);
    return false;
  }
  started_ = true;
  if (last_pidfd_ >= 0) ::close(last_pidfd_);
  last_pid_ = pid;
  last_pidfd_ = OpenPidfd(pid);
  last_status_ = -1;
  running_.push_back(pid);
  return true;
}

bool WordEngine::RunCommands(std::string_view commands) {
  if (!SendCommands(commands)) return false;
  // The answer is complete once the engine has let go of it: the command file goes only after
  // the answer file is closed, and an engine that has ended has closed everything.
  bool done = WaitUntil(
      [this] {
        if (EngineEnded()) return true;
        return FileSize(answer_file_) > 0 && !FileExists(command_file_);
      },
      answer_wait_);
  if (!done) {
    warn_("Timed out waiting for the file:\r\n" + answer_file_);
    return false;
  }
  // An engine that ended early keeps its command file; it would hold up the next run.
  if (EngineEnded()) KillFile(command_file_);
  if (FileSize(answer_file_) <= 0) {
    warn_("The word index engine ended without an answer:\r\n" + answer_file_);
    return false;
  }
  return true;
}

Answer WordEngine::ReadAnswer() {
  std::ifstream in(answer_file_, std::ios::binary);
  if (!in) {
    warn_("Could not open the answer file:\r\n" + answer_file_);
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string err;
  Answer answer = ParseAnswer(text.str(), &err);
  if (!answer.ok) warn_(err);
  return answer;
}

void WordEngine::WordSearch(std::string_view search, std::string* report) {
  ResultList.clear();
  ResultCount = -1;
  report->clear();
  // The text goes out as one data line: a line end or a "$" (which starts a command at the
  // beginning of a line or of a 127-byte piece) would let the text change what the command
  // file does. Neither can be part of a word, so a space reads the same.
  std::string line(search);
  for (char& c : line) {
    if (c == '\r' || c == '\n' || c == '$' || c == '\0') c = ' ';
  }
  if (!RunCommands("$X\r\n" + line + "\r\n$L\r\n")) return;
  Answer answer = ReadAnswer();
  if (!answer.ok) return;
  *report = answer.report;
  if (answer.count < 0) {
    ResultCount = answer.count;
    warn_("Error code " + std::to_string(answer.count) + "\r\n" + answer.error);
    return;
  }
  for (const std::string& ref_line : answer.rest) {
    if (ResultList.size() >= static_cast<std::size_t>(kMaxResults)) {
      warn_("More than " + std::to_string(kMaxResults) + " references");
      break;
    }
    int32_t ref = 0;
    if (!ParseNumber(ref_line, &ref)) {
      ResultList.clear();
      warn_("The answer of the word index engine is damaged:\r\nthe reference \"" + ref_line +
            "\" is not a number.");
      return;
    }
    ResultList.push_back(ref);
  }
  ResultCount = answer.count;
}

int WordEngine::WaitForEngine() {
  if (!WaitUntil([this] { return EngineEnded(); }, answer_wait_)) return -1;
  return last_status_;
}

}  // namespace quor
