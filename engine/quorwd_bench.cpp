// Benchmark, run by hand: quorwd_bench BIN_DIR [PAGES]. Builds a synthetic notebook word index
// (pages of about 150 distinct words drawn from a Zipf-like vocabulary) with one engine run,
// then times single-page updates and searches as whole processes, as the notebook runs them.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/index_files.h"

// Passed to posix_spawn so that the engine process inherits the benchmark's own environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady_clock duration to fractional milliseconds, so sub-millisecond runs still show.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void WriteText(const std::string& path, const std::string& text) {
  // Binary mode and truncation keep the CR LF line ends exactly as built and drop any earlier
  // command file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// CPU milliseconds (user + system) of the last engine process.
double last_cpu_ms = 0;

// One engine process; returns the elapsed milliseconds (negative on failure).
double RunEngine(const std::string& engine, const std::string& dir, const std::string& commands) {
  // The engine takes base names without ".txt", so the commands go to in.txt while the arguments
  // name "in", "out" and the index base "quor".
  WriteText(dir + "in.txt", commands);
  std::vector<std::string> args = {engine, dir + "quor", dir + "in", dir + "out"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The clock starts before the spawn, so each timing includes process start-up and index opening,
  // not just the commands.
  auto t0 = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  struct rusage ru;
  // wait4 fills the child's resource usage. The CPU time adds user and system parts; for example 0
  // s with 1500 µs user and 500 µs system gives 2 ms.
  wait4(pid, &status, 0, &ru);
  double ms = Ms(Clock::now() - t0);
  last_cpu_ms = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
                (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  // A spawn error and a nonzero exit status both give -1.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// Writes rank + 17 in base 16, least significant digit first, one two-letter syllable per digit.
// The +17 makes every word at least two syllables long; rank 0 gives 17, which is "LO" then "LO",
// so "LOLO". Distinct ranks always give distinct words.
std::string WordName(int rank) {
  static const char* syll[] = {"KA", "LO", "MI", "NE", "RU", "SA", "TO", "VE", "BI", "DU",
                               "GE", "HO", "PI", "FA", "ZE", "WO"};
  std::string w;
  int r = rank + 17;
  while (r > 0) {
    w += syll[r % 16];
    r /= 16;
  }
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quorwd_bench BIN_DIR [PAGES]\n");
    return 2;
  }
  const std::string engine = std::string(argv[1]) + "/quorwd";
  const int pages = argc > 2 ? std::atoi(argv[2]) : 10000;
  // The folder name contains a space, so the engine also gets paths with spaces.
  const std::string dir =
      (std::filesystem::temp_directory_path() / "quorwd bench").string() + "/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  // Zipf-like ranks over 120,000 words.
  std::mt19937 rng(42);
  const int vocab = 120000;
  std::vector<double> cdf(vocab);
  double sum = 0;
  // Cumulative weights 1/(i+1)^1.05. lower_bound on a uniform draw in [0, sum) picks rank i with
  // probability proportional to its weight, so rank 0 is the most frequent word.
  for (int i = 0; i < vocab; ++i) cdf[i] = (sum += 1.0 / std::pow(i + 1, 1.05));
  std::uniform_real_distribution<double> u(0, sum);
  auto word = [&] {
    return WordName(static_cast<int>(std::lower_bound(cdf.begin(), cdf.end(), u(rng)) - cdf.begin()));
  };
  std::vector<std::vector<std::string>> page_words(pages);
  size_t total = 0;
  for (auto& pw : page_words) {
    // Draws repeat, so the 260 lines of a page include duplicates.
    for (int k = 0; k < 260; ++k) pw.push_back(word());  // ~150 distinct after merging
    total += pw.size();
  }

  // With "keep" as the third argument, only the rebuild command file is written, and the program
  // exits without running the engine.
  const bool keep = argc > 3 && std::string(argv[3]) == "keep";
  // Without "keep", the rebuild runs twice, each time from a freshly emptied index, and both
  // timings are printed.
  for (int round = 0; round < (keep ? 1 : 2); ++round) {
    quor::CreateEmptyIndex(dir + "quor");
    std::string cmds;
    for (int p = 0; p < pages; ++p) {
      // Each page has an empty before set, the after set of its words and $U with the 1-based page
      // number.
      cmds += "$-\r\n$+\r\n";
      for (auto& w : page_words[p]) cmds += w + "\r\n";
      cmds += "$U" + std::to_string(p + 1) + "\r\n";
    }
    if (keep) {
      WriteText(dir + "in.txt", cmds);
      std::printf("rebuild command file left in %s\n", dir.c_str());
      return 0;
    }
    double ms = RunEngine(engine, dir, cmds);
    std::printf("rebuild of %d pages (%zu word lines, %.1f MB of commands): %.0f ms (cpu %.0f ms)\n",
                pages, total, cmds.size() / 1e6, ms, last_cpu_ms);
  }
  for (const char* ext : {".ixA", ".ixB", ".ixC"}) {
    std::printf("  %s %.2f MB\n", ext, std::filesystem::file_size(dir + "quor" + ext) / 1e6);
  }

  // Page updates: a changed page (a few words differ) and a new page.
  auto time_many = [&](const char* what, int n, auto make) {
    double best = 1e9, sum_ms = 0, cpu = 0;
    for (int i = 0; i < n; ++i) {
      double ms = RunEngine(engine, dir, make(i));
      best = std::min(best, ms);
      sum_ms += ms;
      cpu += last_cpu_ms;
    }
    std::printf("%-34s mean %.2f ms, best %.2f ms, cpu mean %.2f ms\n", what, sum_ms / n, best,
                cpu / n);
  };
  // The before set is the page as stored; the after set drops its first three lines and adds two
  // new draws. Pages are visited as i*37 % pages; with 10000 pages, i = 2 updates page 75.
  time_many("update of an edited page", 50, [&](int i) {
    auto& pw = page_words[static_cast<size_t>(i * 37 % pages)];
    std::string c = "$-\r\n";
    for (auto& w : pw) c += w + "\r\n";
    c += "$+\r\n";
    for (size_t k = 3; k < pw.size(); ++k) c += pw[k] + "\r\n";
    c += word() + "\r\n" + word() + "\r\n$U" + std::to_string(i * 37 % pages + 1) + "\r\n\r\n";
    return c;
  });
  // Page numbers start after the rebuilt ones, at pages + 1 + i.
  time_many("update of a new page", 50, [&](int i) {
    std::string c = "$-\r\n$+\r\n";
    for (int k = 0; k < 260; ++k) c += word() + "\r\n";
    return c + "$U" + std::to_string(pages + 1 + i) + "\r\n\r\n";
  });
  const std::string a = WordName(3), b = WordName(40), c = WordName(700);
  // A prefix query: the first three letters of the rank-5 word, searched with a trailing "?".
  const std::string pre = WordName(5).substr(0, 3);
  for (const std::string& q : {a, a + " AND " + b, a + " OR " + b + " NOT " + c, pre + "?"}) {
    time_many(("search " + q).c_str(), 50,
              [&](int) { return "$X\r\n" + q + "\r\n$L\r\n\r\n"; });
  }
  // An empty command file measures start-up and the answer file alone.
  time_many("empty command file (start-up)", 50, [&](int) { return std::string(); });
  std::filesystem::remove_all(dir);
  return 0;
}
