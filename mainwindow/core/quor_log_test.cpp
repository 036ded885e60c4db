/*
 * Tests the log's exact bytes with a fixed clock in a fresh temporary folder: the version text,
 * the window log's numbering and closing, the scanner log's extra blank lines and replacement of
 * an old file, and silent failure when the file cannot be created.
 */
#include "mainwindow/core/quor_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "mainwindow/core/core_test_util.h"

namespace quor {
namespace {

class QuorLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshTestDir("quor_log_test_");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Builds a setup in the temporary folder; the scanner flag picks the scanner's title and the
  // blank line before each message.
  LogSetup MakeSetup(const char* name, bool scanner) {
    return LogSetup{(dir_ / name).string(), scanner ? "Quorvane Reminders" : "Quorvane 3",
                    VersionText(3, 8),      "/opt/quor/",
                    "/home/me/Notes/",      scanner};
  }
  std::string Read(const char* name) { return testing::ReadFileBytes(dir_ / name); }
  std::filesystem::path dir_;
};

TEST_F(QuorLogTest, VersionTextHasTwoMinorDigits) {
  EXPECT_EQ(VersionText(3, 8), "3.08");
  EXPECT_EQ(VersionText(3, 12), "3.12");
  EXPECT_EQ(VersionText(10, 0), "10.00");
}

TEST_F(QuorLogTest, WindowLogNumbersMessagesAndCloses) {
  QuorLog log;
  log.InitLog(MakeSetup("quor.log", false));
  log.SetClock([] { return std::string("12/13/26 01:02:03"); });
  // Written while the switch is off, so it is not counted and does not create the file.
  log.WriteLog("ignored while the switch is off");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "quor.log"));
  log.SetLogOn(true);
  // The CR LF inside the message is written as is, so one message can span two lines in the file.
  log.WriteLog("Error reading page 12\r\nNo such page");
  log.WriteLog("second");
  log.CloseLog();
  log.CloseLog();  // a closed log is left alone
  EXPECT_EQ(Read("quor.log"),
            "Quorvane 3 Version 3.08\r\nProgram location: /opt/quor/\r\n"
            "Data location: /home/me/Notes/\r\nOpened at 12/13/26 01:02:03\r\n"
            "1. Error reading page 12\r\nNo such page\r\n2. second\r\n"
            "\r\nClosed at 12/13/26 01:02:03\r\n");
  // Only the two messages written while the switch was on are counted.
  EXPECT_EQ(log.LogCount(), 2);
}

TEST_F(QuorLogTest, ScannerLogPutsAnEmptyLineBeforeEachMessageAndReplacesTheOldLog) {
  {
    // An earlier log exists so the test can show that the first message replaces it rather than
    // appending to it.
    std::ofstream old(dir_ / "quor2.log", std::ios::binary);
    old << "an earlier run\r\n";
  }
  QuorLog log;
  log.InitLog(MakeSetup("quor2.log", true));
  log.SetClock([] { return std::string("T"); });
  log.SetLogOn(true);
  log.WriteLog("Database filename: /home/me/Notes/quor.qdb");
  log.WriteLog("Reminders: 0");
  log.CloseLog();
  EXPECT_EQ(Read("quor2.log"),
            "Quorvane Reminders Version 3.08\r\nProgram location: /opt/quor/\r\n"
            "Data location: /home/me/Notes/\r\nOpened at T\r\n"
            "\r\n1. Database filename: /home/me/Notes/quor.qdb\r\n\r\n2. Reminders: 0\r\n"
            "\r\nClosed at T\r\n");
}

TEST_F(QuorLogTest, LogThatCannotBeCreatedIsPassedOver) {
  QuorLog log;
  LogSetup setup = MakeSetup("quor.log", false);
  // A folder that does not exist makes fopen fail; CloseLog afterwards must do nothing, and no
  // file appears.
  setup.path = (dir_ / "missing dir" / "quor.log").string();
  log.InitLog(setup);
  log.SetLogOn(true);
  log.WriteLog("lost");
  EXPECT_FALSE(log.IsOpen());
  log.CloseLog();
  EXPECT_FALSE(std::filesystem::exists(setup.path));
}

}  // namespace
}  // namespace quor
