/*
 * Checks QuorDB against a fresh notebook: the exact bytes of the data and index files, copy
 * states, chain links, home page, reminders, the exact messages of read and open failures, locking
 * and read-only opens, capacity refusals, and sealing pages under passwords. The fixture opens the
 * notebook in SetUp and closes it in TearDown. The helpers store pages and compare each expected
 * error with both the exception and Error(). Many tests read the raw files through NotebookDir, to
 * pin the layout and to show that refused operations change neither file.
 */
#include "store/quordb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "store/cp1252.h"
#include "store/page_cipher.h"
#include "store/read_only_test_util.h"
#include "store/store_test_util.h"

namespace quor {
namespace {

using testing::NotebookDir;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

class QuorDbTest : public ::testing::Test {
 protected:
  void SetUp() override { db_.OpenQuor(nb_.base(), true); }
  void TearDown() override { db_.CloseQuor(); }

  // Stores a new page and gives its number.
  int32_t AddPage(const std::string& title, const std::string& text = "") {
    db_.AddNew();
    db_.SetTitle(title);
    db_.SetText(text);
    db_.Update();
    return db_.Key();
  }
  // Stores a page attached after `after`.
  int32_t AttachPage(int32_t after, const std::string& title) {
    db_.SeekQuor(after);
    db_.Attach();
    db_.SetTitle(title);
    db_.Update();
    return db_.Key();
  }
  // Later reads come from the files, not from state held in the object.
  void Reopen() {
    db_.CloseQuor();
    db_.OpenQuor(nb_.base(), true);
  }
  // Runs `op`, expects a QuorError with exactly `message`, also kept in Error().
  void ExpectError(const std::function<void()>& op, const std::string& message) {
    try {
      op();
      ADD_FAILURE() << "no error, expected: " << message;
    } catch (const QuorError& e) {
      EXPECT_EQ(std::string(e.what()), message);
      EXPECT_EQ(db_.Error(), message);
    }
  }
  // Read failures carry the page number, then CRLF, then the reason.
  std::string ReadError(int32_t n, const std::string& reason) {
    return "Error reading page " + std::to_string(n) + "\r\n" + reason;
  }

