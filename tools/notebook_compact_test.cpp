/*
 * Tests compaction of a notebook. A fixture builds a sample notebook and gives it a reminder, a
 * protected page and an encrypted page. Each test then compacts the notebook, or damages it, locks
 * it, or lays down the files that a cut compaction leaves, and checks the outcome through the
 * index, the checker, quortool and the store. CurrentCopies collects each current copy's bytes by
 * record number, so a test can prove those bytes survive unchanged. The last test pairs every
 * half-done replacement state with several quortool commands and expects each pairing to leave a
 * sound notebook.
 */
#include "tools/notebook_compact.h"

#include <gtest/gtest.h>

#include <map>

#include "store/file_set.h"
#include "store/quordb.h"
#include "store/record_format.h"
#include "tools/notebook_check.h"
#include "tools/quortool.h"
#include "tools/tools_test_util.h"

namespace quor {
namespace {

using testing::AddPage;
using testing::MakeSampleNotebook;
using testing::ReadFile;
using testing::RunQuortool;
using testing::TempDir;
using testing::WriteFile;

// The bytes of every current copy, by record number, read through the index.
std::map<int32_t, std::string> CurrentCopies(const std::string& dir) {
  std::string data = ReadFile(dir + "quor.qdb"), index = ReadFile(dir + "quor.ix0");
  std::map<int32_t, std::string> copies;
  // Index entries are 3 bytes each, and entry n names record n. Entry 0 is skipped.
  for (size_t n = 1; n < index.size() / 3; ++n) {
    int64_t p = DecodeIndexEntry(reinterpret_cast<const unsigned char*>(index.data() + 3 * n));
    // A zero entry names no copy: the page is deleted or its number was never given out.
    if (p == 0) continue;
    RecordCopy copy;
    size_t end = 0;
    std::string err;
    // Index positions are 1-based, hence p - 1. The substring runs to the copy's parsed end, so it
    // holds the whole copy byte for byte.
    EXPECT_TRUE(ParseRecordCopy(data, static_cast<size_t>(p - 1), &copy, &end, &err)) << err;
    copies[static_cast<int32_t>(n)] = data.substr(static_cast<size_t>(p - 1), end - (p - 1));
  }
  return copies;
}

class CompactTest : public ::testing::Test {
 protected:
  // Adds a reminder and protection to page 2 and a new encrypted page, whose number is kept in
  // secret_, so the tests can see that these survive compaction.
  void SetUp() override {
    MakeSampleNotebook(dir_.path());
    QuorDB db;
    db.OpenQuor(dir_.path() + "quor", true);
    db.SeekQuor(2);
    db.SetReminder(DayValue(2027, 3, 4));
    db.Protect();
    db.AddNew();
    db.SetTitle("Secret");
    db.SetText("hidden words");
    db.SetEncrypted(true);
    db.SetPassword("pw");
    db.Update();
    secret_ = db.Key();
    db.CloseQuor();
  }
  TempDir dir_;
  int32_t secret_ = 0;
};

TEST_F(CompactTest, KeepsEveryCurrentPageByteForByteAndDropsTheRest) {
  auto before = CurrentCopies(dir_.path());
  // The first 27 bytes are the file header line with its line end.
  std::string old_header = ReadFile(dir_.path() + "quor.qdb").substr(0, 27);
  std::string word_index = ReadFile(dir_.path() + "quor.ixA");

  CompactResult r = CompactNotebook(dir_.path());
  EXPECT_EQ(r.pages, 5);
  EXPECT_EQ(r.dropped, 3);  // two old copies of page 4, the deleted page 5
  EXPECT_EQ(r.earlier_versions, 2);  // page 4's: the deleted page's copy is no page's version
  EXPECT_LT(r.new_size, r.old_size);

  EXPECT_EQ(CurrentCopies(dir_.path()), before);
  std::string data = ReadFile(dir_.path() + "quor.qdb");
  EXPECT_EQ(data.substr(0, 27), old_header);
  EXPECT_EQ(static_cast<int64_t>(data.size()), r.new_size);
  // No copy marked "RD" remains in the compacted data file.
  EXPECT_EQ(data.find("RD"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_.path() + "quor.ixA"), word_index);
  CheckReport check = CheckNotebook(dir_.path());
  EXPECT_TRUE(check.sound());
  EXPECT_EQ(check.copies, 5);
  // The .compact files are gone once the replacement has finished.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "quor.qdb.compact"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "quor.ix0.compact"));

  // The store reads and writes the compacted notebook as before.
  QuorDB db;
  db.OpenQuor(dir_.path() + "quor", true);
  db.SeekQuor(secret_);
  db.Decrypt("pw");
  EXPECT_EQ(db.Text(), "hidden words");
  db.SeekQuor(2);
  EXPECT_TRUE(db.Protected());
  EXPECT_EQ(db.NextRecord(), 3);
  EXPECT_EQ(db.Reminder(), DayValue(2027, 3, 4));
  EXPECT_FALSE(db.Exists(5));
  const std::vector<PageCopy> copies = db.Copies(4);
  ASSERT_EQ(copies.size(), 1u);  // no earlier version is left for Page > History
  EXPECT_TRUE(copies[0].current);
  EXPECT_EQ(db.EarlierVersionCount(), 0);
  // The next new page gets the number after secret_. This shows that compaction kept Last and
  // gives no number out twice.
  EXPECT_EQ(AddPage(db, "After", "compaction"), secret_ + 1);
  db.CloseQuor();
  EXPECT_TRUE(CheckNotebook(dir_.path()).sound());
}

TEST_F(CompactTest, DropsStaleCopies) {
  std::string data = ReadFile(dir_.path() + "quor.qdb");
  // Setting this byte to 'A' makes an old copy of page 4 look current while the index still names
  // another copy. The checker counts it as one stale copy, and compaction must drop it.
  data[data.find("RD000004") + 1] = 'A';  // as an interrupted store of page 4 leaves it
  WriteFile(dir_.path() + "quor.qdb", data);
  ASSERT_EQ(CheckNotebook(dir_.path()).stale_copies, 1);
  CompactNotebook(dir_.path());
  EXPECT_TRUE(CheckNotebook(dir_.path()).sound());
  QuorDB db;
  db.OpenQuor(dir_.path() + "quor", false);
  db.SeekQuor(4);
  // Page 4 still reads as the copy its index entry named.
  EXPECT_EQ(db.Text(), "third");
  db.CloseQuor();
}

TEST_F(CompactTest, RefusesADamagedNotebookAndChangesNothing) {
  std::string data = ReadFile(dir_.path() + "quor.qdb");
  data.replace(data.find("RA000003") + 42, 6, "000009");  // page 3's next page does not exist
  WriteFile(dir_.path() + "quor.qdb", data);
  try {
    CompactNotebook(dir_.path());
    ADD_FAILURE() << "no refusal";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "the notebook in " + dir_.path() +
                  " has faults that compaction cannot mend (see quortool check " + dir_.path() +
                  "; quortool repair " + dir_.path() + " keeps what can be read); nothing was "
                  "changed");
  }
  // A refused compaction leaves the data file byte for byte as it was.
  EXPECT_EQ(ReadFile(dir_.path() + "quor.qdb"), data);
}

TEST_F(CompactTest, RefusesANotebookOpenElsewhere) {
  std::string data = ReadFile(dir_.path() + "quor.qdb");
  QuorDB db;
  // The store's open holds the notebook lock, so the separate quortool process must fail with exit
  // code 1 and the lock message.
  db.OpenQuor(dir_.path() + "quor", true);
  auto r = RunQuortool({"compact", dir_.path()}, dir_.path());
  db.CloseQuor();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "quortool: the notebook in " + dir_.path() +
                       " is open in another program (Database currently in use); close it first\n");
  EXPECT_EQ(ReadFile(dir_.path() + "quor.qdb"), data);
}

