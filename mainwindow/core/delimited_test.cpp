/*
 * Tests the delimited-item reader and writer, first on texts in memory and then on real files.
 * Writer tests compare exact bytes. Reader tests read items in a fixed order and check AtEnd and
 * the exact text of each error. File tests write through WriteFile or WriteFileAtomic, read back
 * with FromFile, and check that no file at TemporaryNameFor is left behind after a success or a
 * failure. The fixture gives each test its own directory.
 */
#include "mainwindow/core/delimited.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "mainwindow/core/atomic_file.h"
#include "mainwindow/core/list_pages.h"
#include "mainwindow/core/core_test_util.h"

namespace quor {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

using testing::ReadFileBytes;

class DelimitedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshTestDir("delimited_test_");
  }
  // remove_all deletes the directory and everything in it, so files written by one test, including
  // blocking directories, never reach the next.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(DelimitedTest, WriterProducesTheFixedLayout) {
  DelimitedWriter w;
  w.Number(200).EndRecord();
  w.Truth(false).EndRecord();
  // The second text shows the writer dropping double quotes instead of escaping them, because a
  // quoted item has no way to hold one.
  w.Text("quor:12").Text("Say \"hi\" there").EndRecord();
  w.Number(-120).Number(0).Number(2147483647).EndRecord();
  // Month 2 and day 3 are padded to two digits, giving #2026-02-03#.
  w.Date(year_month_day{year{2026}, month{2}, day{3}}).EndRecord();
  w.Text("").Text("").EndRecord();
  // No EndRecord here, so Contents ends with #TRUE# and no CR LF.
  w.Truth(true);
  EXPECT_EQ(w.Contents(),
            "200\r\n#FALSE#\r\n\"quor:12\",\"Say hi there\"\r\n-120,0,2147483647\r\n"
            "#2026-02-03#\r\n\"\",\"\"\r\n#TRUE#");
}

TEST_F(DelimitedTest, ReaderTakesItemsRegardlessOfLines) {
  // Items of one record split over lines, several records on one line, blanks before items,
  // lone LF and CR line ends, empty lines and a quoted item holding a comma and a line break.
  DelimitedReader r(
      "  200 ,#true#\r\n\r\n\"a,b\",\"x\r\ny\" , 7\n-3\r\"\"\r\n  "
      "\"tail\"junk,#2004-01-01#\r\n\r\n");
  // The leading blanks are skipped, and the blank before the comma is removed from the end of the
  // unquoted item.
  EXPECT_EQ(r.ReadNumber(), 200);
  EXPECT_TRUE(r.ReadTruth());
  EXPECT_EQ(r.ReadText(), "a,b");
  // A quoted item ends only at a double quote, so the CR LF inside it is kept. The blank before
  // the next comma is passed over.
  EXPECT_EQ(r.ReadText(), "x\r\ny");
  // A lone LF ends this item, and the lone CR after -3 ends the next one.
  EXPECT_EQ(r.ReadShort(), 7);
  EXPECT_EQ(r.ReadNumber(), -3);
  EXPECT_EQ(r.ReadText(), "");
  EXPECT_FALSE(r.AtEnd());
  // The text after the closing quote, up to the comma, is passed over.
  EXPECT_EQ(r.ReadText(), "tail");
  EXPECT_EQ(r.ReadDate(), (year_month_day{year{2004}, month{1}, day{1}}));
  // The two trailing CR LF pairs are only line ends, so the reader counts as at its end.
  EXPECT_TRUE(r.AtEnd());
  try {
    r.ReadText();
    FAIL() << "read past the end";
  } catch (const DelimitedError& e) {
    EXPECT_STREQ(e.what(), "Input past end of file");
  }
}

