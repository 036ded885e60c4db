/*
 * Helpers shared by quortool's subcommands: notebook paths, argument checks, page-number parsing,
 * a progress bar on standard error, a password prompt on the terminal, whole-file reads, message
 * flattening and directory syncing. Errors in arguments throw UsageError and errors in files throw
 * std::runtime_error with the path.
 */
#include "tools/quortool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quor {

namespace {
constexpr int32_t kMaxRecordNumberArg = 999999;
constexpr int kBarWidth = 40;
constexpr std::size_t kMaxPasswordLength = 1024;
}  // namespace

// An empty dir becomes "./". "a" becomes "a/" and "a/" is unchanged.
std::string DirValue(std::string_view dir) {
  std::string d(dir);
  if (d.empty()) d = ".";
  if (d.back() != '/') d += '/';
  return d;
}

std::string QuorBase(std::string_view dir) { return DirValue(dir) + "quor"; }

void ExpectArgs(const std::vector<std::string>& args, std::size_t min, std::size_t max) {
  if (args.size() < min) throw UsageError("missing argument");
  if (args.size() > max) throw UsageError("too many arguments");
}

int32_t ParseRecordNumber(std::string_view text) {
  int32_t n = 0;
  // At most six digits keeps n at or below 999999, so the loop cannot overflow. "0" and "000000"
  // are then rejected by the range check.
  if (text.empty() || text.size() > 6) throw UsageError("not a page number: " + std::string(text));
  for (char c : text) {
    if (c < '0' || c > '9') throw UsageError("not a page number: " + std::string(text));
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMaxRecordNumberArg) {
    throw UsageError("not a page number: " + std::string(text));
  }
  return n;
}

ProgressBar::ProgressBar(std::string label, int64_t total)
    : label_(std::move(label)), total_(total), on_(total >= kMinTotal && isatty(STDERR_FILENO)) {}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Clear() {
  // "\r\033[K" returns to the line start and erases it. It is printed only when a bar was drawn.
  if (on_ && last_permille_ >= 0) std::fprintf(stderr, "\r\033[K");
  last_permille_ = -1;
}

void ProgressBar::Update(int64_t done) {
  if (!on_ || total_ <= 0) return;
  if (done > total_) done = total_;
  // For example, done 150 of 400 gives 375 permille and 375*40/1000 = 15 filled cells. Redrawing
  // only on a change of permille bounds the output to about a thousand draws.
  int permille = static_cast<int>(done * 1000 / total_);
  if (permille == last_permille_) return;
  last_permille_ = permille;
  int filled = permille * kBarWidth / 1000;
  std::string bar(filled, '#');
  bar.append(kBarWidth - filled, '.');
  std::fprintf(stderr, "\r%s [%s] %lld/%lld", label_.c_str(), bar.c_str(),
               static_cast<long long>(done), static_cast<long long>(total_));
  std::fflush(stderr);
}

std::optional<std::string> ReadPasswordFromTerminal(const std::string& prompt) {
  // /dev/tty reaches the terminal even when standard input is redirected.
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  termios old_mode{};
  bool have_mode = tcgetattr(fd, &old_mode) == 0;
  if (!have_mode) {
    close(fd);
    return std::nullopt;
  }
  termios quiet = old_mode;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // Echo is off but the newline still echoes, so the prompt line ends after the password.
  quiet.c_lflag |= ECHONL;
  (void)!write(fd, prompt.data(), prompt.size());
  // TCSAFLUSH also discards input typed before the prompt.
  tcsetattr(fd, TCSAFLUSH, &quiet);
  std::string password;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n' && c != '\r') {
    // Bytes past 1024 are read and dropped, so the whole line is still consumed.
    if (password.size() < kMaxPasswordLength) password += c;
  }
  tcsetattr(fd, TCSAFLUSH, &old_mode);
  close(fd);
  return password;
}

std::string ReadWholeFile(const std::string& path) {
  struct stat st {};
  // A directory is reported plainly here, before opening.
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw std::runtime_error("cannot read " + path + ": it is a directory");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  std::ostringstream out;
  // Reaching end of file is the normal end, so only bad() counts as a read failure.
  out << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return std::move(out).str();
}

std::string ReadWholeFd(int fd, const std::string& path) {
  std::string out;
  char buf[65536];
  for (off_t at = 0;;) {
    // pread reads at explicit offsets from 0 and does not depend on the descriptor's position.
    // EINTR retries.
    ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return out;
}

std::string OneLine(std::string text) {
  // For example, "A\r\nB" becomes "A: B".
  for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.replace(p, 2, ": ");
  return text;
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // lstat counts a symbolic link as existing even when its target does not exist.
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace quor
