#include "search/core/run_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "search/core/reindex.h"
#include "search/core/search_test_util.h"
#include "store/quordb.h"
#include "store/read_only_test_util.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

using testing::ReadFile;

// Creates or truncates the file; an empty text gives an empty file, which is how tests make the
// "release" marker the scripts poll for. A failed open writes nothing and reports nothing.
void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// A data directory and a program directory (both with a space in their path) and a stand-in
// engine: a shell script doing what each test needs, with the arguments it got as $1..$3.
class RunEngineTest : public ::testing::Test {
 protected:
  // The template holds a space, as do both subdirectory names, so every path the engine is given
  // has a space in it; the tests then show that the quoting keeps each name one argument.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "runeng XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
    ASSERT_FALSE(root_.empty());
    data_dir_ = root_ + "/data dir/";
    program_dir_ = root_ + "/prog dir/";
    fs::create_directories(data_dir_);
    fs::create_directories(program_dir_);
  }
  // Only when Engine() was used: the release marker lets a script still looping end, and
  // WaitForEngine reaps it before the tree is removed, so no script runs on in a deleted
  // directory.
  void TearDown() override {
    if (engine_) {
      WriteFile(data_dir_ + "release", "");
      engine_->WaitForEngine();
    }
    fs::remove_all(root_);
  }

  // The script's body; DATA is the data directory. The script strips the quotes around its
  // file arguments as the engine does.
  void FakeEngine(const std::string& body) {
    // IN and OUT drop one leading and one trailing double quote from $2 and $3 and add ".txt"; for
    // $2 = "/tmp/runeng x/data dir/in" with its quotes, IN is /tmp/runeng x/data dir/in.txt. DATA
    // sits in single quotes so the space in the path stays.
    std::string script =
        "#!/bin/sh\nDATA='" + data_dir_ +
        "'\nIN=${2#\\\"}; IN=${IN%\\\"}.txt\nOUT=${3#\\\"}; OUT=${OUT%\\\"}.txt\n" + body + "\n";
    std::string name = program_dir_ + "quorwd";
    WriteFile(name, script);
    ::chmod(name.c_str(), 0755);
  }

  // The short limits keep the timeout cases fast; warnings go to warnings_ instead of standard
  // error so tests can compare the exact texts.
  WordEngine& Engine() {
    if (!engine_) {
      engine_ = std::make_unique<WordEngine>(program_dir_, data_dir_);
      engine_->SetWarning([this](const std::string& t) { warnings_.push_back(t); });
      engine_->SetTimeouts(milliseconds(300), milliseconds(300));
    }
    return *engine_;
  }

  std::string root_, data_dir_, program_dir_;
  std::unique_ptr<WordEngine> engine_;
  std::vector<std::string> warnings_;
};

// The script gets three arguments, so "$4" is empty and the args file ends in two line ends. The
// command file is "$X", the search, "$L" and the extra line end SendCommands adds; the report
// lines between "$X" and "$L" come back joined by ", ", then the count 3 and one reference per
// line.
TEST_F(RunEngineTest, SearchPassesQuotedArgumentsAndReadsTheAnswer) {
  FakeEngine(
      "printf '%s\\n' \"$1\" \"$2\" \"$3\" \"$4\" > \"$DATA/args\"\n"
      "cp \"$IN\" \"$DATA/seen\"\n"
      "printf '$X\\r\\nGROW: 3 references\\r\\nPLANT: not "
      "found\\r\\n$L\\r\\n3\\r\\n2\\r\\n5\\r\\n9\\r\\n'"
      " > \"$OUT\"\n"
      "rm \"$IN\"");
  std::string report;
  Engine().WordSearch("GROW? OR PLANT", &report);
  // The streamed warning is only evaluated when the expectation fails, that is when warnings_ has
  // an element.
  EXPECT_TRUE(warnings_.empty()) << warnings_[0];
  EXPECT_EQ(Engine().ResultCount, 3);
  EXPECT_EQ(Engine().ResultList, (std::vector<int32_t>{2, 5, 9}));
  EXPECT_EQ(report, "GROW: 3 references, PLANT: not found");
  EXPECT_EQ(ReadFile(data_dir_ + "args"),
            "\"" + data_dir_ + "quor\"\n\"" + data_dir_ + "in\"\n\"" + data_dir_ + "out\"\n\n");
  EXPECT_EQ(ReadFile(data_dir_ + "seen"), "$X\r\nGROW? OR PLANT\r\n$L\r\n\r\n");
  EXPECT_EQ(Engine().CommandLine(), "\"" + program_dir_ + "quorwd\" \"" + data_dir_ + "quor\" \"" +
                                        data_dir_ + "in\" \"" + data_dir_ + "out\"");
}