TEST_F(DelimitedTest, UnquotedTextKeepsInnerBlanksAndDropsTrailingOnes) {
  // The first item is unquoted: its inner blank is kept and its trailing blanks are dropped. The
  // second line reads as a quoted empty item, an empty item between two commas, then x.
  DelimitedReader r("  /home/me/My Notes/  \r\n\"\",,x\r\n");
  EXPECT_EQ(r.ReadText(), "/home/me/My Notes/");
  EXPECT_EQ(r.ReadText(), "");
  EXPECT_EQ(r.ReadText(), "");  // between two commas
  EXPECT_EQ(r.ReadText(), "x");
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(DelimitedTest, CommaBeforeLineEndGivesAnEmptyItem) {
  DelimitedReader r("1,\r\n2\r\n");
  EXPECT_EQ(r.ReadNumber(), 1);
  EXPECT_FALSE(r.AtEnd());
  // The comma before CR LF leaves an empty item. It has to be read here, or ReadNumber would meet
  // it and fail, as the "," case in the error table shows.
  EXPECT_EQ(r.ReadText(), "");
  EXPECT_EQ(r.ReadNumber(), 2);
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(DelimitedTest, MalformedItemsFailWithTheirOwnText) {
  enum Kind { kNumber, kShort, kTruth, kDate, kText };
  struct Case {
    const char* input;
    Kind kind;
    const char* message;
  };
  const Case cases[] = {
      {"", kNumber, "Input past end of file"},
      {"  \r\n\r\n ", kText, "Input past end of file"},
      {"abc", kNumber, "Expected a whole number in line 1, found: abc"},
      {"\"12\"", kNumber, "Expected a whole number in line 1, found: \"12\""},
      {"\r\n\r\n12x", kNumber, "Expected a whole number in line 3, found: 12x"},
      {"1 2", kNumber, "Expected a whole number in line 1, found: 1 2"},
      {"-", kNumber, "Expected a whole number in line 1, found: -"},
      {",", kNumber, "Expected a whole number in line 1, found: "},
      {"2147483648", kNumber, "Number out of range in line 1: 2147483648"},
      {"-2147483649", kNumber, "Number out of range in line 1: -2147483649"},
      {"99999999999999999999999", kNumber,
       "Number out of range in line 1: 99999999999999999999999"},
      {"32768", kShort, "Number out of range in line 1: 32768"},
      {"yes", kTruth, "Expected #TRUE# or #FALSE# in line 1, found: yes"},
      {"\"#TRUE#\"", kTruth, "Expected #TRUE# or #FALSE# in line 1, found: #TRUE#"},
      {"#2026-02-30#", kDate, "Expected a date #yyyy-mm-dd# in line 1, found: #2026-02-30#"},
      {"#2026-13-01#", kDate, "Expected a date #yyyy-mm-dd# in line 1, found: #2026-13-01#"},
      {"2026-01-01", kDate, "Expected a date #yyyy-mm-dd# in line 1, found: 2026-01-01"},
      {"#26-1-1#", kDate, "Expected a date #yyyy-mm-dd# in line 1, found: #26-1-1#"},
      {"\"open\r\nended", kText, "Missing closing double quote in line 1"},
  };
  for (const Case& c : cases) {
    // On a failure, SCOPED_TRACE shows which input in the table caused it.
    SCOPED_TRACE(c.input);
    DelimitedReader r(c.input);
    try {
      switch (c.kind) {
        case kNumber:
          r.ReadNumber();
          break;
        case kShort:
          r.ReadShort();
          break;
        case kTruth:
          r.ReadTruth();
          break;
        case kDate:
          r.ReadDate();
          break;
        case kText:
          r.ReadText();
          break;
      }
      // Reached only when the read returned. Only DelimitedError is caught, so any other exception
      // type also fails the test.
      ADD_FAILURE() << "no error";
    } catch (const DelimitedError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(DelimitedTest, NumberLimitsAreAccepted) {
  // A plus sign is accepted, and "007" reads as decimal 7.
  DelimitedReader r("2147483647,-2147483648,+5,32767,-32768,007\r\n");
  EXPECT_EQ(r.ReadNumber(), 2147483647);
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
  EXPECT_EQ(r.ReadNumber(), -2147483647 - 1);
  EXPECT_EQ(r.ReadNumber(), 5);
  EXPECT_EQ(r.ReadShort(), 32767);
  EXPECT_EQ(r.ReadShort(), -32768);
  EXPECT_EQ(r.ReadNumber(), 7);
}

TEST_F(DelimitedTest, WrittenFileReadsBackAndLeavesNoTemporaryFile) {
  const std::string path = (dir_ / "quor.ini").string();
  {
    // The old, shorter file shows that WriteFile replaces the whole file rather than overwriting
    // part of it.
    std::ofstream old(path, std::ios::binary);
    old << "old contents";
  }
  DelimitedWriter w;
  w.Number(231)
      .EndRecord()
      .Text("/data/My \"Notes\"/")
      .Date(year_month_day{year{2026}, month{12}, day{31}});
  // The second record was left open, so WriteFile ends it with CR LF, as the expected bytes show.
  w.WriteFile(path);
  EXPECT_EQ(ReadFileBytes(path), "231\r\n\"/data/My Notes/\",#2026-12-31#\r\n");
  EXPECT_FALSE(std::filesystem::exists(TemporaryNameFor(path)));

  DelimitedReader r = DelimitedReader::FromFile(path);
  EXPECT_EQ(r.ReadNumber(), 231);
  EXPECT_EQ(r.ReadText(), "/data/My Notes/");
  EXPECT_EQ(r.ReadDate(), (year_month_day{year{2026}, month{12}, day{31}}));
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(DelimitedTest, FailedWritesReportTheFileAndKeepTheOldOne) {
  const std::string missing = (dir_ / "no such dir" / "quor.ini").string();
  try {
    WriteFileAtomic(missing, "x");
    FAIL() << "no error";
  } catch (const AtomicFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Could not write " + missing + ": No such file or directory");
  }
  try {
    DelimitedReader::FromFile(missing);
    FAIL() << "no error";
  } catch (const DelimitedError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open " + missing + ": No such file or directory");
  }
  // A directory in the way of the rename: the temporary file goes, the directory stays.
  const std::filesystem::path blocked = dir_ / "reminder.kzd";
  std::filesystem::create_directories(blocked / "inside");
  for (FileSync sync : {FileSync::kToDisk, FileSync::kNone}) {
    // Both sync modes must remove the temporary file when the rename fails, and must leave the
    // blocking directory and its contents in place.
    EXPECT_THROW(WriteFileAtomic(blocked.string(), "230\r\n", sync), AtomicFileError);
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
    EXPECT_FALSE(std::filesystem::exists(TemporaryNameFor(blocked.string())));
  }
}

// A generated page, written without waiting for the disk, still replaces the old one whole.
TEST_F(DelimitedTest, GeneratedPagesReplaceTheOldOneWhole) {
  const std::string path = (dir_ / "search.htm").string();
  // The old page is longer, so any leftover tail after the new text would show in the bytes read
  // back.
  WritePageFile(path, "old page, longer than the new one");
  WritePageFile(path, "<P>new</P>");
  EXPECT_EQ(ReadFileBytes(path), "<P>new</P>");
  EXPECT_FALSE(std::filesystem::exists(TemporaryNameFor(path)));
  EXPECT_THROW(WritePageFile((dir_ / "no such dir" / "search.htm").string(), "x"),
               std::runtime_error);
}

}  // namespace
}  // namespace quor
