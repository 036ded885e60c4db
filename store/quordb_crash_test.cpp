// What the files hold after a write that stops half-way (a crash, a power cut, a full disk), after
// damage, and with two programs at one notebook.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>

#include "store/file_io.h"
#include "store/quordb.h"
#include "store/store_test_util.h"

namespace quor {
namespace {

using testing::NotebookDir;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Title and text of one page as read back; snapshots of these are compared field by field, so
// links, dates and flags are not part of the comparison.
struct Page {
  std::string title;
  std::string text;
};

// Every page the index names must read without error; gives them by number.
std::map<int32_t, Page> ReadAll(QuorDB& db, int32_t up_to) {
  // Goes through numbers 1 to `up_to` and skips those Exists reports as absent. A read error
  // counts as a test failure but does not stop the loop, so one bad page cannot hide another.
  // Encrypted pages are opened with "pw", the password SetUp gives page 5.
  std::map<int32_t, Page> pages;
  for (int32_t k = 1; k <= up_to; ++k) {
    if (!db.Exists(k)) continue;
    try {
      db.SeekQuor(k);
      if (db.Encrypted()) db.Decrypt("pw");
      pages[k] = Page{db.Title(), db.Text()};
    } catch (const QuorError& e) {
      ADD_FAILURE() << "page " << k << " unreadable: " << e.what();
    }
  }
  return pages;
}

// SetUp builds the notebook once per test and keeps the bytes of both files in `data_` and
// `index_`, and the readable pages in `before_`. Each pass of RunEveryStep writes those bytes
// back, so every failure point starts from the same files.
class CrashTest : public ::testing::Test {
 protected:
  // Five pages, 1-2-3 chained, page 5 encrypted.
  void SetUp() override {
    QuorDB db;
    db.OpenQuor(nb_.base(), true);
    for (int i = 1; i <= 5; ++i) {
      db.AddNew();
      db.SetTitle("page " + std::to_string(i));
      db.SetText("text of page " + std::to_string(i) + "\r\nsecond line");
      if (i == 5) {
        db.SetEncrypted(true);
        db.SetPassword("pw");
      }
      db.Update();
    }
    // Chain 1 to 2 to 3 and home page 1 are set after the five stores, so these header rewrites
    // are already in the snapshot.
    db.SeekQuor(1);
    db.SetNext(2);
    db.SeekQuor(2);
    db.SetNext(3);
    db.SeekQuor(1);
    db.SetHomePage();
    // Up to 10 covers the five pages and number 6, the page AttachingANewPage adds.
    before_ = ReadAll(db, 10);
    db.CloseQuor();
    // Read only after CloseQuor, so the snapshot holds everything the object wrote.
    data_ = nb_.data();
    index_ = nb_.index();
  }
  // Switches off the injected failure even if an assertion ended the test in the middle of a pass,
  // so later tests can write.
  void TearDown() override { FailWritesAfter(-1); }