// The script holds the command file until "release" exists, so the engine stays at work; the old
// answer file is deleted before the start, and the second send waits the 300 ms command-file
// limit, then gives up with exactly one message.
TEST_F(RunEngineTest, SendCommandsWritesTheCommandFileAndDoesNotWait) {
  FakeEngine("while [ ! -f \"$DATA/release\" ]; do sleep 0.02; done\nrm \"$IN\"");
  WriteFile(data_dir_ + "out.txt", "old answer");
  ASSERT_TRUE(Engine().SendCommands("$-\r\n$+\r\nWORD\r\n$U1\r\n"));
  EXPECT_EQ(ReadFile(data_dir_ + "in.txt"), "$-\r\n$+\r\nWORD\r\n$U1\r\n\r\n");
  EXPECT_FALSE(fs::exists(data_dir_ + "out.txt"));
  // The engine is still busy with it: the next command waits for the file, then gives up.
  EXPECT_FALSE(Engine().SendCommands("$-\r\n$+\r\n$U2\r\n"));
  ASSERT_EQ(warnings_, std::vector<std::string>{"Timed out waiting to write dictionary commands"});
  // Once it has gone, the next command goes through.
  WriteFile(data_dir_ + "release", "");
  EXPECT_EQ(Engine().WaitForEngine(), 0);
  EXPECT_TRUE(Engine().SendCommands("$-\r\n$+\r\n$U2\r\n"));
}

