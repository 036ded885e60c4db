// Compaction and a page store through the window's code, killed (and given a failing write) at
// every write-class system call they make, each followed by every kind of next user: the window's
// start, quortool import, check, compact and list, and remind. Every page stored before must read
// as it was, and nothing may be reported sound that is not. strace injects the faults.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "store/quordb.h"
#include "store/record_format.h"
#include "tools/notebook_check.h"
#include "tools/tools_test_util.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using testing::MakeSampleNotebook;
using testing::ReadFile;
using testing::RunQuortool;
using testing::ShellQuote;
using testing::TempDir;
using testing::WriteFile;

// The system calls that change files (or may: an open can create, a lock can be taken).
constexpr const char* kWriteCalls =
    "write,pwrite64,writev,pwritev,pwritev2,fsync,fdatasync,rename,renameat,renameat2,unlink,"
    "unlinkat,ftruncate,truncate,link,linkat,chmod,fchmod,fchmodat,openat,creat,flock";

bool HaveStrace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

std::string CommandLine(const std::vector<std::string>& cmd) {
  std::string line;
  for (const std::string& a : cmd) line += (line.empty() ? "" : " ") + ShellQuote(a);
  return line;
}

struct Step {
  std::string name;
  bool opens_elsewhere = false;  // an open of a file outside the notebook (the program's libraries)
};

// The write-class calls `cmd` makes on the notebook in `dir`, in order.
std::vector<Step> WriteSteps(const std::vector<std::string>& cmd, const std::string& dir,
                             const std::string& tmp) {
  const std::string trace = tmp + "steps.trace";
  std::system(("strace -qq -o " + ShellQuote(trace) + " -e trace=" + kWriteCalls + " " +
               CommandLine(cmd) + " >/dev/null 2>&1")
                  .c_str());
  std::istringstream in(ReadFile(trace));
  std::vector<Step> steps;
  for (std::string line; std::getline(in, line);) {
    size_t paren = line.find('(');
    if (paren == std::string::npos || paren == 0) continue;
    Step step{line.substr(0, paren)};
    step.opens_elsewhere = step.name == "openat" && line.find(dir) == std::string::npos;
    steps.push_back(step);
  }
  return steps;
}

struct Shot {
  bool signaled = false;  // ended by a signal (other than the one injected)
  int exit_code = -1;
  std::string err;
};

// Runs `cmd` with the n-th call of `name` made to do `what` ("signal=KILL", "error=EIO").
Shot RunInjected(const std::vector<std::string>& cmd, const std::string& name, int n,
                 const std::string& what, const std::string& tmp) {
  const std::string err = tmp + "shot.err";
  const int status = std::system(("strace -qq -o /dev/null -e trace=" + name +
                                  " -e inject=" + name + ":" + what + ":when=" + std::to_string(n) +
                                  " " + CommandLine(cmd) + " >/dev/null 2>" + ShellQuote(err))
                                     .c_str());
  Shot shot;
  shot.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // strace ends as its tracee did: a signal shows as one, or as 128 + its number.
  shot.signaled = !WIFEXITED(status) || shot.exit_code >= 128;
  shot.err = ReadFile(err);
  return shot;
}

void CopyFiles(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) {
    if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(to) / e.path().filename());
  }
}

struct Page {
  std::string title, text;
  bool operator==(const Page&) const = default;
};
using Pages = std::map<int32_t, Page>;

// Every page as the window's start reads it: the store opened with its lock, the home page read.
Pages ReadAsTheWindowDoes(const std::string& dir, std::string* error) {
  QuorDB db;
  Pages pages;
  try {
    db.OpenQuor(dir + "quor", true);
    db.MoveHome();
    for (int32_t k = 1; k <= db.Last() + 2; ++k) {
      if (!db.Exists(k)) continue;
      db.SeekQuor(k);
      pages[k] = Page{db.Title(), db.Text()};
    }
  } catch (const QuorError& e) {
    *error = e.what();
  }
  db.CloseQuor();
  return pages;
}

// The pages stored before still read as they were; a page being changed reads as it was or as it
// became (`changing`), and a new page only as it was to be stored (`new_pages`).
void ExpectPagesKept(const std::string& dir, const Pages& before, const Pages& changing,
                     const std::vector<Page>& new_pages) {
  std::string error;
  Pages now = ReadAsTheWindowDoes(dir, &error);
  ASSERT_EQ(error, "");
  for (const auto& [key, page] : before) {
    auto it = now.find(key);
    ASSERT_NE(it, now.end()) << "page " << key << " is gone";
    auto other = changing.find(key);
    if (other != changing.end() && it->second == other->second) continue;
    EXPECT_EQ(it->second, page) << "page " << key;
  }
  for (const auto& [key, page] : now) {
    if (before.count(key)) continue;
    bool known = false;
    for (const Page& p : new_pages) known = known || p == page;
    EXPECT_TRUE(known) << "page " << key << " appeared: " << page.title;
  }
}

struct NextUser {
  const char* name;
  std::function<void(const std::string& dir, const std::string& tmp)> run;
};