// What an earlier version left when it was killed between its two renames: the new data file
// in place, the new index waiting beside it, no marker.
TEST_F(CompactTest, AnOldCompactionCutBetweenItsRenamesIsFinishedByTheNextOpen) {
  std::string data = ReadFile(dir_.path() + "quor.qdb"), index = ReadFile(dir_.path() + "quor.ix0");
  std::string new_data, new_index, err;
  int32_t pages = 0;
  // BuildCompacted writes nothing itself, so its bytes can be put by hand where a cut compaction
  // would have left them.
  ASSERT_TRUE(BuildCompacted(data, index, &new_data, &new_index, &pages, &err)) << err;
  auto before = CurrentCopies(dir_.path());
  WriteFile(dir_.path() + "quor.qdb", new_data);
  WriteFile(dir_.path() + "quor.ix0.compact", new_index);
  CheckReport interrupted = CheckNotebook(dir_.path());
  // Opening the notebook to check it finishes the cut compaction. The checker reports this as its
  // one harmless finding and removes quor.ix0.compact.
  EXPECT_TRUE(interrupted.sound()) << interrupted.faults.front();
  ASSERT_EQ(interrupted.harmless.size(), 1u);
  EXPECT_EQ(interrupted.harmless.front(), "put right: finished an interrupted compaction (" +
                                              dir_.path() + "quor.ix0 put in place)");
  EXPECT_FALSE(FileExists(dir_.path() + "quor.ix0.compact"));
  EXPECT_EQ(CurrentCopies(dir_.path()), before);
}

