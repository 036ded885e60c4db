#include "search/core/run_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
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

// The whole file in *text (empty when it cannot be read); false when it cannot be opened.
bool ReadFileText(const std::string& name, std::string* text) {
  text->clear();
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::ostringstream whole;
  whole << in.rdbuf();
  *text = whole.str();
  return true;
}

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

// Starts the program named by the command line; 0 or the error number. A `keep_fd` other than
// -1 stays open in the program (it holds the lock of the command file while the engine runs).
int Spawn(const std::string& command_line, pid_t* pid_out, int keep_fd = -1) {
  std::vector<std::string> args;
  if (MakeArgcArgv(command_line, &args) == 0 || args[0].empty()) return ENOENT;
  args[0] = UnquoteArgument(args[0]);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The same number twice clears close-on-exec for the program only.
  if (keep_fd >= 0) posix_spawn_file_actions_adddup2(&actions, keep_fd, keep_fd);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0 && pid_out != nullptr) *pid_out = pid;
  return rc;
}

// The command file's name as the engine takes it: without ".txt" (the engine appends it).
std::string WithoutTxt(const std::string& name) {
  constexpr std::string_view kTxt = ".txt";
  if (name.size() >= kTxt.size() &&
      name.compare(name.size() - kTxt.size(), kTxt.size(), kTxt) == 0) {
    return name.substr(0, name.size() - kTxt.size());
  }
  return name;
}