  // Runs `op` with the n-th write or sync failing, for n = 0, 1, ... until it runs through. After
  // each stop the notebook is reopened: pages other than `changed` read as before, `changed` reads
  // as before or as `after` (absent when nullopt), and a new page can still be stored.
  void RunEveryStep(const std::function<void(QuorDB&)>& op, int32_t changed,
                    const std::optional<Page>& after) {
    for (int n = 0;; ++n) {
      SCOPED_TRACE("failing at write step " + std::to_string(n));
      WriteFileBytes(nb_.data_path(), data_);
      WriteFileBytes(nb_.index_path(), index_);
      bool finished = false;
      {
        QuorDB db;
        db.OpenQuor(nb_.base(), true);
        // Armed only after OpenQuor, so the failure lands inside `op` and never in the open
        // itself.
        FailWritesAfter(n);
        try {
          op(db);
          finished = true;
        } catch (const QuorError& e) {
          // The only error `op` may raise is the write error; any other message fails this check.
          EXPECT_NE(std::string(e.what()).find("Error writing Quorvane database"),
                    std::string::npos)
              << e.what();
        }
        // Switched off before CloseQuor so the close runs normally.
        FailWritesAfter(-1);
        db.CloseQuor();
      }
      // A fresh object reads the files as another program would after the stop.
      QuorDB db;
      db.OpenQuor(nb_.base(), true);
      std::map<int32_t, Page> now = ReadAll(db, 10);
      for (const auto& [k, page] : before_) {
        if (k == changed) continue;
        ASSERT_TRUE(now.count(k)) << "page " << k << " lost";
        EXPECT_EQ(now[k].title, page.title) << k;
        EXPECT_EQ(now[k].text, page.text) << k;
      }
      // Presence must match too. For a deletion (`after` is nullopt), `as_after` holds only when
      // the page is gone. For an attach, `had` is false, so `as_before` holds only when page 6 is
      // absent.
      const bool had = before_.count(changed) > 0;
      const bool has = now.count(changed) > 0;
      const bool as_before = had == has && (!has || (now[changed].title == before_[changed].title &&
                                                     now[changed].text == before_[changed].text));
      const bool as_after =
          after.has_value() == has &&
          (!has || (now[changed].title == after->title && now[changed].text == after->text));
      EXPECT_TRUE(as_before || as_after) << "page " << changed << " is neither old nor new";
      // Once `op` ran through without an error, the old state is no longer enough.
      if (finished) {
        EXPECT_TRUE(as_after);
      }
      // The notebook goes on working.
      db.AddNew();
      db.SetTitle("afterwards");
      db.Update();
      const int32_t added = db.Key();
      EXPECT_EQ(ReadAll(db, 10).size(), now.size() + 1);
      db.SeekQuor(added);
      EXPECT_EQ(db.Title(), "afterwards");
      db.CloseQuor();
      if (finished) {
        // Requiring more than two steps shows the failures at steps 0, 1 and 2 really stopped
        // `op`.
        EXPECT_GT(n, 2);
        break;
      }
      // Ends the loop if `op` never runs through.
      ASSERT_LT(n, 50);
    }
  }

