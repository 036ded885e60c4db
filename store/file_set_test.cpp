/*
 * Runs the file-set replacement against a real notebook directory. It covers committing, each
 * state a crash can leave between marker and renames, marker text, preparing and discarding new
 * files, and lock-free readers opening a consistent pair. It also checks that the store's open
 * finishes a cut-short compaction only once the lock is free, and that repair advice is given for
 * damage messages only. The fixture's helpers resolve bare names through FileSetPath, so each test
 * writes and reads whole files by the names the sets use.
 */
#include "store/file_set.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "store/notebook_recovery.h"
#include "store/quordb.h"
#include "store/store_test_util.h"

namespace quor {
namespace {

using testing::NotebookDir;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

class FileSetTest : public ::testing::Test {
 protected:
  // The trailing "/" follows FileSetPath's rule that the data directory ends in a slash.
  std::string Dir() const { return nb_.dir() + "/"; }
  std::string Path(std::string_view name) const { return FileSetPath(Dir(), name); }
  std::string Read(std::string_view name) const { return ReadFileBytes(Path(name)); }
  bool Exists(std::string_view name) const { return std::filesystem::exists(Path(name)); }
  void Write(std::string_view name, const std::string& bytes) { WriteFileBytes(Path(name), bytes); }
  // Old files "old qdb" and "old ix0", new ones "new qdb" and "new ix0" under the new names.
  void WriteOldAndNew() {
    // Overwrites all four files but never removes a marker, so loops that reuse it must clear the
    // marker themselves.
    Write("quor.qdb", "old qdb");
    Write("quor.ix0", "old ix0");
    Write("quor.qdb.compact", "new qdb");
    Write("quor.ix0.compact", "new ix0");
  }
  NotebookDir nb_;
};

TEST_F(FileSetTest, CommitReplacesEveryFileAndLeavesNothingBehind) {
  WriteOldAndNew();
  // With both new files present, the commit must leave the new contents under the target names and
  // no marker, temporary marker or new file.
  CommitFileSet(Dir(), kDataFileSet);
  EXPECT_EQ(Read("quor.qdb"), "new qdb");
  EXPECT_EQ(Read("quor.ix0"), "new ix0");
  EXPECT_TRUE(FileSetLeftoverNames(Dir()).empty());
}

TEST_F(FileSetTest, CommitKeepsThePermissionsOfTheReplacedFiles) {
  WriteOldAndNew();
  // Only owner read and write are set, so the check below can tell the replaced file's mode from
  // the one the new file was created with.
  std::filesystem::permissions(Path("quor.qdb"), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_write);
  CommitFileSet(Dir(), kDataFileSet);
  EXPECT_EQ(std::filesystem::status(Path("quor.qdb")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(FileSetTest, CommitWithoutANewFileChangesNothing) {
  WriteOldAndNew();
  // With one new file missing the set is incomplete, so the commit must fail before the marker
  // exists: committed() is false and the old data file stays.
  std::filesystem::remove(Path("quor.ix0.compact"));
  try {
    CommitFileSet(Dir(), kDataFileSet);
    FAIL() << "committed without its index";
  } catch (const FileSetError& e) {
    EXPECT_FALSE(e.committed());
  }
  EXPECT_EQ(Read("quor.qdb"), "old qdb");
  EXPECT_FALSE(Exists(kDataFileSet.marker));
}

// Each moment of a commit as a crash leaves it, and what the next opener makes of it.
struct CrashPoint {
  const char* name;
  bool marker;       // the marker is on disk
  int renamed;       // members renamed before the crash
  const char* qdb;   // quor.qdb afterwards
  const char* ix0;   // quor.ix0 afterwards
};

TEST_F(FileSetTest, RecoveryRollsForwardWithAMarkerAndBackWithout) {
  // The row without a marker rolls back by removing the new files. Every row with a marker rolls
  // forward, after zero, one or both renames.
  const CrashPoint kPoints[] = {
      {"new files written, no marker", false, 0, "old qdb", "old ix0"},
      {"marker, nothing renamed", true, 0, "new qdb", "new ix0"},
      {"marker, data file renamed", true, 1, "new qdb", "new ix0"},
      {"marker, both renamed", true, 2, "new qdb", "new ix0"},
  };
  for (const CrashPoint& p : kPoints) {
    SCOPED_TRACE(p.name);
    WriteOldAndNew();
    // The marker goes straight to its final name, as the commit leaves it after its own rename;
    // renames follow only after it, in member order.
    if (p.marker) Write(kDataFileSet.marker, FormatFileSetMarker(kDataFileSet));
    for (int i = 0; i < p.renamed; ++i) {
      std::filesystem::rename(Path(kDataFileMembers[i].new_name),
                              Path(kDataFileMembers[i].target));
    }
    // Every row leaves a new file or a marker, so leftovers show before recovery, while a change
    // is pending only with a marker.
    EXPECT_TRUE(FileSetLeftovers(Dir()));
    EXPECT_EQ(FileSetChangePending(Dir()), p.marker);
    FileSetRecovery r = RecoverFileSets(Dir());
    EXPECT_EQ(r.finished.size(), p.marker ? 1u : 0u);
    EXPECT_EQ(Read("quor.qdb"), p.qdb);
    EXPECT_EQ(Read("quor.ix0"), p.ix0);
    EXPECT_TRUE(FileSetLeftoverNames(Dir()).empty());
    // A second recovery finds nothing, so the first left no marker or new file behind.
    EXPECT_FALSE(RecoverFileSets(Dir()).changed());
  }
}

TEST_F(FileSetTest, AMarkerNotYetRenamedIntoPlaceIsNoCommit) {
  WriteOldAndNew();
  // Only the temporary marker exists, cut off mid-line. Without the final name there is no commit,
  // so recovery removes it along with the new files and keeps the old data.
  Write(std::string(kDataFileSet.marker) + ".tmp", "QUORSET 1\r\nquor.qdb.com");
  EXPECT_FALSE(FileSetChangePending(Dir()));
  EXPECT_TRUE(FileSetLeftovers(Dir()));
  RecoverFileSets(Dir());
  EXPECT_EQ(Read("quor.qdb"), "old qdb");
  EXPECT_TRUE(FileSetLeftoverNames(Dir()).empty());
}

TEST_F(FileSetTest, ADamagedMarkerStopsRecoveryWithoutRemovingAnything) {
  WriteOldAndNew();
  // The marker's member line lacks a target and END follows nowhere. Recovery must throw as
  // committed and leave both new files where they are.
  Write(kDataFileSet.marker, "QUORSET 1\r\nquor.qdb.compact\r\n");
  try {
    RecoverFileSets(Dir());
    FAIL() << "a damaged marker was taken";
  } catch (const FileSetError& e) {
    EXPECT_TRUE(e.committed());
    // This text is one of those RepairAdvice answers with the repair hint.
    EXPECT_NE(std::string(e.what()).find("cannot be read; nothing was changed."),
              std::string::npos);
  }
  EXPECT_EQ(Read("quor.qdb.compact"), "new qdb");
  EXPECT_EQ(Read("quor.ix0.compact"), "new ix0");
}

TEST_F(FileSetTest, MarkerTextRoundTripsAndDamagedTextsAreRefused) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // The three word-index pairs come back in member order; index 1 is the second member.
  ASSERT_TRUE(ParseFileSetMarker(FormatFileSetMarker(kWordIndexSet), &pairs));
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[1].first, "quor-rebuild.ixB");
  EXPECT_EQ(pairs[1].second, "quor.ixB");
  const char* kBad[] = {
      "",
      "QUORSET 1\r\nEND\r\n",                              // no member
      "QUORSET 1\r\nquor.qdb.compact quor.qdb\r\n",         // cut before END
      "QUORSET 1\r\nquor.qdb.compact quor.qdb\r\nEND",      // last line without CR LF
      "QUORSET 2\r\nquor.qdb.compact quor.qdb\r\nEND\r\n",  // unknown version
      "QUORSET 1\r\n../x quor.qdb\r\nEND\r\n",              // outside the directory
      "QUORSET 1\r\nquor.qdb quor.qdb\r\nEND\r\n",          // a file over itself
      "QUORSET 1\r\nquor.qdb.compact\r\nEND\r\n",           // no target
  };
  for (const char* bad : kBad) EXPECT_FALSE(ParseFileSetMarker(bad, &pairs)) << bad;
}

TEST_F(FileSetTest, PrepareRemovesAnEarlierAttemptButNotACommittedOne) {
  WriteOldAndNew();
  // Without a marker, Prepare removes both new files of an earlier attempt.
  PrepareFileSet(Dir(), kDataFileSet);
  EXPECT_FALSE(Exists("quor.qdb.compact"));
  EXPECT_FALSE(Exists("quor.ix0.compact"));
  WriteOldAndNew();
  Write(kDataFileSet.marker, FormatFileSetMarker(kDataFileSet));
  // A marker means the set is committed, so Prepare refuses and the new files must survive for
  // RecoverFileSets.
  EXPECT_THROW(PrepareFileSet(Dir(), kDataFileSet), FileSetError);
  DiscardFileSet(Dir(), kDataFileSet);  // does nothing while the marker exists
  EXPECT_EQ(Read("quor.ix0.compact"), "new ix0");
}

// pread from offset 0 leaves the descriptor's offset alone; 64 bytes covers the short test
// contents, and a failed read gives an empty string.
std::string ReadFd(int fd) {
  std::string out(64, '\0');
  ssize_t n = ::pread(fd, out.data(), out.size(), 0);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Readers without the lock see the old pair, or, once a marker is on disk, the new pair wherever
// its files are: never one old file with one new.
TEST_F(FileSetTest, ReadersOpenTheOldPairOrTheCommittedNewOne) {
  struct State {
    const char* name;
    bool marker;
    int renamed;
    const char* qdb;
    const char* ix0;
  };
  const State kStates[] = {{"new files written", false, 0, "old qdb", "old ix0"},
                           {"marker written", true, 0, "new qdb", "new ix0"},
                           {"data file renamed", true, 1, "new qdb", "new ix0"},
                           {"both renamed", true, 2, "new qdb", "new ix0"}};
  for (const State& st : kStates) {
    SCOPED_TRACE(st.name);
    WriteOldAndNew();
    // An earlier round left its marker behind; it must go before this state is built.
    std::filesystem::remove(Path(kDataFileSet.marker));
    if (st.marker) Write(kDataFileSet.marker, FormatFileSetMarker(kDataFileSet));
    for (int i = 0; i < st.renamed; ++i) {
      std::filesystem::rename(Path(kDataFileMembers[i].new_name),
                              Path(kDataFileMembers[i].target));
    }
    std::vector<int> fds;
    std::string failed;
    // In every state both descriptors come from the same side: old without a marker, new with one,
    // wherever each new file waits.
    ASSERT_EQ(OpenFileSetConsistently(Dir(), {"quor.qdb", "quor.ix0"}, &fds, &failed), 0);
    ASSERT_EQ(fds.size(), 2u);
    EXPECT_EQ(ReadFd(fds[0]), st.qdb);
    EXPECT_EQ(ReadFd(fds[1]), st.ix0);
    for (int fd : fds) ::close(fd);
  }
  std::vector<int> fds;
  std::string failed;
  // A missing file returns its errno with the full path in failed, and no descriptor stays open.
  EXPECT_EQ(OpenFileSetConsistently(Dir(), {"quor.qdb", "nothing"}, &fds, &failed), ENOENT);
  EXPECT_EQ(failed, Path("nothing"));
  EXPECT_TRUE(fds.empty());
}

// The store's open and a compaction cut short after its marker: a reader without the lock reads
// the new pair and changes nothing while another program holds the lock; once the lock is free,
// the next open (with or without the lock) finishes the compaction.
TEST(NotebookRecoveryTest, OpenReadsTheCommittedPairAndFinishesItWhenTheLockIsFree) {
  NotebookDir nb;
  {
    QuorDB db;
    db.OpenQuor(nb.base(), true);
    db.AddNew();
    db.SetTitle("Old");
    db.SetText("old text");
    db.Update();
    db.SetHomePage();
    db.CloseQuor();
  }
  // The "compacted" pair: the same page with another text, as a replacement would bring it.
  RecordHeader h;
  h.key = 1;
  h.created = "12132026";
  h.modified = "12132026101500";
  FileHeader fh;
  fh.last = 1;
  fh.home_key = 1;
  const std::string head = FormatFileHeader(fh) + "\r\n";
  const std::string new_data = head + FormatRecordCopy(h, "New", "new text");
  // Index entries are 3 bytes, entry n at n*3. Entry 0 stays zero, and entry 1 holds the 1-based
  // offset just past the header line: a 40-byte head gives 41.
  std::string new_index(6, '\0');
  unsigned char entry[3];
  EncodeIndexEntry(static_cast<int64_t>(head.size()) + 1, entry);
  new_index.replace(3, 3, reinterpret_cast<const char*>(entry), 3);
  const std::string dir = nb.dir() + "/";
  WriteFileBytes(dir + "quor.qdb.compact", new_data);
  WriteFileBytes(dir + "quor.ix0.compact", new_index);
  // Marker plus one finished rename: quor.qdb is already new, quor.ix0 still old.
  WriteFileBytes(dir + "quor.qdb.set", FormatFileSetMarker(kDataFileSet));
  std::filesystem::rename(dir + "quor.qdb.compact", dir + "quor.qdb");  // cut after this rename

  const int lock = ::open(nb.lock_path().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  // Holding the lock makes this test the other program: the reader must not recover, and a
  // writer's open must throw.
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);  // another program holds the notebook
  QuorDB reader;
  reader.OpenQuor(nb.base(), false);
  reader.SeekQuor(1);
  EXPECT_EQ(reader.Text(), "new text");
  reader.CloseQuor();
  // Still pending, so the lock-free reader changed nothing on disk.
  EXPECT_TRUE(FileSetChangePending(dir));
  QuorDB writer;
  EXPECT_THROW(writer.OpenQuor(nb.base(), true), QuorError);
  ::close(lock);

  // With the lock free, this lock-free open recovers, so no leftovers remain and quor.ix0 is the
  // new index.
  reader.OpenQuor(nb.base(), false);
  reader.SeekQuor(1);
  EXPECT_EQ(reader.Text(), "new text");
  reader.CloseQuor();
  EXPECT_TRUE(FileSetLeftoverNames(dir).empty());
  EXPECT_EQ(nb.index(), new_index);
}

TEST(RepairAdviceTest, NamedForDamagedFilesOnly) {
  const std::string kAdvice =
      "\r\n\r\nThe notebook's files may be damaged. To keep every page that can still be read, "
      "close Quorvane and run:\r\nquortool repair \"/home/a/Notes/\"";
  struct Row {
    const char* message;
    bool advice;
  };
  // Damage rows carry a text RepairAdvice looks for; in use, permission, missing file and no such
  // page must yield an empty string.
  const Row kRows[] = {
      {"Error opening Quorvane database\r\n/home/a/Notes/quor.qdb\r\nInvalid database format",
       true},
      {"Error opening Quorvane database\r\n/home/a/Notes/quor.qdb\r\nType mismatch", true},
      {"Error opening Quorvane database\r\n/home/a/Notes/quor.qdb\r\nInput past end of file",
       true},
      {"Error reading page 9\r\nInput past end of file", true},
      {"Error reading page 5\r\nRead record 5 but header says it is 7", true},
      {"Error reading page 5\r\nExpected <BODY> in record 5", true},
      {"Error opening Quorvane database\r\n/home/a/Notes/quor.qdb\r\nDatabase currently in use",
       false},
      {"Error opening Quorvane database\r\n/home/a/Notes/quor.qdb\r\nPermission denied", false},
      {"Error opening Quorvane database\r\n/home/a/Notes/quor.qdb\r\nNo such file or directory",
       false},
      {"Error reading page 7\r\nNo such page", false},
  };
  for (const Row& r : kRows) {
    EXPECT_EQ(RepairAdvice(r.message, "/home/a/Notes/"), r.advice ? kAdvice : "") << r.message;
  }
}

}  // namespace
}  // namespace quor
