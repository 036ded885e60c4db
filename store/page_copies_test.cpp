/*
 * Tests the listing and reading of a page's stored copies on a real notebook opened with its lock.
 * Helper methods store a page for the first time or store it again. Storing again appends a new
 * copy and marks the old one "D". The checks cover file order, newest-first earlier versions,
 * refused positions, a damaged stretch of file, passwords for sealed copies, and the size rules of
 * ClearTextSize.
 */
#include "store/page_copies.h"

#include <gtest/gtest.h>

#include <functional>

#include "store/quordb.h"
#include "store/store_test_util.h"

namespace quor {
namespace {

using testing::NotebookDir;
using testing::WriteFileBytes;

class PageCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override { db_.OpenQuor(nb_.base(), true); }
  void TearDown() override { db_.CloseQuor(); }

  int32_t AddPage(const std::string& title, const std::string& text) {
    db_.AddNew();
    db_.SetTitle(title);
    db_.SetText(text);
    db_.Update();
    return db_.Key();
  }
  void StoreAgain(int32_t key, const std::string& title, const std::string& text) {
    db_.SeekQuor(key);
    db_.Edit();
    db_.SetTitle(title);
    db_.SetText(text);
    db_.Update();
  }
  // Returns the message of a QuorError, or "(no error)" when op finishes; any other exception
  // passes through.
  std::string ErrorOf(const std::function<void()>& op) {
    try {
      op();
    } catch (const QuorError& e) {
      return e.what();
    }
    return "(no error)";
  }

