/*
 * Tests the word index rebuild, the recovery done at opening and the search box's word search
 * against the real engine program in the build's binary directory. Each test gets a fresh empty
 * notebook in a temporary directory whose path has spaces, fills it through QuorDB, builds or
 * changes the index files, and then checks searches, leftover files and messages. The Search
 * helper opens a new WordEngine for each query, so each search sees the files on disk as they are
 * at that moment. Engine warnings collect in warnings_, and most tests end by expecting none.
 */
#include "search/core/reindex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/index_files.h"
#include "search/core/run_engine.h"
#include "search/core/search_test_util.h"
#include "search/core/words1.h"
#include "store/file_set.h"
#include "store/quordb.h"
#include "store/record_format.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

using testing::Numbered;
using testing::ReadFile;

// The trailing "/" is needed because engine and rebuild code append file names such as "quorwd"
// straight onto the program directory.
const std::string kBinDir = std::string(QUOR_BIN_DIR) + "/";

// A notebook made with the page store in a directory whose path has spaces, searched and
// indexed by the real engine.
class ReindexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, hence the writable buffer; the spaces here
    // and in "my notes" check that every command line quotes its paths.
    std::string tmpl = (fs::temp_directory_path() / "reidx XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
    ASSERT_FALSE(root_.empty());
    data_dir_ = root_ + "/my notes/";
    fs::create_directories(data_dir_);
    // An empty notebook: the data file's header line and an empty record index.
    std::ofstream(data_dir_ + "quor.qdb", std::ios::binary)
        << FormatFileHeader(FileHeader{}) << "\r\n";
    std::ofstream(data_dir_ + "quor.ix0", std::ios::binary);
  }
  // Removes the whole tree, including any scratch or index files a failed test leaves behind.
  void TearDown() override { fs::remove_all(root_); }

  // Returns the record number Key() gives after Update; a non-empty password makes the page
  // encrypted, so a rebuild indexes only its title words.
  int32_t AddPage(QuorDB& db, const std::string& title, const std::string& text,
                  const std::string& password = "") {
    db.AddNew();
    db.SetTitle(title);
    db.SetText(text);
    if (!password.empty()) {
      db.SetEncrypted(true);
      db.SetPassword(password);
    }
    db.Update();
    return db.Key();
  }

  // A new engine per call, so each search reads the index files as the previous steps left them.
  SearchResult Search(const std::string& text) {
    WordEngine engine(kBinDir, data_dir_);
    engine.SetWarning([this](const std::string& t) { warnings_.push_back(t); });
    return SearchWords(engine, text);
  }

  std::string root_, data_dir_;
  std::vector<std::string> warnings_;
};

// Four pages, one deleted and one encrypted: the rebuild must count three pages, one of them
// encrypted, and its last progress call must have done equal to total.
TEST_F(ReindexTest, RebuildIndexesEveryPageAndSearchesFindThem) {
  int32_t garden, kitchen, secret, gone;
  {
    QuorDB db;
    db.OpenQuor(data_dir_ + "quor", true);
    garden = AddPage(db, "Garden plans", "<P>Grow tomatoes and beans.</P>");
    kitchen = AddPage(db, "Kitchen", "<P>Tomatoes <B>growing</B> on the sill; caf\xE9</P>");
    secret = AddPage(db, "Secret garden", "<P>hidden treasure</P>", "pw");
    gone = AddPage(db, "Gone page", "<P>vanished words</P>");
    db.SeekQuor(gone);
    db.Delete();
    db.CloseQuor();
  }
  std::vector<std::pair<int32_t, int32_t>> progress;
  ReindexResult r = RebuildWordIndex(
      data_dir_, kBinDir, [&](int32_t done, int32_t total) { progress.emplace_back(done, total); });
  EXPECT_EQ(r.pages, 3);
  EXPECT_EQ(r.encrypted, 1);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().first, progress.back().second);
  EXPECT_FALSE(fs::exists(data_dir_ + "quor-rebuild.ixA"));
  EXPECT_FALSE(fs::exists(data_dir_ + "in.txt"));

  struct Query {
    const char* text;
    std::vector<int32_t> pages;
    const char* report;
  };
  // "grow?" matches by prefix and gives an empty report; "hidden" is only in the encrypted page's
  // text, so it is not found, while that page's title still answers "garden"; the deleted page's
  // words are gone. The report shows the typed non-ASCII letter upper-cased too.
  const std::vector<Query> queries = {
      {"tomatoes", {garden, kitchen}, "TOMATOES: 2 references"},
      {"grow?", {garden, kitchen}, ""},
      {"garden", {garden, secret}, "GARDEN: 2 references"},
      {"tomatoes not beans", {kitchen}, "TOMATOES: 2 references, BEANS: 1 reference"},
      {"hidden", {}, "HIDDEN: not found"},
      {"vanished OR kitchen", {kitchen}, "VANISHED: not found, KITCHEN: 1 reference"},
      {"caf\xE9", {kitchen}, "CAF\xC9: 1 reference"},
  };
  for (const Query& q : queries) {
    SearchResult s = Search(q.text);
    EXPECT_TRUE(s.ok) << q.text;
    EXPECT_EQ(s.references, q.pages) << q.text;
    EXPECT_EQ(s.report, q.report) << q.text;
  }
  EXPECT_TRUE(warnings_.empty());
}