// A compaction whose marker is on disk is finished by whoever opens the notebook next with its
// lock, whatever it does then; one without a marker is undone and its new files removed.
TEST_F(CompactTest, EveryNextUserFinishesACommittedCompactionAndUndoesAnUncommittedOne) {
  std::string data = ReadFile(dir_.path() + "quor.qdb"), index = ReadFile(dir_.path() + "quor.ix0");
  std::string new_data, new_index, err;
  int32_t pages = 0;
  ASSERT_TRUE(BuildCompacted(data, index, &new_data, &new_index, &pages, &err)) << err;
  const auto before = CurrentCopies(dir_.path());
  // Each state stands for a point in the replacement's order: new files, then the marker, then the
  // renames. data_after says which data file must be in place after the next user.
  struct State {
    const char* name;
    bool marker;
    bool data_renamed;
    const char* data_after;  // "new" or "old"
  };
  // Without a marker the replacement is undone and the old data kept. With the marker it is
  // finished, whether or not the data file was already renamed.
  const State kStates[] = {{"new files only", false, false, "old"},
                           {"marker written", true, false, "new"},
                           {"data file renamed", true, true, "new"}};
  // Each of these quortool commands must settle the half-done replacement before doing its own
  // work.
  const std::vector<std::vector<std::string>> kUsers = {
      {"import", dir_.path(), dir_.path() + "page.html"},
      {"compact", dir_.path()},
      {"check", dir_.path()},
      {"list", dir_.path()}};
  WriteFile(dir_.path() + "page.html", "<title>T</title><body>x</body>");
  for (const State& st : kStates) {
    for (const auto& user : kUsers) {
      SCOPED_TRACE(std::string(st.name) + ", then " + user[0]);
      // Every round starts from the original files plus both .compact files, so no round depends
      // on the one before.
      WriteFile(dir_.path() + "quor.qdb", data);
      WriteFile(dir_.path() + "quor.ix0", index);
      WriteFile(dir_.path() + "quor.qdb.compact", new_data);
      WriteFile(dir_.path() + "quor.ix0.compact", new_index);
      if (st.marker) {
        WriteFile(dir_.path() + "quor.qdb.set", FormatFileSetMarker(kDataFileSet));
      }
      if (st.data_renamed) {
        // Renaming quor.qdb.compact over quor.qdb is the replacement's first rename.
        std::rename((dir_.path() + "quor.qdb.compact").c_str(), (dir_.path() + "quor.qdb").c_str());
      }
      auto r = RunQuortool(user, dir_.path());
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
      // No marker or .compact file may remain after any of the users.
      EXPECT_TRUE(FileSetLeftoverNames(dir_.path()).empty());
      CheckReport after = CheckNotebookFiles(ReadFile(dir_.path() + "quor.qdb"),
                                             ReadFile(dir_.path() + "quor.ix0"));
      EXPECT_TRUE(after.sound()) << after.faults.front();
      auto now = CurrentCopies(dir_.path());
      // The copies are compared key by key rather than as whole maps, because import adds a page
      // of its own.
      for (const auto& [key, copy] : before) EXPECT_EQ(now[key], copy) << key;
      // Only check leaves the settled data file alone, so only then can it be compared with the
      // built bytes.
      if (user[0] == "check") {
        EXPECT_EQ(ReadFile(dir_.path() + "quor.qdb") == new_data,
                  std::string(st.data_after) == "new");
      }
    }
  }
}

}  // namespace
}  // namespace quor