  NotebookDir nb_;
  QuorDB db_;
};

TEST_F(PageCopiesTest, CopiesAreListedInFileOrderAndReadWithoutTouchingTheCurrentRecord) {
  const int32_t page = AddPage("first", "one");
  const int32_t other = AddPage("other page", "not listed");
  StoreAgain(page, "second", "two two");
  StoreAgain(page, "third", "three three three");

  const std::vector<PageCopy> copies = db_.Copies(page);
  ASSERT_EQ(copies.size(), 3u);
  const char* titles[] = {"first", "second", "third"};
  // Each size is the byte length of the text stored in that copy.
  const int64_t sizes[] = {3, 7, 17};
  for (size_t i = 0; i < copies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(copies[i].title, titles[i]);
    EXPECT_EQ(copies[i].text_size, sizes[i]);
    // The first two copies were replaced, so they are marked "D"; only the last is "A" and
    // current.
    EXPECT_EQ(copies[i].status, i < 2 ? 'D' : 'A');
    EXPECT_EQ(copies[i].current, i == 2);
    EXPECT_FALSE(copies[i].encrypted);
    EXPECT_EQ(copies[i].modified.size(), 14u);
    // The stamp parses as a date, so Modified() is not the -1 it gives for a stamp that does not
    // parse.
    EXPECT_GT(copies[i].Modified(), 40000.0);
    if (i > 0) EXPECT_GT(copies[i].position, copies[i - 1].position);
  }
  EXPECT_EQ(copies[2].position, nb_.IndexEntry(page));

  // Newest first; the page as it reads now is not an earlier version.
  const std::vector<PageCopy> earlier = EarlierVersions(copies);
  ASSERT_EQ(earlier.size(), 2u);
  EXPECT_EQ(earlier[0].title, "second");
  EXPECT_EQ(earlier[1].title, "first");

  // The shown page stays as it is, edits in memory included, and the files are untouched.
  db_.SeekQuor(page);
  db_.Edit();
  db_.SetText("typed, not stored");
  const std::string before = nb_.data();
  // ReadCopyAt reads the data file afresh: the record in memory, with its unsaved text and status
  // 'E', stays as it was.
  const PageCopyText v = db_.ReadCopyAt(page, earlier[1].position);
  EXPECT_EQ(v.title, "first");
  EXPECT_EQ(v.text, "one");
  EXPECT_EQ(db_.Key(), page);
  EXPECT_EQ(db_.Status(), 'E');
  EXPECT_EQ(db_.Title(), "third");
  EXPECT_EQ(db_.Text(), "typed, not stored");
  EXPECT_EQ(nb_.data(), before);

  EXPECT_EQ(db_.Copies(other).size(), 1u);
  EXPECT_TRUE(EarlierVersions(db_.Copies(other)).empty());
  EXPECT_TRUE(db_.Copies(999).empty());
  // The page has two "D" copies; the other page's only copy is its current one.
  EXPECT_EQ(db_.EarlierVersionCount(), 2);
}

TEST_F(PageCopiesTest, APositionThatIsNoCopyOfThePageIsRefused) {
  const int32_t page = AddPage("a", "line one\r\nR looks like a header but is text");
  const int32_t other = AddPage("b", "x");
  const int64_t own = db_.Copies(page)[0].position;
  // 1 is the file header line and own + 1 lies inside a header. The other page's copy holds a
  // different key, and 99999999 is past the end of the file.
  for (int64_t position : {int64_t{0}, int64_t{1}, own + 1, db_.Copies(other)[0].position,
                           int64_t{99999999}}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(ErrorOf([&] { db_.ReadCopyAt(page, position); }), kNoSuchVersion);
  }
  EXPECT_EQ(db_.ReadCopyAt(page, own).title, "a");
}

TEST_F(PageCopiesTest, DamagedStretchHidesNoLaterCopy) {
  const int32_t page = AddPage("v1", "one");
  StoreAgain(page, "v2", "two");
  db_.CloseQuor();
  // Garbage between the copies, as a torn write might leave.
  std::string data = nb_.data();
  // The second copy's header starts just after the CR LF that ends the first copy.
  const size_t second = data.find("\r\nR", data.find("<BODY>one")) + 2;
  data.insert(second, "garbage line\r\nRnot a header\r\n");
  WriteFileBytes(nb_.data_path(), data);
  // The index entry moves with the inserted bytes.
  unsigned char entry[3];
  // The two inserted lines are 14 + 15 = 29 bytes, so the 1-based position of the second copy
  // moves by 29.
  EncodeIndexEntry(static_cast<int64_t>(second) + 1 + 29, entry);
  std::string index = nb_.index();
  // Each index entry is 3 bytes, and entry n starts at byte 3 * n.
  index.replace(3 * page, 3, reinterpret_cast<char*>(entry), 3);
  WriteFileBytes(nb_.index_path(), index);
  db_.OpenQuor(nb_.base(), true);

  const std::vector<PageCopy> copies = db_.Copies(page);
  // The walk passes over both garbage lines, including the one that starts with "R", and still
  // finds v2.
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].title, "v1");
  EXPECT_EQ(copies[1].title, "v2");
  EXPECT_TRUE(copies[1].current);
}