// Each SendCommands starts an engine run without waiting for it; WaitForEngine then waits for the
// runs to end before searching.
TEST_F(ReindexTest, PageUpdatesReachTheIndex) {
  ASSERT_EQ(CreateEmptyIndex(data_dir_ + "quor"), 0);
  WordEngine engine(kBinDir, data_dir_);
  engine.SetWarning([this](const std::string& t) { warnings_.push_back(t); });
  ASSERT_TRUE(engine.SendCommands(SaveCommandText("", "", "First", "<P>apple pear</P>", false, 5)));
  ASSERT_TRUE(engine.SendCommands(
      SaveCommandText("First", "<P>apple pear</P>", "First", "<P>apple plum</P>", false, 5)));
  ASSERT_TRUE(engine.SendCommands(SaveCommandText("", "", "Second", "<P>pear</P>", false, 6)));
  EXPECT_EQ(engine.WaitForEngine(), 0);
  // The second save replaced pear by plum on page 5, so pear now finds only page 6.
  EXPECT_EQ(Search("pear").references, std::vector<int32_t>{6});
  EXPECT_EQ(Search("apple plum first").references, std::vector<int32_t>{5});
  // After EncryptCommandText neither a text word nor the title word finds page 5 any more.
  ASSERT_TRUE(engine.SendCommands(EncryptCommandText("First", "<P>apple plum</P>", 5)));
  EXPECT_EQ(engine.WaitForEngine(), 0);
  EXPECT_TRUE(Search("apple or first").references.empty());
  EXPECT_TRUE(warnings_.empty());
}

// SetUp makes no index files, so the engine answers with a negative count; WordSearch turns it
// into exactly one warning, "Error code -1", then the engine's error line.
TEST_F(ReindexTest, MissingIndexGivesTheEnginesErrorOnSearch) {
  SearchResult s = Search("word");
  EXPECT_FALSE(s.ok);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0].rfind("Error code -1\r\n", 0), 0u) << warnings_[0];
  EXPECT_NE(warnings_[0].find(" (dictionary error)"), std::string::npos) << warnings_[0];
}

TEST_F(ReindexTest, FailedRebuildLeavesTheOldIndex) {
  {
    QuorDB db;
    db.OpenQuor(data_dir_ + "quor", true);
    AddPage(db, "Page", "<P>text</P>");
    db.CloseQuor();
  }
  ASSERT_EQ(CreateEmptyIndex(data_dir_ + "quor"), 0);
  std::vector<std::string> old;
  for (const char* ext : {".ixA", ".ixB", ".ixC"})
    old.push_back(ReadFile(data_dir_ + "quor" + ext));
  // An engine that dies without doing its work.
  std::string prog = root_ + "/bad prog/";
  fs::create_directories(prog);
  std::ofstream(prog + "quorwd") << "#!/bin/sh\nexit 1\n";
  ::chmod((prog + "quorwd").c_str(), 0755);
  try {
    RebuildWordIndex(data_dir_, prog);
    FAIL() << "the rebuild succeeded";
  } catch (const ReindexError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The word index was not rebuilt; the old index is unchanged.\r\n"
              "The word index engine ended without an answer:\r\n" +
                  data_dir_ + "quor-rebuild-out.txt");
  }
  // After the failure the old files must be byte for byte as before, with no rebuild files,
  // command file or marker left.
  int i = 0;
  for (const char* ext : {".ixA", ".ixB", ".ixC"}) {
    EXPECT_EQ(ReadFile(data_dir_ + "quor" + ext), old[i++]) << ext;
    EXPECT_FALSE(fs::exists(data_dir_ + "quor-rebuild" + ext)) << ext;
  }
  EXPECT_FALSE(fs::exists(data_dir_ + "in.txt"));
  EXPECT_FALSE(fs::exists(data_dir_ + "quor.ixA.set"));
}