  NotebookDir nb_;
  std::string data_, index_;
  std::map<int32_t, Page> before_;
};

TEST_F(CrashTest, StoringAnEditedPage) {
  RunEveryStep(
      [](QuorDB& db) {
        db.SeekQuor(2);
        db.Edit();
        db.SetText("edited");
        db.Update();
      },
      2, Page{"page 2", "edited"});
}

TEST_F(CrashTest, StoringAnEditedEncryptedPage) {
  RunEveryStep(
      [](QuorDB& db) {
        db.SeekQuor(5);
        db.Decrypt("pw");
        db.Edit();
        db.SetTitle("renamed");
        db.Update();
      },
      5, Page{"renamed", "text of page 5\r\nsecond line"});
}

// Five pages exist, so the attached page gets number 6; before the attach it is absent.
TEST_F(CrashTest, AttachingANewPage) {
  RunEveryStep(
      [](QuorDB& db) {
        db.SeekQuor(1);
        db.Attach();
        db.SetTitle("new");
        db.SetText("new text");
        db.Update();
      },
      6, Page{"new", "new text"});
}

// Page 2 sits between 1 and 3 in the chain; its neighbours are checked only by title and text.
TEST_F(CrashTest, DeletingAChainedPage) {
  RunEveryStep(
      [](QuorDB& db) {
        db.SeekQuor(2);
        db.Delete();
      },
      2, std::nullopt);
}

// Protect during an edit also stores the edited text, so the new state is text "locked".
TEST_F(CrashTest, ProtectingAnEditedPage) {
  RunEveryStep(
      [](QuorDB& db) {
        db.SeekQuor(3);
        db.Edit();
        db.SetText("locked");
        db.Protect();
      },
      3, Page{"page 3", "locked"});
}

// Four header-only changes to page 4; title and text are the same before and after. The test shows
// that cut-off header rewrites lose or damage no page.
TEST_F(CrashTest, HeaderRewrites) {
  RunEveryStep(
      [](QuorDB& db) {
        db.SeekQuor(4);
        db.SetReminder(DayValue(2030, 5, 6));
        db.SetHomePage();
        db.SetNext(5);
        db.NoNext();
      },
      4, Page{"page 4", "text of page 4\r\nsecond line"});
}

// Cut-off and damaged data files: every read is an error or a page, never a crash or a hang.
TEST_F(CrashTest, TruncatedOrDamagedFilesGiveErrorsNotCrashes) {
  // Each call swallows only QuorError; a crash, another exception or a hang fails the test. If the
  // open fails, there is nothing more to try.
  auto try_everything = [&]() {
    QuorDB db;
    try {
      db.OpenQuor(nb_.base(), true);
    } catch (const QuorError&) {
      return;
    }
    // Includes -1, 0, 6 and 7, numbers that do not name a stored page.
    for (int32_t k = -1; k <= 7; ++k) {
      try {
        db.SeekQuor(k);
      } catch (const QuorError&) {
      }
      try {
        db.SeekTitle(k);
      } catch (const QuorError&) {
      }
    }
    try {
      db.MoveHome();
    } catch (const QuorError&) {
    }
    db.CloseQuor();
  };
  // Every prefix of the data file, from empty to whole.
  for (size_t len = 0; len <= data_.size(); ++len) {
    WriteFileBytes(nb_.data_path(), data_.substr(0, len));
    try_everything();
  }
  // The whole data file is restored so that only the index is cut in the next loop.
  WriteFileBytes(nb_.data_path(), data_);
  for (size_t len = 0; len <= index_.size(); ++len) {
    WriteFileBytes(nb_.index_path(), index_.substr(0, len));
    try_everything();
  }
  WriteFileBytes(nb_.index_path(), index_);
  // Every third byte is replaced in turn by a carriage return, a line feed, a non-digit and a
  // digit, breaking line structure or numeric columns.
  for (size_t at = 0; at < data_.size(); at += 3) {
    for (char c : {'\r', '\n', 'X', '9'}) {
      std::string d = data_;
      d[at] = c;
      WriteFileBytes(nb_.data_path(), d);
      try_everything();
    }
  }
}

// --- Two programs at one notebook --------------------------------------------------------------

// Runs `child` in a forked process and gives its exit status.
int InChild(const std::function<int()>& child) {
  // The child runs `child` and leaves with `_exit`, so no atexit handlers or test-framework
  // teardown run in the forked copy. An exception gives status 99.
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 1;
    try {
      rc = child();
    } catch (...) {
      rc = 99;
    }
    ::_exit(rc);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Gives -1 when the child did not exit normally, for example when killed by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LockTest, SecondOpenFromAnotherProcessIsRefused) {
  NotebookDir nb;
  QuorDB db;
  db.OpenQuor(nb.base(), true);
  const std::string expected =
      "Error opening Quorvane database\r\n" + nb.data_path() + "\r\nDatabase currently in use";
  // The child returns 0 for the exact "in use" message, 2 for another message and 3 if the open
  // succeeded.
  EXPECT_EQ(InChild([&] {
              QuorDB other;
              try {
                other.OpenQuor(nb.base(), true);
              } catch (const QuorError& e) {
                return e.what() == expected ? 0 : 2;
              }
              other.CloseQuor();
              return 3;
            }),
            0);
  // A reader without the lock (the reminder scan) still gets in.
  EXPECT_EQ(InChild([&] {
              QuorDB reader;
              reader.OpenQuor(nb.base(), false);
              reader.CloseQuor();
              return 0;
            }),
            0);
  db.CloseQuor();
  // Once the parent has closed, another process can open the notebook.
  EXPECT_EQ(InChild([&] {
              QuorDB other;
              other.OpenQuor(nb.base(), true);
              other.CloseQuor();
              return 0;
            }),
            0);
}

TEST(LockTest, LockOfAKilledProcessDoesNotBlock) {
  NotebookDir nb;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The child opens the notebook, writes one byte to the pipe, then waits until it is killed.
  pid_t pid = ::fork();
  if (pid == 0) {
    QuorDB db;
    db.OpenQuor(nb.base(), true);
    char c = 'x';
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char c;
  // Waiting for the byte ensures the child holds the lock before the parent tries to open.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  QuorDB db;
  EXPECT_THROW(db.OpenQuor(nb.base(), true), QuorError);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // The killed child never closed, so the lock file remains; the open that follows still succeeds,
  // so a leftover file alone does not block.
  EXPECT_TRUE(std::filesystem::exists(nb.lock_path()));
  db.OpenQuor(nb.base(), true);
  db.CloseQuor();
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace quor
