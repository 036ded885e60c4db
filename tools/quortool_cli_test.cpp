// quortool as a program: exit codes, messages and the subcommands end to end.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <regex>

#include "store/cp1252.h"
#include "store/quordb.h"
#include "tools/import_links.h"
#include "tools/tools_test_util.h"

namespace quor {
namespace {

using testing::AddPage;
using testing::MakeSampleNotebook;
using testing::ReadFile;
using testing::RunQuortool;
using testing::ShellQuote;
using testing::TempDir;
using testing::WriteFile;

// Fixture for every test below: each test gets its own TempDir, and Run hands the arguments and
// that directory's path to RunQuortool. tmp_.path() ends in a separator, since the tests append
// file names such as "quor.qdb" to it directly.
class QuortoolTest : public ::testing::Test {
 protected:
  testing::RunResult Run(const std::vector<std::string>& args) {
    return RunQuortool(args, tmp_.path());
  }
  TempDir tmp_;
};

// Both halves of the command-line contract: --help exits 0 and names every usage line and the
// exit-status legend, and each malformed command line exits 2.
TEST_F(QuortoolTest, UsageErrorsExitWithTwo) {
  auto help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* word :
       {"create DIR", "check DIR", "compact DIR", "import DIR FILE...", "export DIR OUTDIR",
        "list DIR", "show DIR N", "repair DIR", "history DIR N", "--version K", "Exit status: 0"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case kCases[] = {
      {{}, ""},
      {{"frobnicate"}, "quortool: unknown command \"frobnicate\" (quortool --help lists them)\n"},
      {{"check"}, "quortool: missing argument\nusage: quortool check DIR\n"},
      {{"list", "a", "b"}, "quortool: too many arguments\nusage: quortool list DIR\n"},
      {{"import", "a"}, "quortool: missing argument\nusage: quortool import DIR FILE...\n"},
      {{"show", "a", "12x"}, "quortool: not a page number: 12x\nusage: quortool show DIR N [--version K]\n"},
      {{"show", "a", "1000000"},
       "quortool: not a page number: 1000000\nusage: quortool show DIR N [--version K]\n"},
  };
  for (const Case& c : kCases) {
    auto r = Run(c.args);
    EXPECT_EQ(r.exit_code, 2);
    // The other cases must match stderr exactly, including the second line that repeats the
    // subcommand's usage.
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
  }
  // rfind with position 0 is a prefix test: the help written to stderr begins with the usage line.
  EXPECT_EQ(Run({}).err.rfind("usage: quortool COMMAND", 0), 0u);
}

// One notebook taken through create, a direct write, check, reindex, list and show, plus the error
// paths of show and list.
TEST_F(QuortoolTest, CreateCheckListShow) {
  const std::string dir = tmp_.path() + "nb";
  auto created = Run({"create", dir});
  EXPECT_EQ(created.exit_code, 0) << created.err;
  EXPECT_EQ(created.err, "");  // the welcome page's words went into the word index
  // The search result line is page number, tab, title; finding page 1 shows create already filled
  // the word index.
  auto found = Run({"search", dir, "welcome AND quorvane"});
  EXPECT_EQ(found.exit_code, 0) << found.err;
  EXPECT_NE(found.out.find("1\tWelcome to Quorvane"), std::string::npos) << found.out;
  // A second create on the same directory exits 1, names quor.qdb as the reason and leaves the
  // notebook alone.
  auto again = Run({"create", dir});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.err, "quortool: " + dir + "/ already holds a notebook (" + dir +
                           "/quor.qdb exists); nothing was changed\n");
  {
    QuorDB db;
    // These tests pass true whenever they store pages through QuorDB and false when they only
    // read.
    db.OpenQuor(dir + "/quor", true);
    // The title holds a Windows-1252 byte and the text uses CRLF; list and show must print the
    // title in UTF-8 and the text with plain newlines.
    AddPage(db, "Caf\xE9", "line 1\r\nline 2");
    db.SetReminder(DayValue(2027, 1, 31));
    db.CloseQuor();
  }
  // A page stored behind the word index's back is a fault of the index until it is rebuilt.
  auto unindexed = Run({"check", dir});
  // Check exits 1 here because the page added through QuorDB is not in the word index yet.
  EXPECT_EQ(unindexed.exit_code, 1);
  EXPECT_NE(unindexed.out.find("word index: page 2: 2 of its 2 words are not in the word index"),
            std::string::npos)
      << unindexed.out;
  // Only after reindex can check call the notebook sound.
  ASSERT_EQ(Run({"reindex", dir}).exit_code, 0);
  auto check = Run({"check", dir});
  EXPECT_EQ(check.exit_code, 0);
  // No page has been stored twice yet, so there are exactly as many record copies as pages.
  EXPECT_EQ(check.out, dir + "/: 2 pages, 2 record copies, sound\n");
  auto list = Run({"list", dir});
  EXPECT_EQ(list.exit_code, 0);
  // list prints number, state and title, separated by tabs.
  EXPECT_EQ(list.out, "1\tA\tWelcome to Quorvane\n2\tA\tCaf\xC3\xA9\n");
  auto show = Run({"show", dir, "2"});
  EXPECT_EQ(show.exit_code, 0) << show.err;
  EXPECT_NE(show.out.find("Page:      2\nState:     A\nTitle:     Caf\xC3\xA9\n"),
            std::string::npos)
      << show.out;
  EXPECT_NE(show.out.find("Reminder:  2027-01-31\nNext:      0\n"), std::string::npos);
  EXPECT_NE(show.out.find("Home page: no\n\nline 1\nline 2\n"), std::string::npos);
  // Asking for a page that does not exist exits 1 and passes on the store's own error text.
  auto missing = Run({"show", dir, "7"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "quortool: Error reading page 7: No such page\n");
  // A directory without quor.qdb is not a notebook; the message adds the trailing slash to the
  // path.
  auto nowhere = Run({"list", tmp_.path() + "none"});
  EXPECT_EQ(nowhere.exit_code, 1);
  EXPECT_EQ(nowhere.err, "quortool: no notebook in " + tmp_.path() + "none/ (" + tmp_.path() +
                             "none/quor.qdb does not exist)\n");
}

// Hand-corrupts the data file and expects check to name each fault and exit 1.
TEST_F(QuortoolTest, CheckListsFaultsAndExitsWithOne) {
  MakeSampleNotebook(tmp_.path());
  ASSERT_EQ(Run({"reindex", tmp_.path()}).exit_code, 0);
  std::string data = ReadFile(tmp_.path() + "quor.qdb");
  // The byte after the "R" of a record marker is its state letter; writing "A" makes the copy
  // marked D look current again.
  data[data.find("RD000004") + 1] = 'A';
  // Overwrites 6 characters at offset 42 of page 3's record with "000009"; the expected message
  // below shows that this is page 3's next-page field.
  data.replace(data.find("RA000003") + 42, 6, "000009");
  WriteFile(tmp_.path() + "quor.qdb", data);
  auto r = Run({"check", tmp_.path()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("stale copy in state A"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("page 3: its next page 9 does not exist\n"), std::string::npos);
  // The revived copy alone is only a harmless finding (see the next test), so the single fault
  // counted here is the dangling next page 9.
  EXPECT_NE(r.out.find(": 4 pages, 7 record copies, 1 faults, 1 harmless finding\n"),
            std::string::npos);
  // A file of 5000 0xFF bytes has no readable records at all; check must still end with exit 1.
  WriteFile(tmp_.path() + "quor.qdb", std::string(5000, '\xFF'));
  EXPECT_EQ(Run({"check", tmp_.path()}).exit_code, 1);
}

// What an interrupted write leaves (here: an edit cut short before the old copy was marked "D")
// is reported, but the notebook is sound: exit 0.
TEST_F(QuortoolTest, CheckCallsLeftoversOfInterruptedWritesHarmless) {
  // Unlike the test above, the notebook is not reindexed first.
  MakeSampleNotebook(tmp_.path());
  std::string data = ReadFile(tmp_.path() + "quor.qdb");
  data[data.find("RD000004") + 1] = 'A';
  WriteFile(tmp_.path() + "quor.qdb", data);
  // A leftover .compact file, as an uncommitted compaction would leave; check removes it and
  // reports that as harmless.
  WriteFile(tmp_.path() + "quor.ix0.compact", "left by a compaction that never committed");
  auto r = Run({"check", tmp_.path()});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("harmless: position "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("harmless: removed " + tmp_.path() +
                       "quor.ix0.compact (left by an interrupted replacement)\n"),
            std::string::npos)
      << r.out;
  // Both findings are harmless, so the summary still says sound and the exit status is 0.
  EXPECT_NE(r.out.find(": 4 pages, 7 record copies, sound, 2 harmless findings\n"),
            std::string::npos)
      << r.out;
}

// Without a terminal, show refuses an encrypted page and export skips it, and neither writes its
// text anywhere.
TEST_F(QuortoolTest, ShowOfAnEncryptedPageNeedsATerminal) {
  MakeSampleNotebook(tmp_.path());
  QuorDB db;
  db.OpenQuor(tmp_.path() + "quor", true);
  // The sample notebook's pages run up to 5 (page 5 deleted), so this new page gets number 6.
  db.AddNew();
  db.SetTitle("Secret");
  db.SetText("hidden");
  db.SetEncrypted(true);
  db.SetPassword("pw");
  db.Update();
  db.CloseQuor();
  auto r = Run({"show", tmp_.path(), "6"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "quortool: page 6 is encrypted; its password can only be given on a terminal\n");
  // The plaintext must not leak into stdout.
  EXPECT_EQ(r.out.find("hidden"), std::string::npos);
  auto exported = Run({"export", tmp_.path(), tmp_.path() + "out"});
  EXPECT_EQ(exported.exit_code, 0);
  // Skipping an encrypted page is only a warning: export still exits 0.
  EXPECT_EQ(exported.err, "quortool: page 6 is encrypted; skipped\n");
  EXPECT_FALSE(std::filesystem::exists(tmp_.path() + "out/6.html"));
}

// Runs quortool on a terminal of its own and types `typed` and Enter at its password prompt, once
// the prompt is shown and echo is off. Returns what the terminal showed and the exit status.
testing::RunResult RunOnTerminal(const std::vector<std::string>& args, const std::string& typed) {
  // If forkpty fails, r is returned as it was constructed, so the caller's expectations fail
  // instead of hanging.
  testing::RunResult r;
  int master = -1;
  // forkpty gives the child a new pseudo-terminal as its standard input, output and error; master
  // is the parent's end, through which it reads everything the terminal shows and types input.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return r;
  if (pid == 0) {
    // QUOR_BIN_DIR is set at build time; the child runs the built quortool rather than anything on
    // PATH.
    const std::string program = std::string(QUOR_BIN_DIR) + "/quortool";
    // execv takes char* const*, hence the casts; the strings stay alive until execv replaces the
    // process image.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only if execv failed; _exit skips the atexit handlers and stdio flushing of the
    // forked copy of the test process.
    _exit(127);
  }
  // A deadline of 60 seconds keeps a stuck child from hanging the test run.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool typed_in = false;
  for (;;) {
    // The password is typed only once the prompt text has appeared and the terminal's ECHO flag is
    // off, so it is not shown back into r.out and is not read as input before quortool asks for
    // it.
    if (!typed_in && r.out.find("Password of page") != std::string::npos) {
      termios mode{};
      if (tcgetattr(master, &mode) == 0 && !(mode.c_lflag & ECHO)) {
        const std::string line = typed + "\n";
        // typed_in becomes true only if the whole line was written; otherwise a later pass tries
        // again.
        typed_in = write(master, line.data(), line.size()) == static_cast<ssize_t>(line.size());
      }
    }
    pollfd p{master, POLLIN, 0};
    // A poll timeout of 20 ms keeps the prompt check and the deadline check running while the
    // child prints nothing.
    if (poll(&p, 1, 20) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;  // the program ended and closed its terminal
      r.out.append(buf, static_cast<size_t>(n));
    }
    if (std::chrono::steady_clock::now() > give_up) {
      // After a kill, the waitpid below still reaps the child, and its status yields exit code -1.
      kill(pid, SIGKILL);
      break;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  // A child ended by a signal, such as the SIGKILL above, gives -1, which matches no expected exit
  // code.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Every store leaves the copy it replaced; history lists them newest first as K = 1, 2, ...,
// show --version K prints one, and compact drops them and says how many.
TEST_F(QuortoolTest, HistoryAndShowVersionUntilCompactDropsThem) {
  const std::string dir = tmp_.path();
  MakeSampleNotebook(dir);  // page 4 stored as "first", "second", "third"; page 5 deleted
  auto history = Run({"history", dir, "4"});
  EXPECT_EQ(history.exit_code, 0) << history.err;
  // Matches a timestamp of the form YYYY-MM-DD HH:MM:SS.
  const std::string stamp = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d";
  // Newest first: K = 1 is "second" (6 bytes) and K = 2 is "first" (5 bytes); the current "third"
  // is not listed.
  EXPECT_TRUE(std::regex_match(history.out, std::regex("1\t" + stamp + "\t6 bytes\tFour\n" +
                                                       "2\t" + stamp + "\t5 bytes\tFour\n")))
      << history.out;

  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;  // a part of standard output
    std::string err;  // all of standard error
  };
  // out is matched as a substring, and an empty out matches any output because find("") returns 0;
  // err must match in full.
  const Case kCases[] = {
      {{"show", dir, "4", "--version", "1"}, 0, "Version:   1 of 2 (1 is the newest earlier version)\n"
       "Title:     Four\n", ""},
      {{"show", dir, "4", "--version", "1"}, 0, "Encrypted: no\n\nsecond\n", ""},
      {{"show", dir, "4", "--version", "2"}, 0, "\n\nfirst\n", ""},
      {{"show", dir, "4", "--version", "3"}, 1, "",
       "quortool: page 4 has no version 3 (it has 2 earlier versions; quortool history lists "
       "them)\n"},
      {{"history", dir, "1"}, 0, "Page 1 has no earlier versions.\n", ""},
      {{"show", dir, "1", "--version", "1"}, 1, "",
       "quortool: page 1 has no version 1 (it has 0 earlier versions; quortool history lists "
       "them)\n"},
      // A deleted page keeps its copies until compaction.
      {{"history", dir, "5"}, 0, "\t13 bytes\tFive\n", ""},
      {{"show", dir, "5", "--version", "1"}, 0, "\n\nto be deleted\n", ""},
      {{"history", dir, "77"}, 1, "", "quortool: Error reading page 77: No such page\n"},
      {{"history", dir}, 2, "", "quortool: missing argument\nusage: quortool history DIR N\n"},
      {{"show", dir, "4", "--version"}, 2, "",
       "quortool: missing argument\nusage: quortool show DIR N [--version K]\n"},
      {{"show", dir, "4", "--versions", "1"}, 2, "",
       "quortool: unknown option: --versions\nusage: quortool show DIR N [--version K]\n"},
      {{"show", dir, "4", "--version", "0"}, 2, "",
       "quortool: not a version number: 0\nusage: quortool show DIR N [--version K]\n"},
  };
  for (const Case& c : kCases) {
    // The trace leaves out args[1], the temporary directory, so failure messages show only the
    // subcommand and the arguments after DIR.
    std::string trace = c.args[0];
    for (size_t i = 2; i < c.args.size(); ++i) trace += " " + c.args[i];
    SCOPED_TRACE(trace);
    auto r = Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_EQ(r.err, c.err);
  }

  // Compaction drops the earlier copies and reports how many page versions were among them.
  auto compacted = Run({"compact", dir});
  EXPECT_EQ(compacted.exit_code, 0) << compacted.err;
  EXPECT_NE(compacted.out.find("\n2 of them were earlier versions of pages (history lists them "
                               "no more).\n"),
            std::string::npos)
      << compacted.out;
  EXPECT_EQ(Run({"history", dir, "4"}).out, "Page 4 has no earlier versions.\n");
  // The deleted page 5 was kept only through its old copies, so after compaction it is gone and
  // history exits 1.
  EXPECT_EQ(Run({"history", dir, "5"}).exit_code, 1);
}

// The terminal gives the password in UTF-8; it opens the page the window encrypted with the same
// typed password, and only that one.
TEST_F(QuortoolTest, ShowOpensAnEncryptedPageWithThePasswordTypedOnTheTerminal) {
  // password is what the page was encrypted with; typed is what is entered on the terminal; opens
  // says whether show must succeed.
  struct Case {
    const char* password;  // as typed, UTF-8
    const char* typed;
    bool opens;
  };
  const Case kCases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9", true},
      {"\xCF\x80\xCF\x80\xCF\x80", "\xCF\x80\xCF\x80\xCF\x80", true},
      {"\xCF\x80\xCF\x80\xCF\x80", "\xCE\xB1\xCE\xB1\xCE\xB1", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    // The case's index in kCases (&c - kCases) gives each case a notebook of its own.
    const std::string dir = tmp_.path() + "nb" + std::to_string(&c - kCases) + "/";
    MakeSampleNotebook(dir);
    QuorDB db;
    db.OpenQuor(dir + "quor", true);
    db.AddNew();
    db.SetTitle("Secret");
    db.SetText("hidden words");
    db.SetEncrypted(true);
    // The window's form of the password is Windows-1252, so the UTF-8 password is converted before
    // it is stored; the terminal sends UTF-8, and the case checks that both forms open the same
    // page.
    db.SetPassword(Utf8ToCp1252Password(c.password));
    db.Update();
    db.CloseQuor();
    auto r = RunOnTerminal({"show", dir, "6"}, c.typed);
    EXPECT_EQ(r.exit_code, c.opens ? 0 : 1) << r.out;
    // The page text must appear exactly when the password is right.
    EXPECT_EQ(r.out.find("hidden words") != std::string::npos, c.opens) << r.out;
    if (!c.opens) {
      EXPECT_NE(r.out.find("Wrong password."), std::string::npos) << r.out;
    }
  }
}

// An earlier version of an encrypted page opens with the password it was sealed under.
TEST_F(QuortoolTest, ShowVersionOfAnEncryptedPageAsksItsPassword) {
  const std::string dir = tmp_.path();
  MakeSampleNotebook(dir);
  {
    QuorDB db;
    db.OpenQuor(dir + "quor", true);
    db.AddNew();
    db.SetTitle("Secret");
    db.SetText("old hidden words");
    db.SetEncrypted(true);
    db.SetPassword("pw");
    db.Update();
    // Storing the page again keeps the first encrypted copy, "old hidden words", as version 1.
    db.Edit();
    db.SetText("new hidden words");
    db.Update();
    db.CloseQuor();
  }
  // 16 bytes is the length of "old hidden words"; history gives sizes and titles but no text of an
  // encrypted version.
  EXPECT_NE(Run({"history", dir, "6"}).out.find("\t16 bytes encrypted\tSecret\n"),
            std::string::npos);
  auto opened = RunOnTerminal({"show", dir, "6", "--version", "1"}, "pw");
  EXPECT_EQ(opened.exit_code, 0) << opened.out;
  EXPECT_NE(opened.out.find("old hidden words"), std::string::npos) << opened.out;
  auto refused = RunOnTerminal({"show", dir, "6", "--version", "1"}, "not it");
  EXPECT_EQ(refused.exit_code, 1);
  // stderr is the same terminal, so the error appears in the captured output with its "quortool: "
  // prefix.
  EXPECT_NE(refused.out.find("quortool: Wrong password."), std::string::npos) << refused.out;
  EXPECT_EQ(refused.out.find("hidden words"), std::string::npos);
}

// Imports files of several kinds, failures included, then checks that export followed by a fresh
// import reproduces titles and texts exactly.
TEST_F(QuortoolTest, ImportThenExportThenImportAgainKeepsPages) {
  const std::string a = tmp_.path() + "a/", b = tmp_.path() + "b/";
  ASSERT_EQ(Run({"create", a}).exit_code, 0);
  ASSERT_EQ(Run({"create", b}).exit_code, 0);
  WriteFile(
      tmp_.path() + "one.html",
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Na\xC3\xAFve &amp; more"
      "</title></head>\n<body>\n<p>snow \xE2\x98\x83</p>\n<p>\xE2\x82\xAC 5</p>\n</body></html>\n");
  // With no <title>, the page title comes from the file name without its extension ("two").
  WriteFile(tmp_.path() + "two.htm", "<p>no head at all</p>\n");
  // An uppercase <BODY> inside the body is written in lower case and reported as a warning, not a
  // failure.
  WriteFile(tmp_.path() + "tags.html", "<body>\n<BODY>\n</BODY>\n</body>");
  // A charset other than UTF-8 or Windows-1252 makes that one file fail.
  WriteFile(tmp_.path() + "bad.html", "<meta charset=\"koi8-r\"><body>x</body>");
  // Six arguments: the four real files, a missing file and the directory itself; the three that
  // import get pages 2 to 4 because page 1 is the welcome page.
  auto imported =
      Run({"import", a, tmp_.path() + "one.html", tmp_.path() + "bad.html", tmp_.path() + "two.htm",
           tmp_.path() + "tags.html", tmp_.path() + "missing.html", tmp_.path()});
  // Any file that fails makes the whole run exit 1, even though the other pages are stored.
  EXPECT_EQ(imported.exit_code, 1);
  EXPECT_EQ(imported.out, "2\t" + tmp_.path() + "one.html\n3\t" + tmp_.path() + "two.htm\n4\t" +
                              tmp_.path() + "tags.html\n");
  EXPECT_NE(imported.err.find("quortool: " + tmp_.path() +
                              "bad.html: the charset \"koi8-r\" cannot be imported"),
            std::string::npos)
      << imported.err;
  EXPECT_NE(imported.err.find("tags.html: wrote 1 \"<BODY>\" tag(s) inside the body in lower case"),
            std::string::npos);
  EXPECT_NE(imported.err.find("missing.html: cannot open"), std::string::npos);
  EXPECT_NE(imported.err.find("quortool: " + tmp_.path() + ": cannot read " + tmp_.path() +
                              ": it is a directory\n"),
            std::string::npos);
  EXPECT_NE(imported.err.find("quortool: 3 of 6 files were not imported\n"), std::string::npos)
      << imported.err;
  // No word-index warning appears, so the rebuild after import succeeded.
  EXPECT_EQ(imported.err.find("word index"), std::string::npos) << imported.err;
  auto found = Run({"search", a, "snow"});  // the import rebuilt the word index
  EXPECT_NE(found.out.find("2\tNa\xC3\xAFve & more"), std::string::npos) << found.out;

  QuorDB db;
  db.OpenQuor(a + "quor", false);
  db.SeekQuor(2);
  // The stored title is Windows-1252, and the entity &amp; becomes a plain "&".
  EXPECT_EQ(db.Title(), "Na\xEFve & more");
  // A character Windows-1252 lacks is stored as a numeric character reference, and the newline
  // between paragraphs is stored as CRLF.
  EXPECT_EQ(db.Text(), "<p>snow &#9731;</p>\r\n<p>\x80 5</p>");
  db.SeekQuor(3);
  EXPECT_EQ(db.Title(), "two");
  // The trailing newline of the file does not become part of the text.
  EXPECT_EQ(db.Text(), "<p>no head at all</p>");
  db.CloseQuor();
  EXPECT_EQ(Run({"check", a}).exit_code, 0);

  auto exported = Run({"export", a, tmp_.path() + "out"});
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
  // The welcome page is exported too, so four files come out, 1.html to 4.html.
  EXPECT_EQ(exported.out, "Exported 4 pages to " + tmp_.path() + "out/.\n");
  std::vector<std::string> files;
  for (int k = 1; k <= 4; ++k) files.push_back(tmp_.path() + "out/" + std::to_string(k) + ".html");
  std::vector<std::string> args = {"import", b};
  args.insert(args.end(), files.begin(), files.end());
  // Importing those four into b must succeed without a single failure.
  EXPECT_EQ(Run(args).exit_code, 0);

  QuorDB da, dbb;
  da.OpenQuor(a + "quor", false);
  dbb.OpenQuor(b + "quor", false);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    da.SeekQuor(k);
    dbb.SeekQuor(k + 1);  // b's page 1 is its own welcome page
    EXPECT_EQ(dbb.Title(), da.Title());
    EXPECT_EQ(dbb.Text(), da.Text());
  }
  da.CloseQuor();
  dbb.CloseQuor();
}

// A title keeps characters Windows-1252 lacks (as character references in the data file) and
// every command shows them; a reference typed as text stays text.
TEST_F(QuortoolTest, ImportsALinkedMarkdownAndTextTree) {
  const std::string dir = tmp_.path() + "nb/", docs = tmp_.path() + "docs/";
  ASSERT_EQ(Run({"create", dir}).exit_code, 0);
  std::filesystem::create_directories(docs + "sub");
  // The first heading gives the title; the links point to an imported Markdown file with a
  // fragment, an imported text file, a PDF that is not imported and a web address.
  WriteFile(docs + "index.md",
            "# Caf\xC3\xA9 index\n\n[Guide](sub/guide.md#setup) [notes](notes.txt) "
            "[pdf](manual.pdf) [web](http://example.org/)\n");
  // No heading, so the title is the file name "guide"; its ../index.md link must resolve back to
  // page 2, and the table must come out as HTML cells.
  WriteFile(docs + "sub/guide.md", "No heading, [up](../index.md)\n\n| a | b |\n|---|---|\n| 1 | 2 |\n");
  WriteFile(docs + "notes.txt", "Platypus notes\nline two\n");
  WriteFile(docs + "manual.pdf", "%PDF");
  auto imported =
      Run({"import", dir, docs + "index.md", docs + "sub/guide.md", docs + "notes.txt"});
  EXPECT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(imported.out, "2\t" + docs + "index.md\n3\t" + docs + "sub/guide.md\n4\t" + docs +
                              "notes.txt\n");
  auto list = Run({"list", dir});
  EXPECT_NE(list.out.find("2\tA\tCaf\xC3\xA9 index\n3\tA\tguide\n4\tA\tnotes\n"),
            std::string::npos)
      << list.out;
  QuorDB db;
  db.OpenQuor(dir + "quor", false);
  db.SeekQuor(2);
  EXPECT_EQ(db.Text(), "<h1>Caf\xE9 index</h1>\r\n<p><a href=\"quor:3#setup\">Guide</a> "
                       "<a href=\"quor:4\">notes</a> <a href=\"file://" +
                           FileUrl(docs + "manual.pdf").substr(7) +
                           "\">pdf</a> <a href=\"http://example.org/\">web</a></p>");
  db.SeekQuor(3);
  EXPECT_NE(db.Text().find("<a href=\"quor:2\">up</a>"), std::string::npos) << db.Text();
  EXPECT_NE(db.Text().find("<td>1</td>"), std::string::npos) << db.Text();
  db.CloseQuor();
  // The text file's first line is indexed, so a search for a word from it finds page 4.
  auto found = Run({"search", dir, "platypus"});
  EXPECT_NE(found.out.find("4\tnotes"), std::string::npos) << found.out;
  EXPECT_EQ(Run({"check", dir}).exit_code, 0);
}

TEST_F(QuortoolTest, TitleCharactersOutsideWindows1252SurviveEveryCommand) {
  const std::string dir = tmp_.path() + "nb/";
  ASSERT_EQ(Run({"create", dir}).exit_code, 0);
  // What every command must print: the title's characters as UTF-8, but "&#960;" kept as literal
  // text, because in the HTML source it was typed as &amp;#960;.
  const std::string shown =
      "\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1 \xCF\x80 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 &#960; "
      "& "
      "caf\xC3\xA9";
  WriteFile(tmp_.path() + "greek.html",
            "<html><head><meta charset=\"utf-8\"><title>\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1 &#960; "
            "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 &amp;#960; &amp; caf\xC3\xA9</title></head>"
            "<body><p>alphabet soup</p></body></html>");
  auto imported = Run({"import", dir, tmp_.path() + "greek.html"});
  EXPECT_EQ(imported.exit_code, 0) << imported.err;
  // Characters outside Windows-1252 in a title produce no warning.
  EXPECT_EQ(imported.err, "");

  auto list = Run({"list", dir});
  EXPECT_NE(list.out.find("2\tA\t" + shown + "\n"), std::string::npos) << list.out;
  auto show = Run({"show", dir, "2"});
  EXPECT_NE(show.out.find("Title:     " + shown + "\n"), std::string::npos) << show.out;
  auto found = Run({"search", dir, "alphabet"});
  // Search lines are rank, period, page number, tab, title.
  EXPECT_NE(found.out.find("1. 2\t" + shown + "\n"), std::string::npos) << found.out;
  ASSERT_EQ(Run({"export", dir, tmp_.path() + "out"}).exit_code, 0);
  const std::string exported = ReadFile(tmp_.path() + "out/2.html");
  // Export writes the title in UTF-8 and escapes "&" again, so the reference typed as text stays
  // text.
  EXPECT_NE(
      exported.find("<title>\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1 \xCF\x80 \xE4\xB8\xAD\xE6\x96\x87 "
                    "\xF0\x9F\x98\x80 &amp;#960; &amp; caf\xC3\xA9</title>"),
      std::string::npos)
      << exported;

  // The data file keeps the title as one line of single bytes.
  EXPECT_NE(ReadFile(dir + "quor.qdb")
                .find("\r\n&#913;&#955;&#966;&#945; &#960; &#20013;&#25991; &#128512; &#38;#960; & "
                      "caf\xE9\r\n<BODY>"),
            std::string::npos);
  EXPECT_EQ(Run({"check", dir}).exit_code, 0);
}

// While another QuorDB holds the notebook open, import is refused with exit 1, but check still
// runs and only warns.
TEST_F(QuortoolTest, ImportIntoANotebookOpenElsewhereIsRefused) {
  MakeSampleNotebook(tmp_.path());
  WriteFile(tmp_.path() + "p.html", "<p>x</p>");
  ASSERT_EQ(Run({"reindex", tmp_.path()}).exit_code, 0);
  QuorDB db;
  db.OpenQuor(tmp_.path() + "quor", true);
  auto r = Run({"import", tmp_.path(), tmp_.path() + "p.html"});
  auto check = Run({"check", tmp_.path()});
  // Closed only after both runs, so that each of them sees the notebook open.
  db.CloseQuor();
  EXPECT_EQ(check.exit_code, 0);
  EXPECT_EQ(check.err,
            "quortool: the notebook is open in another program; a page it stores while check "
            "reads may show as a fault\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "quortool: the notebook in " + tmp_.path() +
                       " is open in another program (Database currently in use); close it first\n");
}

// Import stores its pages but fails to update the word index; the run must exit 3, say how to fix
// it, and reindex then finishes the job.
TEST_F(QuortoolTest, ImportWhoseIndexCannotBeUpdatedExitsWithThree) {
  MakeSampleNotebook(tmp_.path());
  WriteFile(tmp_.path() + "p.html", "<title>Plums</title><p>ripe plums</p>");
  // quortool beside an engine that fails at once.
  const std::string prog = tmp_.path() + "prog/";
  // Copies quortool into prog/ next to a quorwd script that exits 1 at once; the test relies on
  // that copy running the quorwd beside it.
  ASSERT_EQ(
      std::system(("mkdir -p " + ShellQuote(prog) + " && cp " +
                   ShellQuote(std::string(QUOR_BIN_DIR) + "/quortool") + " " + ShellQuote(prog) +
                   " && printf '#!/bin/sh\\nexit 1\\n' > " + ShellQuote(prog + "quorwd") +
                   " && chmod +x " + ShellQuote(prog + "quorwd"))
                      .c_str()),
      0);
  // Run through std::system rather than Run, so the copy in prog/ is started; stderr goes to a
  // file and is read back.
  const int status = std::system(
      (ShellQuote(prog + "quortool") + " import " + ShellQuote(tmp_.path()) + " " +
       ShellQuote(tmp_.path() + "p.html") + " >/dev/null 2>" + ShellQuote(tmp_.path() + "err"))
          .c_str());
  // Exit 3 is the status the help gives for pages stored whose words are not in the word index.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 3);
  const std::string err = ReadFile(tmp_.path() + "err");
  EXPECT_NE(err.find("quortool: the imported pages are stored, but their words are not in the "
                     "word index ("),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("); quortool reindex " + tmp_.path() + " puts them there\n"),
            std::string::npos)
      << err;
  // The page is stored despite the failure, as list shows.
  EXPECT_NE(Run({"list", tmp_.path()}).out.find("\tPlums\n"), std::string::npos);
  EXPECT_NE(Run({"--help"}).out.find("3 import stored its pages but could not put their words"),
            std::string::npos);
  // The real engine puts them there.
  ASSERT_EQ(Run({"reindex", tmp_.path()}).exit_code, 0);
  // After the reindex, the search finds the page.
  EXPECT_NE(Run({"search", tmp_.path(), "plums"}).out.find("1 page found"), std::string::npos);
}

// Index files from two different runs (what a kill between the renames of a rebuild left before
// they went through one marker): check says so, and search rebuilds the index and answers.
TEST_F(QuortoolTest, MixedWordIndexFilesAreFoundAndRebuilt) {
  const std::string empty = tmp_.path() + "empty/";
  // The index of a newly created, empty notebook, kept to be planted in a notebook that has pages.
  CreateNotebook(empty);
  const std::string old_ixb = ReadFile(empty + "quor.ixB");  // a new notebook's empty index
  MakeSampleNotebook(tmp_.path());
  // Only quor.ixB comes from the other notebook, so the index files no longer belong to one build.
  WriteFile(tmp_.path() + "quor.ixB", old_ixb);
  auto check = Run({"check", tmp_.path()});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_NE(check.out.find("word index: "), std::string::npos) << check.out;
  // search finds the damage itself, rebuilds the index, says so on stderr and still answers with
  // exit 0.
  auto search = Run({"search", tmp_.path(), "page"});
  EXPECT_EQ(search.exit_code, 0) << search.err;
  EXPECT_NE(search.err.find("quortool: the word index is damaged. Rebuilding it now.\n"),
            std::string::npos)
      << search.err;
  // "page" matches three pages, listed by rank.
  EXPECT_NE(search.out.find("3 pages found\n1. 1\tWelcome to Quorvane\n2. 2\tTwo\n3. 3\tThree\n"),
            std::string::npos)
      << search.out;
  // The rebuilt index is kept, so check is sound afterwards.
  EXPECT_EQ(Run({"check", tmp_.path()}).exit_code, 0);
}

}  // namespace
}  // namespace quor