// Opens the command file and takes its lock without waiting; -1 when it is not there or an
// engine holds the lock. The descriptor names the file now under that name.
int LockCommandFile(const std::string& name) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return -1;
    }
    // The engine may have deleted it and another program written a new one meanwhile.
    struct stat held, now;
    if (::fstat(fd, &held) == 0 && ::stat(name.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
        held.st_dev == now.st_dev) {
      return fd;
    }
    ::close(fd);
  }
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool EngineAtWork(const std::string& command_file) {
  int fd = ::open(command_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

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
  SetCommandFiles(dir + "in.txt", dir + "out.txt");
}

std::string WordEngine::CommandLine() const {
  return "\"" + engine_ + "\" \"" + dictionary_ + "\" \"" + WithoutTxt(command_file_) + "\" \"" +
         WithoutTxt(answer_file_) + "\"";
}

void WordEngine::SetCommandFiles(std::string command_file, std::string answer_file) {
  command_file_ = std::move(command_file);
  answer_file_ = std::move(answer_file);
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

int WordEngine::WriteCommandFile(std::string_view commands, Durability durability, int* err) {
  // Written whole under a name of this process, flushed and locked, then given its real name only
  // when no other command file has appeared: a command file is always complete, and one that
  // exists is always locked while its engine is still to come or at work.
  const std::string tmp = command_file_ + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  bool ok = WriteAll(fd, commands) && WriteAll(fd, "\r\n") &&
            (durability == Durability::kSearch || ::fdatasync(fd) == 0) &&
            ::flock(fd, LOCK_EX) == 0;
  if (ok) {
    ok = ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, command_file_.c_str(), RENAME_NOREPLACE) == 0;
    if (!ok && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without the no-replace rename: a hard link refuses an existing name too;
      // one without hard links either (FAT) gets a plain rename after a last look.
      ok = ::link(tmp.c_str(), command_file_.c_str()) == 0;
      if (ok) {
        ::unlink(tmp.c_str());
      } else if (errno == EPERM || errno == EOPNOTSUPP) {
        if (FileExists(command_file_)) {
          errno = EEXIST;
        } else {
          ok = ::rename(tmp.c_str(), command_file_.c_str()) == 0;
        }
      }
    }
  }
  if (!ok) {
    *err = errno;
    ::unlink(tmp.c_str());
    ::close(fd);
    return -1;
  }
  return fd;
}

void WordEngine::Track(pid_t pid) {
  started_ = true;
  if (last_pidfd_ >= 0) ::close(last_pidfd_);
  last_pid_ = pid;
  last_pidfd_ = OpenPidfd(pid);
  last_status_ = -1;
  running_.push_back(pid);
}

bool WordEngine::StartEngine(int lock_fd) {
  pid_t pid = -1;
  int rc = Spawn(CommandLine(), &pid, lock_fd);
  if (rc != 0) {
    KillFile(command_file_);
    ::close(lock_fd);
    warn_("Could not run this command:\r\n" + CommandLine() + "\r\n" + std::strerror(rc));
    return false;
  }
  ::close(lock_fd);  // the engine holds the lock from now on, until it ends
  Track(pid);
  return true;
}

bool WordEngine::SendCommands(std::string_view commands, Durability durability) {
  // A command file that exists belongs to an engine run still to come or at work (it holds the
  // file's lock), or to a run that ended without finishing it. Only the first is waited for.
  const auto deadline = Clock::now() + command_file_wait_;
  Backoff backoff;
  for (;;) {
    if (!FileExists(command_file_)) {
      int err = 0;
      int fd = WriteCommandFile(commands, durability, &err);
      if (fd >= 0) {
        KeepWaitingAnswer();
        KillFile(answer_file_);
        return StartEngine(fd);
      }
      if (err != EEXIST) {
        warn_("Could not write the command file:\r\n" + command_file_ + "\r\n" +
              std::strerror(err));
        return false;
      }
      continue;  // another program's command file came first
    }
    if (!EngineAtWork(command_file_)) {
      if (started_ && EngineEnded()) {
        // Our own engine kept it after a failure it has reported in its answer.
        KillFile(command_file_);
      } else {
        // Left by a program that ended while its engine ran: its changes are still to be made.
        std::string message;
        if (FinishLeftoverCommands(&message) == Leftover::kRefused) warn_(message);
      }
      if (!FileExists(command_file_)) continue;
      // It could not be removed (a folder that refuses it): the time limit holds.
    }
    if (events_) events_();
    if (Clock::now() >= deadline) {
      warn_("Timed out waiting to write dictionary commands");
      return false;
    }
    backoff.Pause(last_pidfd_);
  }
}

WordEngine::Leftover WordEngine::FinishLeftoverCommands(std::string* message) {
  message->clear();
  int fd = LockCommandFile(command_file_);
  if (fd < 0) return FileExists(command_file_) ? Leftover::kBusy : Leftover::kNone;
  KeepWaitingAnswer();
  KillFile(answer_file_);
  pid_t pid = -1;
  int rc = Spawn(CommandLine(), &pid, fd);
  if (rc != 0) {
    // Without an engine its changes cannot be made; only a rebuild brings them back.
    KillFile(command_file_);
    ::close(fd);
    *message = "Could not run this command:\r\n" + CommandLine() + "\r\n" + std::strerror(rc);
    return Leftover::kRefused;
  }
  ::close(fd);
  Track(pid);
  const int status = WaitForEngine();
  if (status == 0) return Leftover::kCarriedOut;
  if (status < 0 && !EngineEnded()) return Leftover::kBusy;
  // The engine keeps a command file it could not carry out; the word index is missing or
  // damaged, and only a rebuild brings it back in step with the pages.
  if (!EngineAtWork(command_file_)) KillFile(command_file_);
  *message =
      "The word index could not take the changes left over from an earlier run (the "
      "word index engine ended with exit status " +
      std::to_string(status) + "): the word index must be rebuilt.";
  return Leftover::kRefused;
}

void WordEngine::KeepWaitingAnswer() {
  // Commands are only written once the command file has gone, so the engine of the waiting call
  // has finished: its answer is whole, or missing when it failed.
  if (answer_waits_.empty() || *answer_waits_.back()) return;
  std::string text;
  ReadFileText(answer_file_, &text);
  *answer_waits_.back() = std::move(text);
}

bool WordEngine::RunCommands(std::string_view commands, Durability durability) {
  kept_answer_.reset();
  if (!SendCommands(commands, durability)) return false;
  std::optional<std::string> kept;
  answer_waits_.push_back(&kept);
  struct Unlist {
    std::vector<std::optional<std::string>*>& waits;
    ~Unlist() { waits.pop_back(); }
  } unlist{answer_waits_};
  // The answer is complete once the engine has let go of it: the command file goes only after
  // the answer file is closed, and an engine that has ended has closed everything.
  bool done = WaitUntil(
      [this, &kept] {
        if (kept || EngineEnded()) return true;
        return FileSize(answer_file_) > 0 && !FileExists(command_file_);
      },
      answer_wait_);
  if (kept) {
    // Commands sent during the wait have replaced the answer file; this call's answer was kept.
    if (kept->empty()) {
      warn_("The word index engine ended without an answer:\r\n" + answer_file_);
      return false;
    }
    kept_answer_ = std::move(kept);
    return true;
  }
  if (!done) {
    warn_("Timed out waiting for the file:\r\n" + answer_file_);
    return false;
  }
  // An engine that ended early keeps its command file; it would hold up the next run.
  if (EngineEnded() && !EngineAtWork(command_file_)) KillFile(command_file_);
  if (FileSize(answer_file_) <= 0) {
    warn_("The word index engine ended without an answer:\r\n" + answer_file_);
    return false;
  }
  return true;
}

Answer WordEngine::ReadAnswer() {
  std::string text;
  if (kept_answer_) {
    text = std::move(*kept_answer_);
    kept_answer_.reset();
  } else if (!ReadFileText(answer_file_, &text)) {
    warn_("Could not open the answer file:\r\n" + answer_file_);
    return {};
  }
  std::string err;
  Answer answer = ParseAnswer(text, &err);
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
  if (!RunCommands("$X\r\n" + line + "\r\n$L\r\n", Durability::kSearch)) return;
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