  NotebookDir nb_;
  QuorDB db_;
};

TEST_F(QuorDbTest, NewPageIsStoredWithExactLayout) {
  const int32_t key = AddPage("First page", "line one\r\nline two");
  EXPECT_EQ(key, 1);
  EXPECT_EQ(db_.Status(), 'A');
  EXPECT_EQ(db_.Last(), 1);
  const std::string data = nb_.data();
  // The file header line is 25 characters plus CRLF. Columns 6 to 11 hold Last (here 000001); the
  // last six columns hold the home page number.
  EXPECT_EQ(data.substr(0, 27), "H00000000001000000 000000\r\n");
  // The index entry holds a 1-based position: the record starts at offset 27, so the entry is 28.
  // Entries are 3 bytes each after a 3-byte start, so page 1 makes the index 6 bytes long.
  EXPECT_EQ(nb_.IndexEntry(1), 28);
  EXPECT_EQ(nb_.index().size(), 6u);
  std::string created;
  ASSERT_TRUE(DateText(NowValue(), &created));
  const std::string header = data.substr(27, 54);
  // The 54-character header starts with status R and A, the 6-digit number and four more columns,
  // then the 8-character creation date at columns 12 to 19.
  EXPECT_EQ(header.substr(0, 20), "RA0000010000" + created);
  // Columns 20 to 27 are the reminder, all zeros when there is none.
  EXPECT_EQ(header.substr(20, 8), "00000000");
  EXPECT_EQ(header.substr(42), "000000000000");
  // The title line follows the header, then <BODY> with the text directly after it, then CRLF and
  // the closing line.
  EXPECT_EQ(data.substr(27 + 54), "\r\nFirst page\r\n<BODY>line one\r\nline two\r\n</BODY>\r\n");

  Reopen();
  db_.SeekQuor(1);
  EXPECT_EQ(db_.Title(), "First page");
  EXPECT_EQ(db_.Text(), "line one\r\nline two");
  // Only the day of creation is stored, so it reads back as the whole part of the day value. The
  // modified time keeps the time of day: 5/86400 of a day is 5 seconds.
  EXPECT_EQ(db_.Created(), std::floor(NowValue()));
  EXPECT_NEAR(db_.Modified(), NowValue(), 5.0 / 86400);
  EXPECT_EQ(db_.Reminder(), kNoDate);
}

TEST_F(QuorDbTest, EmptyTextIsABodyLineAlone) {
  AddPage("Empty");
  // With empty text, the <BODY> line is followed directly by </BODY>.
  EXPECT_NE(nb_.data().find("Empty\r\n<BODY>\r\n</BODY>\r\n"), std::string::npos);
  db_.SeekQuor(1);
  EXPECT_EQ(db_.Text(), "");
}

TEST_F(QuorDbTest, StoringThreeTimesLeavesTwoDeletedCopies) {
  AddPage("v1");
  for (const char* title : {"v2", "v3"}) {
    db_.Edit();
    db_.SetTitle(title);
    db_.Update();
  }
  const std::string data = nb_.data();
  std::vector<std::string> states;
  // Each record starts after a CRLF with R. Collecting the first 8 characters of each shows the
  // two older copies marked D and only the newest active.
  for (size_t at = data.find("\r\nR"); at != std::string::npos; at = data.find("\r\nR", at + 1))
    states.push_back(data.substr(at + 2, 8));
  EXPECT_EQ(states, (std::vector<std::string>{"RD000001", "RD000001", "RA000001"}));
  EXPECT_EQ(nb_.HeaderLine(1).substr(0, 8), "RA000001");
  db_.SeekQuor(1);
  EXPECT_EQ(db_.Title(), "v3");
}

TEST_F(QuorDbTest, UpdateByState) {
  AddPage("p");
  // The page was stored and left as is, so there is no pending AddNew or Edit.
  ExpectError([&] { db_.Update(); }, "Update without AddNew or Edit.");
  db_.Protect();
  db_.Edit();
  EXPECT_TRUE(db_.Protected());
  ExpectError([&] { db_.Update(); }, "This record is protected and cannot be changed.");
  ExpectError([&] { db_.Delete(); }, "This record is protected and cannot be changed.");
  db_.Unprotect();
  EXPECT_EQ(db_.Status(), 'E');
  // Unprotect changed the header on disk to A, while the object stays in edit state E.
  EXPECT_EQ(nb_.HeaderLine(1)[1], 'A');
  db_.Update();  // a new copy
  // The store appends a new copy. rfind gives the offset of its CR; plus 2 reaches R at offset
  // zero-based, plus 1 more makes the position 1-based, as index entries are.
  EXPECT_EQ(nb_.IndexEntry(1), static_cast<int64_t>(nb_.data().rfind("\r\nRA000001") + 3));
  ExpectError([&] { db_.Unprotect(); }, "This page was not protected.");
}

// Protect on an unstored page stores it first, so it gets number 1 and is written with status P.
TEST_F(QuorDbTest, ProtectOnNewPageStoresItFirst) {
  db_.AddNew();
  db_.SetTitle("born protected");
  db_.Protect();
  EXPECT_EQ(db_.Key(), 1);
  EXPECT_EQ(nb_.HeaderLine(1).substr(0, 2), "RP");
  Reopen();
  db_.SeekQuor(1);
  EXPECT_TRUE(db_.Protected());
  EXPECT_EQ(db_.Title(), "born protected");
}

// Page 4 is chained to 9, so attaching after 4 must place new page 12 between them.
TEST_F(QuorDbTest, AttachInsertsBetweenPageAndItsNext) {
  for (int i = 1; i <= 11; ++i) AddPage("p" + std::to_string(i));
  db_.SeekQuor(4);
  db_.SetNext(9);
  const int32_t added = AttachPage(4, "inserted");
  EXPECT_EQ(added, 12);
  EXPECT_EQ(db_.PreviousRecord(), 4);
  EXPECT_EQ(db_.NextRecord(), 9);
  db_.SeekQuor(4);
  EXPECT_EQ(db_.NextRecord(), 12);
  db_.SeekQuor(9);
  EXPECT_EQ(db_.PreviousRecord(), 12);
  // Only the link columns of the neighbours changed.
  EXPECT_EQ(nb_.HeaderLine(9).substr(48), "000012");
  // Last in the file header is raised to 12.
  EXPECT_EQ(nb_.data().substr(0, 25), "H00000000012000000 000000");
}

// Chain 3, 5, 8: deleting 5 must link 3 directly to 8, zero its index entry and make it
// unreadable.
TEST_F(QuorDbTest, DeleteJoinsNeighbours) {
  for (int i = 1; i <= 8; ++i) AddPage("p" + std::to_string(i));
  db_.SeekQuor(3);
  db_.SetNext(5);
  db_.SeekQuor(5);
  db_.SetNext(8);
  db_.SeekQuor(5);
  db_.Delete();
  EXPECT_EQ(db_.Status(), 'D');
  EXPECT_EQ(nb_.IndexEntry(5), 0);
  EXPECT_FALSE(db_.Exists(5));
  db_.SeekQuor(3);
  EXPECT_EQ(db_.NextRecord(), 8);
  db_.SeekQuor(8);
  EXPECT_EQ(db_.PreviousRecord(), 3);
  ExpectError([&] { db_.SeekQuor(5); }, ReadError(5, "No such page"));
}

// After Delete, Edit keeps status D and Update writes nothing. Every change to the page is
// refused, and no active copy of page 1 is left in the data file.
TEST_F(QuorDbTest, DeletedPageStaysDeleted) {
  AddPage("gone");
  db_.Delete();
  db_.Edit();
  EXPECT_EQ(db_.Status(), 'D');
  db_.Update();  // nothing happens
  ExpectError([&] { db_.Protect(); }, "This page has been deleted.");
  ExpectError([&] { db_.Delete(); }, "This page has been deleted.");
  ExpectError([&] { db_.SetReminder(kNoDate); }, "This page has been deleted.");
  EXPECT_EQ(nb_.data().find("RA000001"), std::string::npos);
}

// Each row damages a copy of the good data file and expects the exact reason. `pos2` is page 2's
// 1-based entry, so `d[pos2]` is the status letter after R, and `pos2 + 1` starts its 6-digit
// number.
TEST_F(QuorDbTest, ReadFailures) {
  AddPage("one");
  AddPage("two");
  const int64_t pos2 = nb_.IndexEntry(2);
  struct Row {
    std::string name;
    std::function<void(std::string&)> damage;
    std::string reason;
  };
  const Row rows[] = {
      {"header names another page", [&](std::string& d) { d.replace(pos2 + 1, 6, "000007"); },
       "Read record 2 but header says it is 7"},
      {"deleted copy", [&](std::string& d) { d[pos2] = 'D'; }, "Record 2 has invalid status: D"},
      {"no body line", [&](std::string& d) { d.replace(d.find("<BODY>", pos2), 6, "<BADY>"); },
       "Expected <BODY> in record 2"},
      {"no closing line", [&](std::string& d) { d.resize(d.rfind("</BODY>")); },
       "Input past end of file"},
      {"short header", [&](std::string& d) { d.erase(pos2 + 10, 1); },
       "Header length is wrong:\r\n" + nb_.HeaderLine(2).substr(0, 10) +
           nb_.HeaderLine(2).substr(11)},
  };
  const std::string good = nb_.data();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string d = good;
    row.damage(d);
    WriteFileBytes(nb_.data_path(), d);
    ExpectError([&] { db_.SeekQuor(2); }, ReadError(2, row.reason));
  }
  WriteFileBytes(nb_.data_path(), good);
  // Numbers 5, 0 and -3 have no page. SeekTitle reports an unknown number with a different reason.
  // Exists answers false without throwing.
  ExpectError([&] { db_.SeekQuor(5); }, ReadError(5, "No such page"));
  ExpectError([&] { db_.SeekQuor(0); }, ReadError(0, "No such page"));
  ExpectError([&] { db_.SeekQuor(-3); }, ReadError(-3, "No such page"));
  ExpectError([&] { db_.SeekTitle(5); }, ReadError(5, "Bad record number"));
  EXPECT_FALSE(db_.Exists(5000));
  // An index entry pointing past the end of the data file.
  std::string ix = nb_.index();
  // Byte 6 is the most significant byte of entry 2 (entry 2 is bytes 6 to 8; see the 0, 0, 28
  // entry below). 0x7F there means a position of at least 0x7F0000, about 8.3 million, far past
  // this file's end.
  ix[6] = '\x7F';
  WriteFileBytes(nb_.index_path(), ix);
  ExpectError([&] { db_.SeekQuor(2); }, ReadError(2, "Input past end of file"));
}

// SeekTitle reads the header and title only; the text stays empty.
TEST_F(QuorDbTest, SeekTitleLeavesTextEmpty) {
  AddPage("T", "some text");
  db_.SeekTitle(1);
  EXPECT_EQ(db_.Title(), "T");
  EXPECT_EQ(db_.Text(), "");
}

// Records are read in pieces (a small first one, then larger ones): lines that cross the piece
// boundaries at any point come back whole, title only or with the text.
TEST_F(QuorDbTest, RecordsCrossingReadPiecesComeBackWhole) {
  struct Case {
    size_t title;
    size_t first_line;
    size_t lines;
  };
  const Case cases[] = {{1, 3900, 1},    {200, 3890, 3},  {255, 4000, 2},  {10, 4096, 1},
                        {10, 65400, 1},  {10, 65536, 2},  {90, 70000, 1},  {3, 1, 300}};
  std::vector<std::pair<int32_t, std::string>> pages;
  for (const Case& c : cases) {
    std::string title(c.title, 'T');
    std::string text(c.first_line, 'x');
    for (size_t i = 1; i < c.lines; ++i) text += "\r\n" + std::string(i * 37 % 5000, 'a' + i % 26);
    // The first-line length is added to the title so every title differs; the title is rebuilt the
    // same way below.
    pages.emplace_back(AddPage(title + std::to_string(c.first_line), text), text);
  }
  Reopen();
  for (size_t i = 0; i < pages.size(); ++i) {
    const auto& [key, text] = pages[i];
    const std::string title = std::string(cases[i].title, 'T') + std::to_string(cases[i].first_line);
    db_.SeekTitle(key);
    EXPECT_EQ(db_.Title(), title) << i;
    db_.SeekQuor(key);
    EXPECT_EQ(db_.Title(), title) << i;
    EXPECT_EQ(db_.Text(), text) << i;
  }
}

// SetTitle keeps only what comes before the first CR. Text holding <BODY>, or a </BODY> line, is
// refused and the old text kept. The check is case-sensitive, so lowercase tags are accepted.
TEST_F(QuorDbTest, TitleAndTextRules) {
  db_.AddNew();
  db_.SetTitle("abc\rdef");
  EXPECT_EQ(db_.Title(), "abc");
  db_.SetTitle("\rx");
  EXPECT_EQ(db_.Title(), "");
  db_.SetText("keep");
  ExpectError([&] { db_.SetText("a <BODY> b"); }, "Text of record contains BODY tag.");
  ExpectError([&] { db_.SetText("a\r\n</BODY>\r\nb"); }, "Text of record contains BODY tag.");
  EXPECT_EQ(db_.Text(), "keep");
  db_.SetText("<body>fine</body>");
  EXPECT_EQ(db_.Text(), "<body>fine</body>");
}

TEST_F(QuorDbTest, HomePage) {
  // Both numbers are 0 on a new object, so HomePage is true. MoveHome and SetHomePage then fail:
  // there is no home page and no current page.
  EXPECT_TRUE(db_.HomePage());  // new object: both numbers are 0
  ExpectError([&] { db_.MoveHome(); }, "No Home Page.");
  ExpectError([&] { db_.SetHomePage(); }, "No current record.");
  AddPage("a");
  AddPage("b");
  EXPECT_FALSE(db_.HomePage());
  db_.SetHomePage();
  EXPECT_TRUE(db_.HomePage());
  // The home number is written at once to the last six columns of the file header.
  EXPECT_EQ(nb_.data().substr(0, 25), "H00000000002000000 000002");
  Reopen();
  db_.MoveHome();
  EXPECT_EQ(db_.Key(), 2);
}

TEST_F(QuorDbTest, FileHeaderRewriteKeepsUnknownColumns) {
  db_.CloseQuor();
  // Columns other than Last and home are kept as found: after one page and SetHomePage, only
  // 000000 becomes 000001 in both places.
  WriteFileBytes(nb_.data_path(), "H12345000000654321Q000000\r\n");
  db_.OpenQuor(nb_.base(), true);
  AddPage("x");
  db_.SetHomePage();
  EXPECT_EQ(nb_.data().substr(0, 27), "H12345000001654321Q000001\r\n");
}

// The reminder is written at once, and the time of day is dropped. The date is month, day, year,
// so 7 March 2025 is 03072025. kNoDate writes zeros, and year 12000 is refused.
TEST_F(QuorDbTest, ReminderIsWrittenAtOnce) {
  AddPage("r");
  db_.SetReminder(DayValue(2025, 3, 7) + 0.5);
  EXPECT_EQ(nb_.HeaderLine(1).substr(20, 8), "03072025");
  EXPECT_EQ(db_.Reminder(), DayValue(2025, 3, 7));
  db_.SetReminder(kNoDate);
  EXPECT_EQ(nb_.HeaderLine(1).substr(20, 8), "00000000");
  ExpectError([&] { db_.SetReminder(DayValue(12000, 1, 1)); }, "Invalid date.");
}

// A header rewrite during an edit writes the stored copy as active with the new reminder but not
// the unsaved text; the object stays in edit state, and Update later stores both.
TEST_F(QuorDbTest, HeaderRewriteWhileEditingStoresActive) {
  AddPage("r", "old text");
  db_.Edit();
  db_.SetText("unsaved");
  db_.SetReminder(DayValue(2025, 1, 2));
  EXPECT_EQ(nb_.HeaderLine(1).substr(0, 2), "RA");
  EXPECT_EQ(nb_.HeaderLine(1).substr(20, 8), "01022025");
  EXPECT_EQ(db_.Status(), 'E');
  db_.Update();
  db_.SeekQuor(1);
  EXPECT_EQ(db_.Text(), "unsaved");
  EXPECT_EQ(db_.Reminder(), DayValue(2025, 1, 2));
}

// On a page not yet stored, header changes wait for Update; the data file still holds only its
// header line.
TEST_F(QuorDbTest, HeaderRewriteOnNewPageWaitsForStore) {
  db_.AddNew();
  db_.SetReminder(DayValue(2025, 1, 2));
  db_.SetNextRecord(0);
  const std::string before = nb_.data();
  EXPECT_EQ(before, "H00000000000000000 000000\r\n");
  db_.Update();
  EXPECT_EQ(nb_.HeaderLine(1).substr(20, 8), "01022025");
}

// SetNext works on the stored page: the unsaved title is dropped and the page is read back from
// disk.
TEST_F(QuorDbTest, SetNextAndNoNext) {
  for (int i = 1; i <= 7; ++i) AddPage("p" + std::to_string(i));
  db_.SeekQuor(2);
  db_.SetTitle("unsaved change");
  db_.SetNext(7);
  EXPECT_EQ(db_.Key(), 2);
  EXPECT_EQ(db_.Title(), "p2");  // read back from disk
  EXPECT_EQ(db_.NextRecord(), 7);
  db_.SeekQuor(7);
  EXPECT_EQ(db_.PreviousRecord(), 2);

  // Page 7 already has a previous page, so linking 3 to it is refused; an unknown target gives the
  // read error. In both cases the current page stays 3.
  db_.SeekQuor(3);
  ExpectError([&] { db_.SetNext(7); }, "Target attached elsewhere.");
  EXPECT_EQ(db_.Key(), 3);
  ExpectError([&] { db_.SetNext(42); }, ReadError(42, "No such page"));
  EXPECT_EQ(db_.Key(), 3);
  ExpectError([&] { db_.NoNext(); }, "No next record.");

  db_.SeekQuor(2);
  db_.NoNext();
  EXPECT_EQ(db_.Key(), 2);
  EXPECT_EQ(db_.NextRecord(), 0);
  db_.SeekQuor(7);
  EXPECT_EQ(db_.PreviousRecord(), 0);

  // After AddNew there is no stored current page, so every link operation is refused.
  db_.AddNew();
  ExpectError([&] { db_.SetNext(7); }, "No current record.");
  ExpectError([&] { db_.NoNext(); }, "No current record.");
  ExpectError([&] { db_.Attach(); }, "No current record.");
}

// With chain 1, 2, 3, linking 3 to 1 or to itself would close a loop; both are refused, 3 stays
// current and the file is unchanged.
TEST_F(QuorDbTest, SetNextRefusesALoop) {
  for (int i = 1; i <= 3; ++i) AddPage("p" + std::to_string(i));
  db_.SeekQuor(1);
  db_.SetNext(2);
  db_.SeekQuor(2);
  db_.SetNext(3);
  const std::string before = nb_.data();
  db_.SeekQuor(3);
  ExpectError([&] { db_.SetNext(1); }, std::string(kChainLoop));  // head of its own chain
  ExpectError([&] { db_.SetNext(3); }, std::string(kChainLoop));  // itself
  EXPECT_EQ(db_.Key(), 3);
  EXPECT_EQ(nb_.data(), before);
}

// Another object in the same process is refused while `db_` holds the lock. Then the wrong first
// letter (lowercase too), an empty file and a non-digit in a numeric column each give their own
// reason, and the object is left closed.
TEST_F(QuorDbTest, OpenFailures) {
  QuorDB other;
  const std::string head = "Error opening Quorvane database\r\n" + nb_.data_path() + "\r\n";
  try {
    other.OpenQuor(nb_.base(), true);
    ADD_FAILURE();
  } catch (const QuorError& e) {
    EXPECT_EQ(std::string(e.what()), head + "Database currently in use");
  }
  db_.CloseQuor();
  struct Row {
    std::string data;
    std::string reason;
  };
  const Row rows[] = {
      {"X00000000000000000 000000\r\n", "Invalid database format"},
      {"h00000000000000000 000000\r\n", "Invalid database format"},
      {"", "Input past end of file"},
      {"H000000000x0000000 000000\r\n", "Type mismatch"},
  };
  for (const Row& row : rows) {
    WriteFileBytes(nb_.data_path(), row.data);
    try {
      other.OpenQuor(nb_.base(), true);
      ADD_FAILURE() << row.reason;
    } catch (const QuorError& e) {
      EXPECT_EQ(std::string(e.what()), head + row.reason);
      EXPECT_EQ(other.Error(), head + row.reason);
      EXPECT_FALSE(other.IsOpen());
    }
  }
  std::filesystem::remove(nb_.data_path());
  EXPECT_THROW(other.OpenQuor(nb_.base(), true), QuorError);
  // The failed opens let go of the lock.
  WriteFileBytes(nb_.data_path(), FormatFileHeader(FileHeader{}) + "\r\n");
  // Opening `db_` again proves the failed opens released the lock; TearDown closes it.
  db_.OpenQuor(nb_.base(), true);
}

// A missing index is created empty, so page 1 is no longer found. The lock file holds "1" and
// CRLF.
TEST_F(QuorDbTest, MissingIndexIsCreatedEmpty) {
  AddPage("a");
  db_.CloseQuor();
  std::filesystem::remove(nb_.index_path());
  db_.OpenQuor(nb_.base(), true);
  EXPECT_TRUE(std::filesystem::exists(nb_.index_path()));
  EXPECT_FALSE(db_.Exists(1));
  EXPECT_EQ(ReadFileBytes(nb_.lock_path()), "1\r\n");
}

// After CloseQuor, the lock file left on disk blocks neither a new object nor a reader opened with
// `false`.
TEST_F(QuorDbTest, LockIsReleasedOnCloseAndAStaleLockFileDoesNotBlock) {
  db_.CloseQuor();
  QuorDB other;
  other.OpenQuor(nb_.base(), true);  // lock file left from before: no obstacle
  other.CloseQuor();
  db_.OpenQuor(nb_.base(), true);
  QuorDB reader;
  reader.OpenQuor(nb_.base(), false);  // without the lock, like a reader
  reader.CloseQuor();
}

// A notebook on a read-only folder: the ordinary open fails, the read-only one reads every page,
// keeps a second window out through the lock file, and refuses every change before it touches a
// file.
TEST_F(QuorDbTest, ReadOnlyOpenOfAnUnwritableNotebook) {
  const int32_t first = AddPage("First", "<P>one</P>");
  const int32_t second = AttachPage(first, "Second");
  db_.SeekQuor(first);
  db_.SetHomePage();
  db_.CloseQuor();
  const std::string data_before = nb_.data();
  const std::string index_before = nb_.index();

  // If the folder cannot be made read-only here, the test is skipped, unless Required() says it
  // must run.
  testing::ReadOnlyDir read_only(nb_.dir());
  if (!read_only.ok()) {
    if (testing::ReadOnlyDir::Required()) FAIL() << read_only.how();
    GTEST_SKIP() << read_only.how();
  }
  QuorDB writer;
  EXPECT_THROW(writer.OpenQuor(nb_.base(), true), QuorError);

  db_.OpenQuor(nb_.base(), true, QuorDB::OpenMode::kReadOnly);
  EXPECT_TRUE(db_.ReadOnly());
  db_.MoveHome();
  EXPECT_EQ(db_.Key(), first);
  EXPECT_EQ(db_.Text(), "<P>one</P>");
  db_.SeekQuor(second);
  EXPECT_EQ(db_.Title(), "Second");
  EXPECT_EQ(db_.PreviousRecord(), first);

  // One window at a time, read-only or not.
  QuorDB other;
  try {
    other.OpenQuor(nb_.base(), true, QuorDB::OpenMode::kReadOnly);
    ADD_FAILURE() << "a second read-only open was let in";
  } catch (const QuorError& e) {
    EXPECT_EQ(std::string(e.what()), "Error opening Quorvane database\r\n" + nb_.data_path() +
                                         "\r\nDatabase currently in use");
  }

  const std::string refused(kReadOnlyNotebook);
  // Each change must be refused with kReadOnlyNotebook; the byte comparison after Restore shows
  // that neither file was touched.
  const std::function<void()> changes[] = {
      [&] {
        db_.AddNew();
        db_.SetTitle("new");
        db_.Update();
      },
      [&] {
        db_.SeekQuor(second);
        db_.Edit();
        db_.SetText("<P>changed</P>");
        db_.Update();
      },
      [&] {
        db_.SeekQuor(second);
        db_.Delete();
      },
      [&] {
        db_.SeekQuor(second);
        db_.Protect();
      },
      [&] {
        db_.SeekQuor(second);
        db_.SetHomePage();
      },
      [&] {
        db_.SeekQuor(second);
        db_.SetReminder(40000);
      },
      [&] {
        db_.SeekQuor(first);
        db_.NoNext();
      },
  };
  for (const auto& change : changes) ExpectError(change, refused);
  db_.CloseQuor();
  read_only.Restore();
  EXPECT_EQ(nb_.data(), data_before);
  EXPECT_EQ(nb_.index(), index_before);

  // A read-only folder that never had a lock file (a notebook copied onto read-only media).
  std::filesystem::remove(nb_.lock_path());
  testing::ReadOnlyDir without_lock(nb_.dir());
  ASSERT_TRUE(without_lock.ok()) << without_lock.how();
  db_.OpenQuor(nb_.base(), true, QuorDB::OpenMode::kReadOnly);
  db_.MoveHome();
  EXPECT_EQ(db_.Title(), "First");
  db_.CloseQuor();
  // Nor is a missing index made.
  without_lock.Restore();
  // With no index, the read-only open fails rather than create one, and the object stays closed.
  std::filesystem::remove(nb_.index_path());
  testing::ReadOnlyDir without_index(nb_.dir());
  ASSERT_TRUE(without_index.ok()) << without_index.how();
  EXPECT_THROW(db_.OpenQuor(nb_.base(), true, QuorDB::OpenMode::kReadOnly), QuorError);
  EXPECT_FALSE(db_.IsOpen());
}

TEST_F(QuorDbTest, CapacityRefusalsWriteNothing) {
  AddPage("a");
  db_.CloseQuor();
  std::string data = nb_.data();
  // Columns 6 to 11 of the file header are Last. At 999999 no number is left, so AddNew plus
  // Update writes nothing and gives no key.
  data.replace(6, 6, "999999");
  WriteFileBytes(nb_.data_path(), data);
  db_.OpenQuor(nb_.base(), true);
  const std::string ix = nb_.index();
  db_.AddNew();
  ExpectError([&] { db_.Update(); }, std::string(kNoRecordNumbersLeft));
  EXPECT_EQ(nb_.data(), data);
  EXPECT_EQ(nb_.index(), ix);
  EXPECT_EQ(db_.Key(), 0);
  EXPECT_EQ(db_.Last(), 999999);

  // A data file one append short of the 24-bit limit.
  db_.CloseQuor();
  data.replace(6, 6, "000001");
  // The padding plus its CRLF leaves 198 bytes below kMaxDataFileSize. A 300-character text cannot
  // fit, whether stored new or as an edit.
  const size_t pad = static_cast<size_t>(kMaxDataFileSize) - data.size() - 200;
  data += std::string(pad, 'x') + "\r\n";
  WriteFileBytes(nb_.data_path(), data);
  db_.OpenQuor(nb_.base(), true);
  db_.AddNew();
  db_.SetText(std::string(300, 'y'));
  ExpectError([&] { db_.Update(); }, std::string(kDataFileFull));
  db_.SeekQuor(1);
  db_.Edit();
  db_.SetText(std::string(300, 'y'));
  ExpectError([&] { db_.Update(); }, std::string(kDataFileFull));
  EXPECT_EQ(nb_.data(), data);
  // A page that fits exactly still goes in.
  db_.AddNew();
  db_.SetTitle("t");
  // A record costs 76 bytes besides its text: 54 header, 2 line end, 3 for title "t" and its line
  // end, 6 for <BODY>, 2 line end, 9 for the closing line. 198 - 76 = 122 fills the file exactly.
  db_.SetText(std::string(200 - 54 - 2 - 3 - 8 - 9 - 2, 'z'));
  db_.Update();
  EXPECT_EQ(static_cast<int64_t>(nb_.data().size()), kMaxDataFileSize);
  const int32_t at_limit = db_.Key();
  Reopen();
  db_.SeekQuor(at_limit);
  EXPECT_EQ(db_.Title(), "t");
  EXPECT_EQ(db_.Text().size(), 122u);
}

TEST_F(QuorDbTest, InterruptedNewPageNumberIsNotReused) {
  AddPage("a");
  // An index entry for number 2 without Last raised: left by a store cut short.
  std::string ix = nb_.index();
  // Bytes 6 to 8 make an entry for number 2 at position 28 (0, 0, 28, most significant first),
  // while Last stays 1. The next new page must skip 2 and take 3.
  ix.resize(9);
  ix[6] = 0;
  ix[7] = 0;
  ix[8] = 28;
  WriteFileBytes(nb_.index_path(), ix);
  EXPECT_EQ(AddPage("b"), 3);
  EXPECT_EQ(db_.Last(), 3);
}

// --- Encryption --------------------------------------------------------------------------------

TEST_F(QuorDbTest, EncryptedPageIsSealedAndOpensWithItsPassword) {
  db_.AddNew();
  db_.SetTitle("secret page");
  db_.SetText("my PIN is 1234");
  db_.SetEncrypted(true);
  db_.SetPassword("hunter2");
  db_.Update();
  // Column 9 of the header (index 8) is the encryption form; 2 is the sealed form.
  const std::string header = nb_.HeaderLine(1);
  EXPECT_EQ(header[8], '2');
  const std::string data = nb_.data();
  EXPECT_EQ(data.find("1234"), std::string::npos);
  EXPECT_EQ(data.find("hunter2"), std::string::npos);
  // Neither the text nor the password appears in the data file or the lock file.
  EXPECT_EQ(ReadFileBytes(nb_.lock_path()).find("hunter2"), std::string::npos);
  const size_t body = data.find("<BODY>") + 6;
  const std::string hex = data.substr(body, data.find("\r\n", body) - body);
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // The body is one line of uppercase hex; its length grows with the 14 bytes of "my PIN is 1234".
  EXPECT_EQ(hex.size(), 2 * (16 + 24 + 16 + 14u));

  Reopen();
  db_.SeekQuor(1);
  EXPECT_TRUE(db_.Encrypted());
  // Before Decrypt, Text gives the stored hex. A wrong password leaves it unchanged.
  EXPECT_EQ(db_.Text(), hex);
  ExpectError([&] { db_.Decrypt("wrong"); }, "Wrong password.");
  EXPECT_EQ(db_.Text(), hex);
  db_.Decrypt("hunter2");
  EXPECT_EQ(db_.Text(), "my PIN is 1234");
  EXPECT_EQ(db_.Title(), "secret page");
}

// After a failed Decrypt, Edit plus Update stores the sealed text back unchanged. Storing new text
// then needs a password, so it is refused.
TEST_F(QuorDbTest, WrongPasswordIsNotUsedToStore) {
  db_.AddNew();
  db_.SetText("t");
  db_.SetEncrypted(true);
  db_.SetPassword("right");
  db_.Update();
  const std::string before = nb_.data();
  db_.SeekQuor(1);
  ExpectError([&] { db_.Decrypt("wrong"); }, "Wrong password.");
  db_.Edit();
  db_.Update();  // the never-opened text goes back exactly as stored
  db_.SeekQuor(1);
  db_.Decrypt("right");
  EXPECT_EQ(db_.Text(), "t");
  db_.Edit();
  db_.SetText("changed after a failed open");
  db_.SeekQuor(1);
  ExpectError([&] { db_.Decrypt("wrong"); }, "Wrong password.");
  db_.Edit();
  db_.SetText("new");
  ExpectError([&] { db_.Update(); }, "wrseq: no password");
}

// A page marked encrypted with no password is refused before either file changes, for an edit and
// for a new page alike; Last stays 1.
TEST_F(QuorDbTest, NoPasswordRefusedBeforeAnythingIsWritten) {
  AddPage("p", "clear");
  db_.Edit();
  db_.SetEncrypted(true);
  const std::string data = nb_.data(), ix = nb_.index();
  ExpectError([&] { db_.Update(); }, "wrseq: no password");
  EXPECT_EQ(nb_.data(), data);
  EXPECT_EQ(nb_.index(), ix);
  db_.AddNew();
  db_.SetEncrypted(true);
  ExpectError([&] { db_.Update(); }, "wrseq: no password");
  EXPECT_EQ(nb_.data(), data);
  EXPECT_EQ(db_.Last(), 1);
}

TEST_F(QuorDbTest, LegacyPageOpensAndIsSealedWhenStoredAgain) {
  AddPage("old");
  db_.CloseQuor();
  // Turn page 1 into a page stored the old way with password "pw".
  std::string data = nb_.data();
  // Column 9 set to 1 marks the old XOR form; the body gets the hex of the text XORed with the key
  // made from "pw".
  const size_t pos = static_cast<size_t>(nb_.IndexEntry(1) - 1);
  data[pos + 8] = '1';
  const size_t body = data.find("<BODY>", pos) + 6;
  data.insert(body, ToHex(XorText("old text", MakeKey("pw"))));
  WriteFileBytes(nb_.data_path(), data);
  db_.OpenQuor(nb_.base(), true);

  db_.SeekQuor(1);
  EXPECT_TRUE(db_.Encrypted());
  db_.Decrypt("pw");
  EXPECT_EQ(db_.Text(), "old text");
  // The header rewrite keeps form 1. Only Edit plus Update seals the page in form 2 under the same
  // password.
  db_.SetReminder(DayValue(2030, 1, 1));  // a header rewrite keeps column 9 as stored
  EXPECT_EQ(nb_.HeaderLine(1)[8], '1');
  db_.Edit();
  db_.Update();
  EXPECT_EQ(nb_.HeaderLine(1)[8], '2');
  db_.SeekQuor(1);
  db_.Decrypt("pw");
  EXPECT_EQ(db_.Text(), "old text");
}

// Once decrypted, a page can be stored in the clear with form 0. Clearing the flag on a sealed
// page not decrypted is refused with kTextStillSealed.
TEST_F(QuorDbTest, EncryptedEmptyLegacyTextAndClearingEncryption) {
  AddPage("e");
  db_.Edit();
  db_.SetEncrypted(true);
  db_.SetPassword("k");
  db_.SetText("now secret");
  db_.Update();
  db_.SeekQuor(1);
  db_.Decrypt("k");
  db_.Edit();
  db_.SetEncrypted(false);
  db_.Update();
  EXPECT_EQ(nb_.HeaderLine(1)[8], '0');
  db_.SeekQuor(1);
  EXPECT_EQ(db_.Text(), "now secret");

  // Clearing the flag on a page never opened would store its cipher text as clear text.
  db_.Edit();
  db_.SetEncrypted(true);
  db_.Update();
  db_.SeekQuor(1);
  db_.Edit();
  db_.SetEncrypted(false);
  ExpectError([&] { db_.Update(); }, std::string(kTextStillSealed));
}

TEST_F(QuorDbTest, KeyIsDerivedOncePerPageOpened) {
  db_.AddNew();
  db_.SetText("v1");
  db_.SetEncrypted(true);
  db_.SetPassword("pw");
  db_.Update();
  // The first 32 hex characters after <BODY> are compared as the salt.
  auto salt_of = [&]() {
    const std::string d = nb_.data();
    const size_t at = d.find("<BODY>", static_cast<size_t>(nb_.IndexEntry(1) - 1)) + 6;
    return d.substr(at, 32);
  };
  const std::string salt = salt_of();
  db_.Edit();
  db_.SetText("v2");
  db_.Update();
  // A new password gives a new salt, and the page then opens with it.
  EXPECT_EQ(salt_of(), salt);  // same page, same key: same salt, new nonce
  db_.SetPassword("other");
  db_.Edit();
  db_.Update();
  EXPECT_NE(salt_of(), salt);
  db_.SeekQuor(1);
  db_.Decrypt("other");
  EXPECT_EQ(db_.Text(), "v2");
}

// Passwords as the window and quortool make them of what was typed (UTF-8).
constexpr char kPiPiPi[] = "\xCF\x80\xCF\x80\xCF\x80";
constexpr char kAlphas[] = "\xCE\xB1\xCE\xB1\xCE\xB1";

// Passes both the whole form and the lossy form of the typed password, so a page sealed under
// either can open.
void DecryptTyped(QuorDB* db, const std::string& typed) {
  db->Decrypt(Utf8ToCp1252Password(typed), Utf8ToCp1252Lossy(typed, nullptr));
}

TEST_F(QuorDbTest, PasswordsDifferingInCharactersWindows1252LacksOpenOnlyTheirOwnPage) {
  db_.AddNew();
  db_.SetText("pi page");
  db_.SetEncrypted(true);
  db_.SetPassword(Utf8ToCp1252Password(kPiPiPi));
  db_.Update();
  Reopen();
  db_.SeekQuor(1);
  ExpectError([&] { DecryptTyped(&db_, kAlphas); }, "Wrong password.");
  ExpectError([&] { db_.Decrypt("???"); }, "Wrong password.");
  DecryptTyped(&db_, kPiPiPi);
  EXPECT_EQ(db_.Text(), "pi page");
}

// Pages encrypted under the "?" form of a password (sealed by the previous version of the
// window, or in the XOR form of earlier ones) open with the typed password and are sealed under
// its whole form when stored again.
TEST_F(QuorDbTest, PageEncryptedUnderTheLossyPasswordOpensAndIsResealed) {
  for (const bool xor_form : {false, true}) {
    SCOPED_TRACE(xor_form ? "XOR form" : "sealed form");
    db_.AddNew();
    db_.SetText(xor_form ? "" : "lossy page");
    db_.SetEncrypted(true);
    db_.SetPassword("???");
    db_.Update();
    const int32_t key = db_.Key();
    if (xor_form) {
      db_.CloseQuor();
      std::string data = nb_.data();
      const size_t pos = static_cast<size_t>(nb_.IndexEntry(key) - 1);
      data[pos + 8] = '1';
      const size_t body = data.find("<BODY>", pos) + 6;
      data.replace(body, data.find("\r\n", body) - body, ToHex(XorText("lossy page", MakeKey("???"))));
      WriteFileBytes(nb_.data_path(), data);
      db_.OpenQuor(nb_.base(), true);
    }
    Reopen();
    db_.SeekQuor(key);
    DecryptTyped(&db_, kPiPiPi);
    EXPECT_EQ(db_.Text(), "lossy page");
    db_.Edit();
    db_.Update();
    EXPECT_EQ(nb_.HeaderLine(key)[8], '2');

    Reopen();
    db_.SeekQuor(key);
    ExpectError([&] { db_.Decrypt("???"); }, "Wrong password.");
    ExpectError([&] { DecryptTyped(&db_, kAlphas); }, "Wrong password.");
    DecryptTyped(&db_, kPiPiPi);
    EXPECT_EQ(db_.Text(), "lossy page");
  }
}

// The lossy conversion is how these pages were sealed; the typed password must still open them
// through DecryptTyped.
TEST_F(QuorDbTest, Windows1252PasswordsOpenAsBefore) {
  for (const char* typed : {"hunter2", "caf\xC3\xA9"}) {
    db_.AddNew();
    db_.SetText("t");
    db_.SetEncrypted(true);
    db_.SetPassword(Utf8ToCp1252Lossy(typed, nullptr));  // as every earlier version did
    db_.Update();
    const int32_t key = db_.Key();
    Reopen();
    db_.SeekQuor(key);
    DecryptTyped(&db_, typed);
    EXPECT_EQ(db_.Text(), "t");
  }
}

// Destroying a QuorDB that is still open prints one line to stderr, throws nothing and releases
// the lock, so a new object can open.
TEST(QuorDbLifetimeTest, DestroyingAnOpenStoreReportsAndDoesNotThrow) {
  NotebookDir nb;
  ::testing::internal::CaptureStderr();
  {
    QuorDB db;
    db.OpenQuor(nb.base(), true);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Quorvane database is still open.\n");
  QuorDB again;
  again.OpenQuor(nb.base(), true);  // the lock went with it
  again.CloseQuor();
}

}  // namespace
}  // namespace quor