// True when every fault check printed is one of the word index (its lines begin "word index: ";
// harmless findings, the advice and the summary line are not faults).
bool OnlyWordIndexFaults(const std::string& out) {
  std::istringstream lines(out);
  std::string line;
  bool any = false;
  while (std::getline(lines, line)) {
    if (line.rfind("harmless: ", 0) == 0 || line.rfind("quortool reindex ", 0) == 0) continue;
    if (line.find(" record copies, ") != std::string::npos) continue;  // the summary
    if (line.rfind("word index: ", 0) != 0) return false;
    any = true;
  }
  return any;
}

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveStrace()) GTEST_SKIP() << "strace is not installed (scripts/setup-deps.sh)";
    dir_ = tmp_.path() + "nb/";
    fs::create_directories(dir_);
    MakeSampleNotebook(dir_);
    WriteFile(tmp_.path() + "page.html", "<title>Imported</title><body>imported</body>");
    std::string error;
    before_ = ReadAsTheWindowDoes(dir_, &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(before_.size(), 4u);
  }

  // Every next user on its own copy of the state `state` left.
  void EveryNextUser(const std::string& state, const Pages& changing,
                     const std::vector<Page>& new_pages) {
    const std::string bin = QUOR_BIN_DIR;
    std::vector<Page> with_import = new_pages;
    with_import.push_back(Page{"Imported", "imported"});
    const NextUser kUsers[] = {
        {"the window's start", [](const std::string&, const std::string&) {}},
        {"quortool import",
         [&](const std::string& dir, const std::string& tmp) {
           auto r = RunQuortool({"import", dir, tmp + "page.html"}, tmp);
           EXPECT_EQ(r.exit_code, 0) << r.err;
         }},
        {"quortool check",
         [&](const std::string& dir, const std::string& tmp) {
           auto r = RunQuortool({"check", dir}, tmp);
           // A store cut short before the word index heard of it leaves the index behind the
           // pages: a fault of the word index only, which reindex mends.
           EXPECT_TRUE(r.exit_code == 0 || OnlyWordIndexFaults(r.out)) << r.out;
           // What check called sound is sound on disk.
           CheckReport disk =
               CheckNotebookFiles(ReadFile(dir + "quor.qdb"), ReadFile(dir + "quor.ix0"));
           EXPECT_TRUE(disk.sound()) << disk.faults.front();
         }},
        {"quortool compact",
         [&](const std::string& dir, const std::string& tmp) {
           auto r = RunQuortool({"compact", dir}, tmp);
           EXPECT_EQ(r.exit_code, 0) << r.err;
         }},
        {"quortool list",
         [&](const std::string& dir, const std::string& tmp) {
           auto r = RunQuortool({"list", dir}, tmp);
           EXPECT_EQ(r.exit_code, 0) << r.err;
           for (const auto& [key, page] : before_) {
             EXPECT_NE(r.out.find(std::to_string(key) + "\t"), std::string::npos) << r.out;
           }
         }},
        {"remind",
         [&](const std::string& dir, const std::string&) {
           const int status = std::system(
               (ShellQuote(bin + "/remind") + " " + ShellQuote(dir) + " >/dev/null 2>&1").c_str());
           EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
           EXPECT_TRUE(fs::exists(dir + "reminder.kzd"));
         }},
    };
    for (const NextUser& user : kUsers) {
      SCOPED_TRACE(std::string("then ") + user.name);
      const std::string dir = tmp_.path() + "user/";
      CopyFiles(state, dir);
      user.run(dir, tmp_.path());
      ExpectPagesKept(dir, before_, changing, with_import);
    }
  }

  // `cmd` (with the notebook directory as "DIR") killed, and given a failing write, at each of
  // its write-class calls, each followed by every next user.
  void AtEveryStep(std::vector<std::string> cmd, const Pages& changing,
                   const std::vector<Page>& new_pages) {
    for (std::string& a : cmd) {
      if (a == "DIR") a = dir_;
    }
    const std::string pristine = tmp_.path() + "pristine/";
    CopyFiles(dir_, pristine);
    const std::vector<Step> steps = WriteSteps(cmd, dir_, tmp_.path());
    ASSERT_GT(steps.size(), 5u);
    CopyFiles(pristine, dir_);
    std::map<std::string, int> seen;
    for (const Step& step : steps) {
      const std::string& name = step.name;
      const int n = ++seen[name];
      // Before the program has touched the notebook, a kill or a failing open changes nothing.
      if (step.opens_elsewhere) continue;
      const bool writes = name == "write" || name == "pwrite64";
      for (const char* what : {"signal=KILL", "error=EIO", "error=ENOSPC"}) {
        if (std::string(what) == "error=ENOSPC" && !writes) continue;
        SCOPED_TRACE(name + " #" + std::to_string(n) + " " + what);
        CopyFiles(pristine, dir_);
        Shot shot = RunInjected(cmd, name, n, what, tmp_.path());
        if (std::string(what) != "signal=KILL") {
          // A failing write ends in order, with a message when it failed.
          EXPECT_FALSE(shot.signaled) << shot.err;
          if (shot.exit_code != 0) EXPECT_NE(shot.err, "");
        }
        EveryNextUser(dir_, changing, new_pages);
        if (HasFatalFailure() || ::testing::Test::HasFailure()) return;
      }
    }
  }

  TempDir tmp_;
  std::string dir_;
  Pages before_;
};

TEST_F(CrashTest, CompactionAtEveryStep) {
  AtEveryStep({std::string(QUOR_BIN_DIR) + "/quortool", "compact", "DIR"}, {}, {});
}

TEST_F(CrashTest, PageStoreOfTheWindowAtEveryStep) {
  Pages changing = {{4, Page{"Four", "fourth"}}};
  AtEveryStep({std::string(QUOR_BIN_DIR) + "/quor_store_writer", "DIR", "edit", "4", "fourth",
               "new", "New", "new page"},
              changing, {Page{"New", "new page"}});
}

}  // namespace
}  // namespace quor