// Recovery at opening: a rebuild that reached its marker is finished, one that did not is
// dropped, a command file of a program that died is carried out, and a damaged or refused
// index asks for a rebuild.
TEST_F(ReindexTest, RecoveryFinishesOrDropsARebuildAndCarriesOutLeftoverCommands) {
  int32_t page;
  {
    QuorDB db;
    db.OpenQuor(data_dir_ + "quor", true);
    page = AddPage(db, "Garden", "<P>tomatoes</P>");
    db.CloseQuor();
  }
  ASSERT_EQ(CreateEmptyIndex(data_dir_ + "quor"), 0);
  const std::string old_ixa = ReadFile(data_dir_ + "quor.ixA");

  // A rebuild killed before its marker: its new files go, the old index stays.
  ASSERT_EQ(CreateEmptyIndex(data_dir_ + "quor-rebuild", 7), 0);
  WordIndexRecovery r = RecoverWordIndex(data_dir_, kBinDir);
  EXPECT_FALSE(r.rebuild_needed) << r.reason;
  EXPECT_EQ(ReadFile(data_dir_ + "quor.ixA"), old_ixa);
  EXPECT_FALSE(fs::exists(data_dir_ + "quor-rebuild.ixA"));

  // The leftover command file of a program that died: carried out, not deleted unread.
  std::ofstream(data_dir_ + "in.txt", std::ios::binary)
      << UpdateCommandText({}, {"TOMATOES"}, page) << "\r\n";
  r = RecoverWordIndex(data_dir_, kBinDir);
  EXPECT_FALSE(r.rebuild_needed) << r.reason;
  EXPECT_FALSE(fs::exists(data_dir_ + "in.txt"));
  EXPECT_EQ(Search("tomatoes").references, std::vector<int32_t>{page});

  // A rebuild killed between its renames: the marker finishes it.
  ASSERT_EQ(CreateEmptyIndex(data_dir_ + "quor-rebuild", 7), 0);
  // The marker is written and only .ixA is renamed, as if the program died part way through the
  // commit; recovery must put .ixB and .ixC in place as well.
  std::ofstream(data_dir_ + "quor.ixA.set", std::ios::binary) << FormatFileSetMarker(kWordIndexSet);
  fs::rename(data_dir_ + "quor-rebuild.ixA", data_dir_ + "quor.ixA");
  r = RecoverWordIndex(data_dir_, kBinDir);
  EXPECT_FALSE(r.rebuild_needed) << r.reason;
  EXPECT_FALSE(fs::exists(data_dir_ + "quor.ixA.set"));
  EXPECT_EQ(ReadFile(data_dir_ + "quor.ixB"), std::string("\0\0\0\7", 4));
  // The set that was put in place was made empty, so the word added before is no longer found.
  EXPECT_TRUE(Search("tomatoes").references.empty());

  // A command file the engine refuses (the index is damaged) asks for a rebuild.
  std::ofstream(data_dir_ + "quor.ixB", std::ios::binary) << std::string("\0\0\0\0", 4);
  std::ofstream(data_dir_ + "in.txt", std::ios::binary)
      << UpdateCommandText({}, {"TOMATOES"}, page) << "\r\n";
  r = RecoverWordIndex(data_dir_, kBinDir);
  EXPECT_TRUE(r.rebuild_needed);
  EXPECT_NE(r.reason.find("must be rebuilt"), std::string::npos) << r.reason;
  EXPECT_FALSE(fs::exists(data_dir_ + "in.txt"));
  // So does a damaged index without one.
  r = RecoverWordIndex(data_dir_, kBinDir);
  EXPECT_TRUE(r.rebuild_needed);
  EXPECT_NE(r.reason.find("hash table size 0"), std::string::npos) << r.reason;
  // A locked rebuild repairs the index: recovery is then content and the page is found again.
  ReindexOptions options;
  options.lock_notebook = true;
  EXPECT_EQ(RebuildWordIndex(data_dir_, kBinDir, {}, options).pages, 1);
  EXPECT_FALSE(RecoverWordIndex(data_dir_, kBinDir).rebuild_needed);
  EXPECT_EQ(Search("tomatoes").references, std::vector<int32_t>{page});
}