TEST_F(PageCopiesTest, EncryptedCopiesOpenWithThePasswordTheyWereSealedUnder) {
  db_.AddNew();
  db_.SetTitle("secret v1");
  db_.SetText("PIN 1111");
  db_.SetEncrypted(true);
  db_.SetPassword("first pw");
  db_.Update();
  const int32_t page = db_.Key();
  // Stored again under the same password: a new salt, the same password opens it.
  db_.Edit();
  db_.SetTitle("secret v2");
  db_.SetText("PIN 2222");
  db_.Update();
  // The password changed for the page as it reads now.
  db_.Edit();
  // A new password clears the page key, so v3 is sealed under a key made from "second pw".
  db_.SetPassword("second pw");
  db_.SetTitle("secret v3");
  db_.SetText("PIN 3333");
  db_.Update();

  const std::vector<PageCopy> earlier = EarlierVersions(db_.Copies(page));
  ASSERT_EQ(earlier.size(), 2u);
  EXPECT_TRUE(earlier[0].encrypted);
  // 8 is the length of "PIN 2222".
  EXPECT_EQ(earlier[0].text_size, 8);  // the clear text's bytes, not the stored digits
  EXPECT_EQ(earlier[0].title, "secret v2");  // titles are never encrypted

  struct Case {
    const char* name;
    size_t version;
    std::string password;
    std::string old_password;
    std::string expect_text;   // empty: expect_error
    std::string expect_error;
  };
  // Version 0 is "secret v2" and version 1 is "secret v1". With no password given, ReadCopyAt uses
  // the open page's password "second pw", which sealed neither copy. In "second chance",
  // "nonsense" fails and the old password is then tried.
  const Case cases[] = {
      {"the page's password does not open what an earlier one sealed", 0, "", "", "",
       std::string(kWrongPassword)},
      {"the earlier password opens it", 0, "first pw", "", "PIN 2222", ""},
      {"second chance", 1, "nonsense", "first pw", "PIN 1111", ""},
      {"wrong password", 1, "nonsense", "", "", std::string(kWrongPassword)},
      {"wrong both times", 1, "nonsense", "more nonsense", "", std::string(kWrongPassword)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageCopyText v;
    const std::string err = ErrorOf(
        [&] { v = db_.ReadCopyAt(page, earlier[c.version].position, c.password, c.old_password); });
    if (c.expect_error.empty()) {
      EXPECT_EQ(err, "(no error)");
      EXPECT_EQ(v.text, c.expect_text);
    } else {
      EXPECT_EQ(err, c.expect_error);
    }
  }
  // The current record keeps its text and its password through all of this.
  EXPECT_EQ(db_.Text(), "PIN 3333");
  db_.Edit();
  db_.Update();
  db_.SeekQuor(page);
  // Storing again and opening with "second pw" shows the page is still sealed under its own
  // password, not under any password tried above.
  db_.Decrypt("second pw");
  EXPECT_EQ(db_.Text(), "PIN 3333");

  // Without any password: a clear refusal.
  db_.CloseQuor();  // the password goes with the store's secrets
  db_.OpenQuor(nb_.base(), true);
  db_.SeekQuor(page);
  // Closing wiped the stored password, so with none given the read is refused before any opening
  // is tried.
  EXPECT_EQ(ErrorOf([&] { db_.ReadCopyAt(page, earlier[0].position); }), kVersionNeedsPassword);
}

TEST_F(PageCopiesTest, DamagedSealedCopySaysSo) {
  db_.AddNew();
  db_.SetTitle("s");
  db_.SetText("abc");
  db_.SetEncrypted(true);
  db_.SetPassword("pw");
  db_.Update();
  db_.Edit();
  db_.SetText("def");
  db_.Update();
  db_.CloseQuor();
  std::string data = nb_.data();
  // The first <BODY> belongs to the first copy, which is now the earlier version.
  const size_t body = data.find("<BODY>") + 6;
  data.replace(body, 4, "ZZZZ");  // no longer hexadecimal
  WriteFileBytes(nb_.data_path(), data);
  db_.OpenQuor(nb_.base(), true);
  // The first page stored in a new notebook is record 1.
  const std::vector<PageCopy> earlier = EarlierVersions(db_.Copies(1));
  ASSERT_EQ(earlier.size(), 1u);
  EXPECT_EQ(ErrorOf([&] { db_.ReadCopyAt(1, earlier[0].position, "pw"); }),
            kEncryptedTextDamaged);
}

TEST(PageCopiesRulesTest, ClearTextSize) {
  struct Case {
    int cipher;
    int64_t body;
    int64_t expect;
  } const cases[] = {
      {0, 0, 0}, {0, 17, 17}, {1, 10, 5}, {2, 2 * 56, 0}, {2, 2 * (56 + 9), 9}, {2, 6, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ClearTextSize(c.cipher, c.body), c.expect) << c.body;
}

}  // namespace
}  // namespace quor