// The leftover is written with no lock on it, so EngineAtWork is false. The command-file limit
// goes back to 20 s here: finishing in under 5 s shows the send did not wait on it. The log shows
// the leftover carried out before the new commands, and the new ones gained a line end after
// "$U4".
TEST_F(RunEngineTest, LeftoverCommandFileIsCarriedOutFirstWithoutWaiting) {
  // The program that wrote it ended before its engine finished: nobody is at work on it.
  FakeEngine("cat \"$IN\" >> \"$DATA/log\"; printf '$L\\r\\n0\\r\\n' > \"$OUT\"; rm \"$IN\"");
  WriteFile(data_dir_ + "in.txt", "$-\r\n$+\r\nOLD\r\n$U3\r\n\r\n");
  EXPECT_FALSE(EngineAtWork(data_dir_ + "in.txt"));
  Engine().SetTimeouts(kCommandFileWait, milliseconds(5000));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Engine().SendCommands("$-\r\n$+\r\nNEW\r\n$U4"));
  EXPECT_EQ(Engine().WaitForEngine(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(ReadFile(data_dir_ + "log"),
            "$-\r\n$+\r\nOLD\r\n$U3\r\n\r\n$-\r\n$+\r\nNEW\r\n$U4\r\n");
}

// The same engine runs each case with a new script: an engine that removes the command file
// carries it out; one that fails with a message on standard error, or writes a negative answer and
// exits 4 keeping the file, refuses it. In every case the file is gone afterwards, and a message
// is set only on refusal.
TEST_F(RunEngineTest, LeftoverThatTheEngineRefusesIsDroppedWithAMessage) {
  struct Case {
    const char* name;
    std::string body;  // the engine's run on the leftover
    WordEngine::Leftover result;
  };
  const std::vector<Case> cases = {
      {"carried out", "rm \"$IN\"", WordEngine::Leftover::kCarriedOut},
      {"damaged index", "echo 'ERROR: Damaged word index file' >&2; exit 1",
       WordEngine::Leftover::kRefused},
      {"no index", "printf -- '-1\\nCannot open file (dictionary error)\\n' > \"$OUT\"; exit 4",
       WordEngine::Leftover::kRefused},
  };
  for (const Case& c : cases) {
    FakeEngine(c.body);
    WriteFile(data_dir_ + "in.txt", "$-\r\nA\r\n$+\r\n$U1\r\n\r\n");
    std::string message;
    EXPECT_EQ(Engine().FinishLeftoverCommands(&message), c.result) << c.name;
    EXPECT_FALSE(fs::exists(data_dir_ + "in.txt")) << c.name;
    EXPECT_EQ(message.empty(), c.result == WordEngine::Leftover::kCarriedOut) << c.name;
  }
  // With no command file left at all the answer is kNone.
  std::string message;
  EXPECT_EQ(Engine().FinishLeftoverCommands(&message), WordEngine::Leftover::kNone);
  // No engine to hand it to: it is dropped with the message, and the next command is not held.
  fs::remove(program_dir_ + "quorwd");
  WriteFile(data_dir_ + "in.txt", "$-\r\nA\r\n$+\r\n$U1\r\n\r\n");
  WordEngine other(program_dir_, data_dir_);  // another program: the leftover is not its own
  other.SetWarning([this](const std::string& t) { warnings_.push_back(t); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(other.SendCommands("$W\r\nA"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_EQ(warnings_.size(), 2u);
  EXPECT_EQ(warnings_[0].rfind("Could not run this command:", 0), 0u) << warnings_[0];
  EXPECT_EQ(warnings_[1].rfind("Could not run this command:", 0), 0u) << warnings_[1];
  EXPECT_FALSE(fs::exists(data_dir_ + "in.txt"));
}

// While the script waits, the command file is locked and FinishLeftoverCommands reports kBusy. A
// single regular file in the data directory shows the temporary file was renamed, not left beside
// it.
TEST_F(RunEngineTest, CommandFileIsLockedFromItsWritingToTheEngineEnd) {
  FakeEngine("while [ ! -f \"$DATA/release\" ]; do sleep 0.02; done\nrm \"$IN\"");
  ASSERT_TRUE(Engine().SendCommands("$W\r\nWORD"));
  EXPECT_TRUE(EngineAtWork(data_dir_ + "in.txt"));
  std::string message;
  EXPECT_EQ(Engine().FinishLeftoverCommands(&message), WordEngine::Leftover::kBusy);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(data_dir_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
  WriteFile(data_dir_ + "release", "");
  EXPECT_EQ(Engine().WaitForEngine(), 0);
  EXPECT_FALSE(EngineAtWork(data_dir_ + "in.txt"));
}

// No script was written, so the start fails with ENOENT: the count becomes -1, the old list and
// the "stale" report are cleared, and the one warning holds the exact command line and the
// system's text.
TEST_F(RunEngineTest, EngineThatCannotStartIsReported) {
  std::string report = "stale";
  Engine().ResultList = {1, 2};
  Engine().WordSearch("WORD", &report);
  EXPECT_EQ(Engine().ResultCount, -1);
  EXPECT_TRUE(Engine().ResultList.empty());
  EXPECT_EQ(report, "");
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "Could not run this command:\r\n" + Engine().CommandLine() +
                              "\r\nNo such file or directory");
  // Nothing is left to hold up the next command.
  EXPECT_FALSE(fs::exists(data_dir_ + "in.txt"));
}

// The engine's negative answer is shown as "Error code -1" and its message, and WaitForEngine
// gives its exit status 4. The command file the engine keeps must not hold the next search:
// otherwise that search would time out after 300 ms and add a warning.
TEST_F(RunEngineTest, StartupErrorIsShownAndItsCommandFileDoesNotBlockTheNext) {
  // As the engine does when the dictionary cannot be opened: answer -1, command file kept.
  FakeEngine("printf -- '-1\\nCannot open file x.ixA (dictionary error)\\n' > \"$OUT\"\nexit 4");
  std::string report;
  Engine().WordSearch("WORD", &report);
  EXPECT_EQ(Engine().ResultCount, -1);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "Error code -1\r\nCannot open file x.ixA (dictionary error)");
  EXPECT_EQ(Engine().WaitForEngine(), 4);
  FakeEngine("printf '$L\\r\\n1\\r\\n7\\r\\n' > \"$OUT\"\nrm \"$IN\"");
  Engine().WordSearch("WORD", &report);
  EXPECT_EQ(Engine().ResultCount, 1);
  EXPECT_EQ(warnings_.size(), 1u);
}

// Each case must leave the count at -1, the list empty and exactly one warning: no answer file, an
// answer that does not come within 300 ms, a count that is not a number, no count, and a reference
// that is not a number.
TEST_F(RunEngineTest, MissingLateAndDamagedAnswersGiveClearMessages) {
  struct Case {
    const char* name;
    std::string body;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"no answer", "rm \"$IN\"",
       "The word index engine ended without an answer:\r\n" + data_dir_ + "out.txt"},
      {"late answer", "while [ ! -f \"$DATA/release\" ]; do sleep 0.02; done\nrm \"$IN\"",
       "Timed out waiting for the file:\r\n" + data_dir_ + "out.txt"},
      {"count not a number",
       "printf '$X\\r\\nA: 1 reference\\r\\n$L\\r\\n1x\\r\\n' > \"$OUT\"; rm \"$IN\"",
       "The answer of the word index engine is damaged:\r\nthe count \"1x\" is not a number."},
      {"no count", "printf '$X\\r\\nA: 1 reference\\r\\n' > \"$OUT\"; rm \"$IN\"",
       "The answer of the word index engine is damaged:\r\nit has no reference count."},
      {"bad reference", "printf '$L\\r\\n2\\r\\n4\\r\\nfive\\r\\n' > \"$OUT\"; rm \"$IN\"",
       "The answer of the word index engine is damaged:\r\nthe reference \"five\" is not a "
       "number."},
  };
  for (const Case& c : cases) {
    FakeEngine(c.body);
    warnings_.clear();
    std::string report;
    Engine().WordSearch("A", &report);
    EXPECT_EQ(Engine().ResultCount, -1) << c.name;
    EXPECT_TRUE(Engine().ResultList.empty()) << c.name;
    EXPECT_EQ(warnings_, std::vector<std::string>{c.warning}) << c.name;
    // Ends a script still looping, then removes the marker so the next case's loop waits again,
    // and removes any command file so it is not taken as a leftover by the next case.
    WriteFile(data_dir_ + "release", "");
    Engine().WaitForEngine();
    fs::remove(data_dir_ + "release");
    fs::remove(data_dir_ + "in.txt");  // the late engine was stopped from outside
  }
}

// The window takes commands while a search waits for its answer (the waits let its events run).
// An index update sent meanwhile waits for the search's engine to finish; the search must still
// get its own answer, not the update's.
TEST_F(RunEngineTest, UpdateSentWhileASearchWaitsLeavesTheSearchItsAnswer) {
  // The 50 ms sleep keeps the search's engine at work while the window's events run; the script
  // tells the search by its line starting with "$X", answering one reference 7, and gives the
  // update a zero count, which then replaces the answer file.
  FakeEngine(
      "sleep 0.05\n"
      "if grep -q '^\\$X' \"$IN\"; then printf '$X\\r\\n$L\\r\\n1\\r\\n7\\r\\n' > \"$OUT\"\n"
      "else cp \"$IN\" \"$DATA/update\"; printf '$L\\r\\n0\\r\\n' > \"$OUT\"; fi\n"
      "rm \"$IN\"");
  Engine().SetTimeouts(milliseconds(5000), milliseconds(5000));
  bool sent = false;
  // The first event sends the update once; it waits for the search's engine, and the search must
  // still read 1 and 7 instead of the update's 0.
  Engine().SetEvents([&] {
    if (sent) return;
    sent = true;
    EXPECT_TRUE(Engine().SendCommands("$-\r\n$+\r\nWORD\r\n$U3\r\n"));
  });
  std::string report;
  Engine().WordSearch("GROW", &report);
  EXPECT_TRUE(sent);
  EXPECT_TRUE(warnings_.empty()) << warnings_[0];
  EXPECT_EQ(Engine().ResultCount, 1);
  EXPECT_EQ(Engine().ResultList, std::vector<int32_t>{7});
  EXPECT_EQ(Engine().WaitForEngine(), 0);
  EXPECT_EQ(ReadFile(data_dir_ + "update"), "$-\r\n$+\r\nWORD\r\n$U3\r\n\r\n");
}

// The count stays 1500 as the engine gave it, while the list is cut to the first 1000 lines; seq
// starts at 1, so the last reference kept is 1000, and one warning is shown.
TEST_F(RunEngineTest, MoreThanAThousandReferencesAreCut) {
  FakeEngine("{ printf '$X\\r\\n$L\\r\\n1500\\r\\n'; seq 1 1500; } > \"$OUT\"; rm \"$IN\"");
  std::string report;
  Engine().WordSearch("A?", &report);
  EXPECT_EQ(Engine().ResultCount, 1500);
  ASSERT_EQ(Engine().ResultList.size(), 1000u);
  EXPECT_EQ(Engine().ResultList.back(), 1000);
  EXPECT_EQ(warnings_, std::vector<std::string>{"More than 1000 references"});
}

// Each "$", CR and LF of the search text becomes one space, so "$Q\r\n$U5\nA" becomes " Q   U5 A"
// on the one search line and no line of it can start with "$".
TEST_F(RunEngineTest, SearchTextCannotAddCommands) {
  FakeEngine("cp \"$IN\" \"$DATA/seen\"; printf '$L\\r\\n0\\r\\n' > \"$OUT\"; rm \"$IN\"");
  std::string report;
  Engine().WordSearch("$Q\r\n$U5\nA", &report);
  EXPECT_EQ(ReadFile(data_dir_ + "seen"), "$X\r\n Q   U5 A\r\n$L\r\n\r\n");
  EXPECT_EQ(Engine().ResultCount, 0);
}

// The events run between the checks: the file created empty at the third call does not end the
// wait, the content written at the sixth does, so exactly six calls are made. The second wait has
// no events and a 50 ms limit.
TEST_F(RunEngineTest, WaitForFileWaitsForContentAndHasATimeLimit) {
  std::string name = data_dir_ + "reminder.kzd";
  std::vector<std::string> warnings;
  auto warn = [&warnings](const std::string& t) { warnings.push_back(t); };
  int calls = 0;
  auto events = [&] {
    if (++calls == 3) WriteFile(name, "");     // appears empty first
    if (calls == 6) WriteFile(name, "1\r\n");  // then gets its content
  };
  EXPECT_TRUE(WaitForFile(name, events, milliseconds(5000), warn));
  EXPECT_EQ(calls, 6);
  fs::remove(name);
  EXPECT_FALSE(WaitForFile(name, {}, milliseconds(50), warn));
  EXPECT_EQ(warnings, std::vector<std::string>{"Timed out waiting for the file:\r\n" + name});
}

// A program that cannot be started gives only "Could not start " and the given name, not the
// command line; KillFile on a missing file shows nothing.
TEST_F(RunEngineTest, RunProgramAndKillFile) {
  std::vector<std::string> warnings;
  auto warn = [&warnings](const std::string& t) { warnings.push_back(t); };
  EXPECT_FALSE(RunProgram("\"" + program_dir_ + "nothing\" \"x\"", "application", warn));
  EXPECT_EQ(warnings, std::vector<std::string>{"Could not start application"});
  KillFile(data_dir_ + "not there");  // no error
  WriteFile(data_dir_ + "gone", "x");
  KillFile(data_dir_ + "gone");
  EXPECT_FALSE(fs::exists(data_dir_ + "gone"));
}

// LF line ends are accepted as well as CR LF, "$X" and its report are optional, and "-1" followed
// by a line gives the engine's error with ok still true. An empty text, a missing count, a count
// beyond int32_t and a count with a leading space are damaged; ok is true exactly when err stays
// empty.
TEST(ParseAnswerTest, Answers) {
  struct Row {
    std::string text;
    bool ok;
    int32_t count;
    std::string report, error;
    size_t rest;
  };
  const std::vector<Row> rows = {
      {"$L\n0\n", true, 0, "", "", 0},
      {"$X\r\n$L\r\n2\r\n4\r\n8\r\n", true, 2, "", "", 2},
      {"$X\r\nA: 1 reference\r\nB: ignored\r\n$L\r\n1\r\n3\r\n", true, 1,
       "A: 1 reference, B: ignored", "", 1},
      {"-1\r\nNo input file: in.txt\r\n", true, -1, "", "No input file: in.txt", 0},
      {"", false, -1, "", "", 0},
      {"$X\r\n$L\r\n", false, -1, "", "", 0},
      {"$X\r\n$L\r\n99999999999\r\n", false, -1, "", "", 0},
      {"$X\r\n$L\r\n 3\r\n", false, -1, "", "", 0},
  };
  for (const Row& r : rows) {
    std::string err;
    Answer a = ParseAnswer(r.text, &err);
    EXPECT_EQ(a.ok, r.ok) << r.text;
    EXPECT_EQ(a.ok, err.empty()) << r.text;
    EXPECT_EQ(a.count, r.count) << r.text;
    EXPECT_EQ(a.report, r.report) << r.text;
    EXPECT_EQ(a.error, r.error) << r.text;
    EXPECT_EQ(a.rest.size(), r.rest) << r.text;
  }
}

// A notebook the user may only read: the real engine answers from its index, while the command
// and answer files go to a private folder, since none can be written beside the notebook.
TEST_F(RunEngineTest, SearchOfAReadOnlyNotebookExchangesFilesElsewhere) {
  // Uses the real engine from the build directory: a notebook with one entry is written, its word
  // index rebuilt, then the directory made read-only, and the test is skipped where that cannot be
  // done unless the build requires it.
  const std::string bin = std::string(QUOR_BIN_DIR) + "/";
  std::ofstream(data_dir_ + "quor.qdb", std::ios::binary)
      << FormatFileHeader(FileHeader{}) << "\r\n";
  std::ofstream(data_dir_ + "quor.ix0", std::ios::binary);
  {
    QuorDB db;
    db.OpenQuor(data_dir_ + "quor", true);
    db.AddNew();
    db.SetTitle("Garden");
    db.SetText("<P>Grow tomatoes.</P>");
    db.Update();
    db.CloseQuor();
  }
  RebuildWordIndex(data_dir_, bin);

  testing::ReadOnlyDir read_only(data_dir_);
  if (!read_only.ok()) {
    if (testing::ReadOnlyDir::Required()) FAIL() << read_only.how();
    GTEST_SKIP() << read_only.how();
  }
  {
    // Without an exchange folder the command file cannot be written beside the notebook, so the
    // search fails with one message naming data_dir + "in.txt".
    WordEngine beside(bin, data_dir_);
    beside.SetWarning([this](const std::string& t) { warnings_.push_back(t); });
    EXPECT_FALSE(SearchWords(beside, "tomatoes").ok);
    ASSERT_EQ(warnings_.size(), 1u);
    // The system's reason follows: "Permission denied", or on a read-only mount "Read-only file
    // system".
    EXPECT_EQ(
        warnings_[0].rfind("Could not write the command file:\r\n" + data_dir_ + "in.txt\r\n", 0),
        0u)
        << warnings_[0];
  }
  warnings_.clear();
  const std::string exchange = root_ + "/private dir/";
  fs::create_directories(exchange);
  // With the exchange folder only the command and answer files move; the dictionary stays data_dir
  // + "quor". After the search the answer file is left there and the command file is gone.
  WordEngine engine(bin, data_dir_);
  engine.SetExchangeDir(exchange);
  engine.SetWarning([this](const std::string& t) { warnings_.push_back(t); });
  EXPECT_EQ(engine.CommandFile(), exchange + "in.txt");
  EXPECT_EQ(engine.AnswerFile(), exchange + "out.txt");
  EXPECT_EQ(engine.CommandLine(), "\"" + bin + "quorwd\" \"" + data_dir_ + "quor\" \"" + exchange +
                                      "in\" \"" + exchange + "out\"");
  const SearchResult found = SearchWords(engine, "tomatoes");
  EXPECT_TRUE(found.ok);
  EXPECT_EQ(found.references, std::vector<int32_t>{1});
  EXPECT_EQ(found.report, "TOMATOES: 1 reference");
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
  EXPECT_TRUE(fs::exists(exchange + "out.txt"));
  EXPECT_FALSE(fs::exists(exchange + "in.txt"));
}

}  // namespace
}  // namespace quor