TEST_F(ReindexTest, LockedRebuildRefusesANotebookInUse) {
  // This open notebook holds the lock, as the window does.
  QuorDB window;
  window.OpenQuor(data_dir_ + "quor", true);
  ReindexOptions options;
  options.lock_notebook = true;
  try {
    RebuildWordIndex(data_dir_, kBinDir, {}, options);
    FAIL() << "the rebuild ran on a notebook in use";
  } catch (const ReindexError& e) {
    EXPECT_NE(std::string(e.what()).find("Database currently in use"), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(fs::exists(data_dir_ + "in.txt"));
  // The window's own rebuild reads its open notebook without the lock.
  ASSERT_EQ(CreateEmptyIndex(data_dir_ + "quor"), 0);
  EXPECT_EQ(RebuildWordIndex(data_dir_, kBinDir).pages, 0);
  window.CloseQuor();
}

// quortool's subcommands over the same functions, as a user runs them.
TEST_F(ReindexTest, QuortoolReindexAndSearch) {
  const std::string quortool = kBinDir + "quortool";
  // The test is skipped, not failed, when the tool was not built.
  if (!fs::exists(quortool)) GTEST_SKIP() << "quortool is not built";
  int32_t page;
  {
    QuorDB db;
    db.OpenQuor(data_dir_ + "quor", true);
    page = AddPage(db, "Na\xEFve notes", "<P>Prefix growth</P>");
    db.CloseQuor();
  }
  // The tool's path is quoted and stderr is joined to stdout, so error text shows in the compared
  // output too.
  auto run = [&](const std::string& args) {
    std::string out;
    std::string command = "\"" + quortool + "\" " + args + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    char buf[512];
    while (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    if (p != nullptr) ::pclose(p);
    return out;
  };
  // Single quotes keep the directory, which has spaces, one shell argument.
  const std::string dir = "'" + data_dir_ + "'";
  // Title and text have two words each, hence 4 words.
  EXPECT_EQ(run("reindex " + dir)
                .rfind("Rebuilt the word index of " + data_dir_ + ": 1 page, 4 words", 0),
            0u);
  // The page was stored with a single-byte letter while quortool takes and prints UTF-8; "grow?"
  // matches GROWTH by prefix and, as a prefix term, adds no report line.
  EXPECT_EQ(run("search " + dir + " 'grow? na\xC3\xAFve'"),
            "Search Results: GROW? NA\xC3\x8FVE\nNA\xC3\x8FVE: 1 reference\n1 page found\n1. " +
                std::to_string(page) + "\tNa\xC3\xAFve notes\n");
  EXPECT_EQ(run("search " + dir + " nothing"),
            "Search Results: NOTHING\nNOTHING: not found\nNo pages were found\n");
}

// The split update must leave the same index bytes as the engine's own order of work on the
// whole sets: removals in ascending order, then additions in ascending order.
TEST_F(ReindexTest, SplitUpdateGivesTheIndexOfTheWholeSets) {
  // Numbered takes a first number and a count, as the checks for W26000 and W05999 at the end
  // show.
  std::string split_dir = data_dir_, whole_dir = root_ + "/whole/";
  fs::create_directories(whole_dir);
  ASSERT_EQ(CreateEmptyIndex(split_dir + "quor"), 0);
  ASSERT_EQ(CreateEmptyIndex(whole_dir + "quor"), 0);
  std::vector<std::string> before = Numbered(0, 12000), after = Numbered(6000, 20001);

  // Each run waits for its engine to end, so the next run starts on finished index files.
  auto run = [this](const std::string& dir, const std::string& commands) {
    WordEngine engine(kBinDir, dir);
    engine.SetWarning([this](const std::string& t) { warnings_.push_back(t); });
    ASSERT_TRUE(engine.RunCommands(commands));
    EXPECT_EQ(engine.WaitForEngine(), 0);
  };
  run(split_dir, UpdateCommandText({}, before, 42));
  run(split_dir, UpdateCommandText(before, after, 42));

  // Hand-written commands for page 42: the first run adds every word of before; the second removes
  // W00000 to W05999 and adds W12000 to W26000, the words that differ between the two sets.
  std::string whole = "$A42\r\n";
  for (const std::string& w : before) whole += w + "\r\n";
  // The sender's closing empty line would be a word in mode A; mode W reads it harmlessly.
  whole += "$W\r\n";
  run(whole_dir, whole);
  whole = "$S42\r\n";
  for (const std::string& w : Numbered(0, 6000)) whole += w + "\r\n";
  whole += "$A42\r\n";
  for (const std::string& w : Numbered(12000, 14001)) whole += w + "\r\n";
  whole += "$W\r\n";
  run(whole_dir, whole);

  for (const char* ext : {".ixA", ".ixB", ".ixC"}) {
    // Compared byte for byte: the two orders of work must give identical files, not just the same
    // search results.
    EXPECT_TRUE(ReadFile(split_dir + "quor" + ext) == ReadFile(whole_dir + "quor" + ext)) << ext;
  }
  EXPECT_EQ(Search("W26000").references, std::vector<int32_t>{42});
  EXPECT_TRUE(Search("W05999").references.empty());
  EXPECT_TRUE(warnings_.empty());
}

}  // namespace
}  // namespace quor
