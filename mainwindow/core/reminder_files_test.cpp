/*
 * Tests the reminder file's exact written bytes, the reading of good and damaged files against a
 * fixed day, a write followed by a read, and the error text when the folder is missing. Each test
 * works in a fresh temporary folder.
 */
#include "mainwindow/core/reminder_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "mainwindow/core/atomic_file.h"
#include "mainwindow/core/core_test_util.h"

namespace quor {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

// The fixed "today" that the read cases are judged against, so results do not depend on the real
// date.
constexpr year_month_day kToday{year{2026}, month{12}, day{13}};

class ReminderFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshTestDir("reminder_files_test_");
    data_dir_ = dir_.string() + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Put(const std::string& bytes) {
    std::ofstream out(dir_ / "reminder.kzd", std::ios::binary);
    out << bytes;
  }
  std::string Get() { return testing::ReadFileBytes(dir_ / "reminder.kzd"); }
  std::filesystem::path dir_;
  std::string data_dir_;
};

TEST_F(ReminderFilesTest, WriteRemindersWritesTheFixedLayout) {
  // The second write, with no pages, replaces the first and leaves only the mark and date lines;
  // no temporary file may remain afterwards.
  WriteReminders(data_dir_, kToday, {12, 40, 999999});
  EXPECT_EQ(Get(), "230\r\n#2026-12-13#\r\n12\r\n40\r\n999999\r\n");
  WriteReminders(data_dir_, kToday, {});
  EXPECT_EQ(Get(), "230\r\n#2026-12-13#\r\n");
  EXPECT_FALSE(std::filesystem::exists(TemporaryNameFor(data_dir_ + "reminder.kzd")));
}

TEST_F(ReminderFilesTest, ReadRemindersCases) {
  const year_month_day yesterday{year{2026}, month{12}, day{12}};
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: no file at all
    year_month_day date;
    std::vector<int32_t> pages;
    const char* warning;
  };
  // Date, pages and warning are checked together for each case. The stale list is skipped even
  // though it holds rubbish, and comma-separated items on one line read like separate lines. An
  // impossible date such as 2026-02-30 fails with the reader's text. A damaged page keeps the
  // pages before it while the date falls back to kNoReminderScan.
  const Case cases[] = {
      {"missing file", nullptr, kNoReminderScan, {}, ""},
      {"today with pages", "230\r\n#2026-12-13#\r\n12\r\n40\r\n", kToday, {12, 40}, ""},
      {"later date",
       "230\r\n#2027-01-01#\r\n5\r\n",
       year_month_day{year{2027}, month{1}, day{1}},
       {5},
       ""},
      {"no pages", "230\r\n#2026-12-13#\r\n", kToday, {}, ""},
      {"stale list not read", "230\r\n#2026-12-12#\r\n12\r\nrubbish\r\n", yesterday, {}, ""},
      {"items on one line", "230,#2026-12-13#,7,8", kToday, {7, 8}, ""},
      {"wrong magic",
       "231\r\n#2026-12-13#\r\n",
       kNoReminderScan,
       {},
       "Error reading reminders\r\nBad magic number"},
      {"empty file", "", kNoReminderScan, {}, "Error reading reminders\r\nBad magic number"},
      {"text magic",
       "\"230\"\r\n",
       kNoReminderScan,
       {},
       "Error reading reminders\r\nBad magic number"},
      {"missing date",
       "230\r\n",
       kNoReminderScan,
       {},
       "Error reading reminders\r\nInput past end of file"},
      {"bad date",
       "230\r\n#2026-02-30#\r\n",
       kNoReminderScan,
       {},
       "Error reading reminders\r\nExpected a date #yyyy-mm-dd# in line 2, found: #2026-02-30#"},
      {"damaged page keeps those before",
       "230\r\n#2026-12-13#\r\n12\r\n4x\r\n40\r\n",
       kNoReminderScan,
       {12},
       "Error reading reminders\r\nExpected a whole number in line 4, found: 4x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is removed before each case, so a case with nullptr bytes really has no file.
    std::filesystem::remove(dir_ / "reminder.kzd");
    if (c.bytes != nullptr) Put(c.bytes);
    const ReminderRead read = ReadReminders(data_dir_, kToday);
    EXPECT_EQ(read.date, c.date);
    EXPECT_EQ(read.pages, c.pages);
    EXPECT_EQ(read.warning, c.warning);
  }
}

TEST_F(ReminderFilesTest, WrittenFileReadsBack) {
  // Pages come back in the order written, not sorted.
  WriteReminders(data_dir_, kToday, {3, 1, 2});
  const ReminderRead read = ReadReminders(data_dir_, kToday);
  EXPECT_EQ(read.date, kToday);
  EXPECT_EQ(read.pages, (std::vector<int32_t>{3, 1, 2}));
  EXPECT_EQ(read.warning, "");
}

TEST_F(ReminderFilesTest, WriteIntoMissingDirectoryThrowsWithTheFileName) {
  try {
    // The missing "gone/" folder makes the atomic write fail; the message names the full path and
    // the system's reason.
    WriteReminders(data_dir_ + "gone/", kToday, {1});
    FAIL() << "no error";
  } catch (const AtomicFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Could not write " + data_dir_ + "gone/reminder.kzd: No such file or directory");
  }
}

}  // namespace
}  // namespace quor
