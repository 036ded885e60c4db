/*
 * Tests the backup naming, the rule for which backups to keep and the check for a due daily backup
 * as pure functions over folder names. It then tests real backups of a sample notebook made in a
 * temporary folder by the BackupTest fixture, and runs the quortool backup, compact and check
 * commands on that notebook and its backups. Times come from At, which turns a local date and time
 * into a time_t, so the expected folder names can be written out in full.
 */
#include "tools/notebook_backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "store/quordb.h"
#include "tools/tools_test_util.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using testing::MakeSampleNotebook;
using testing::ReadFile;
using testing::RunQuortool;
using testing::TempDir;
using testing::WriteFile;

// A local time, as the clock of a run would give it.
std::time_t At(int year, int month, int day, int hour = 9, int minute = 41, int second = 7) {
  // Builds a local time rather than UTC, because BackupNameAt formats the local date and time.
  // tm_isdst = -1 lets mktime decide daylight saving itself, so At(2026, 12, 13) gives a time
  // whose local clock reads 09:41:07.
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  // With the error_code form, a missing folder gives an empty list instead of throwing. The tests
  // rely on this when the backups folder is never made.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    names.push_back(e.path().filename().string());
  }
  // Sorting makes the result independent of the order in which the directory is listed. Because
  // backup names sort by time, the expected lists below run from oldest to newest.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BackupNameTest, NamesSortByTimeAndSayWhy) {
  struct Case {
    std::string text;
    std::optional<BackupName> name;
  };
  // The nullopt cases check that parsing is strict. A written sequence of 1, a sequence with a
  // leading zero, an empty sequence, month 13, hour 24, a space in place of "_", and a letter
  // among the digits are all rejected.
  const Case cases[] = {
      {"2026-12-13_09-41-07.daily", BackupName{2026, 12, 13, 9, 41, 7, 1, BackupKind::kDaily}},
      {"2026-01-02_23-00-59.compact",
       BackupName{2026, 1, 2, 23, 0, 59, 1, BackupKind::kCompaction}},
      {"2026-12-13_09-41-07-2.manual",
       BackupName{2026, 12, 13, 9, 41, 7, 2, BackupKind::kManual}},
      {"2026-12-13_09-41-07-12.compact",
       BackupName{2026, 12, 13, 9, 41, 7, 12, BackupKind::kCompaction}},
      // An unfinished backup, other suffixes, other spellings and anything else are no backups.
      {"2026-12-13_09-41-07.daily.tmp", std::nullopt},
      {"2026-12-13_09-41-07.weekly", std::nullopt},
      {"2026-12-13_09-41-07", std::nullopt},
      {"2026-12-13 09-41-07.daily", std::nullopt},
      {"2026-13-13_09-41-07.daily", std::nullopt},
      {"2026-12-13_24-41-07.daily", std::nullopt},
      {"2026-12-13_09-41-07-1.daily", std::nullopt},
      {"2026-12-13_09-41-07-02.daily", std::nullopt},
      {"2026-12-13_09-41-07-.daily", std::nullopt},
      {"2026-1a-13_09-41-07.daily", std::nullopt},
      {"notes", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseBackupName(c.text), c.name);
    // Only the names that parse are formatted again, and the result must equal the original text,
    // so parsing and formatting undo each other.
    if (c.name) {
      EXPECT_EQ(FormatBackupName(*c.name), c.text);
    }
  }
  EXPECT_EQ(FormatBackupName(BackupNameAt(At(2026, 12, 13, 9, 41, 7), BackupKind::kDaily)),
            "2026-12-13_09-41-07.daily");
}

TEST(BackupKeepingTest, NewestSevenDailyAndThreeCompactionBackupsStay) {
  // Pads the day to two digits, so daily(3) is "2026-12-03_08-00-00.daily".
  auto daily = [](int day) { return "2026-12-" + std::string(day < 10 ? "0" : "") +
                                    std::to_string(day) + "_08-00-00.daily"; };
  auto compact = [](int day, int seq = 1) {
    // Goes through FormatBackupName, so a seq of 2 adds "-2" after the seconds and the default seq
    // of 1 adds nothing.
    BackupName n{2026, 11, day, 12, 0, 0, seq, BackupKind::kCompaction};
    return FormatBackupName(n);
  };
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> removed;
  };
  std::vector<std::string> nine_days;
  // The nine names are listed newest first. The expected removals are still daily(1), daily(2),
  // oldest first, so the listing order must not matter.
  for (int d = 9; d >= 1; --d) nine_days.push_back(daily(d));
  const Case cases[] = {
      {"none", {}, {}},
      {"seven daily stay", {daily(1), daily(2), daily(3), daily(4), daily(5), daily(6), daily(7)},
       {}},
      {"the two oldest of nine go, whatever the listing order", nine_days, {daily(1), daily(2)}},
      {"compaction backups are counted apart",
       {compact(1), compact(2), compact(3), compact(4), daily(1), daily(2)},
       {compact(1)}},
      {"a second one in the same second is the newer",
       {compact(5, 2), compact(5), compact(4), compact(3)},
       {compact(3)}},
      {"manual, unfinished and foreign folders are never removed",
       {"2026-01-01_00-00-00.manual", "2026-01-01_00-00-00.compact.tmp", "old stuff", compact(1),
        compact(2), compact(3)},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BackupsToRemove(c.names), c.removed);
  }
  // Keeping only one daily backup drops the older of the two. With zero kept, even the only daily
  // backup is named for removal.
  EXPECT_EQ(BackupsToRemove({daily(1), daily(2)}, 1, 3), std::vector<std::string>{daily(1)});
  EXPECT_EQ(BackupsToRemove({daily(1)}, 0, 0), std::vector<std::string>{daily(1)});
}

TEST(BackupKeepingTest, ADailyBackupIsDueOncePerLocalDate) {
  // One second after local midnight. A daily backup stamped 00:00:00 on the same date counts,
  // while one stamped 23:59:59 on the day before does not.
  const std::time_t morning = At(2026, 12, 13, 0, 0, 1);
  struct Case {
    const char* what;
    std::vector<std::string> names;
    bool due;
  };
  const Case cases[] = {
      {"no backups yet", {}, true},
      {"one of this date", {"2026-12-13_00-00-00.daily"}, false},
      {"one of yesterday", {"2026-12-12_23-59-59.daily"}, true},
      {"a compaction backup today does not count", {"2026-12-13_00-00-00.compact"}, true},
      {"a manual one neither", {"2026-12-13_00-00-00.manual"}, true},
      {"an unfinished one neither", {"2026-12-13_00-00-00.daily.tmp"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DailyBackupDue(c.names, morning), c.due);
  }
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeSampleNotebook(dir());
    // quor.ini is one of the optional backup files. Writing it makes the copy-when-present path
    // run in every fixture test.
    WriteFile(dir() + "quor.ini", "[Settings]\r\nWinState=0\r\n");
  }
  // Ends in "/", as MakeBackup requires of a directory value. backups() is therefore the backups
  // folder inside the notebook.
  std::string dir() const { return tmp_.path() + "notebook/"; }
  std::string backups() const { return dir() + "backups/"; }
  TempDir tmp_;
};

// A backup is a notebook of its own: every file of the notebook byte for byte, which the
// tools check sound and the store opens.
TEST_F(BackupTest, ABackupIsACompleteNotebook) {
  const BackupResult r = MakeBackup(dir(), BackupKind::kManual, At(2026, 12, 13));
  EXPECT_EQ(r.folder, backups() + "2026-12-13_09-41-07.manual/");
  EXPECT_EQ(Names(backups()), std::vector<std::string>{"2026-12-13_09-41-07.manual"});
  // For each file a backup may hold, the backup has it exactly when the notebook has it, and the
  // two contents match.
  for (const std::string_view name : kBackupFiles) {
    const std::string file(name);
    // A file the notebook lacks (no reminder scan yet) is no fault.
    EXPECT_EQ(fs::exists(r.folder + file), fs::exists(dir() + file)) << file;
    EXPECT_EQ(ReadFile(r.folder + file), ReadFile(dir() + file)) << file;
  }
  // The backup is checked as a notebook on its own by a separate quortool run, which must exit
  // with 0 and say "sound".
  const auto check = RunQuortool({"check", r.folder}, tmp_.path());
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("sound"), std::string::npos) << check.out;
  QuorDB db;
  db.OpenQuor(r.folder + "quor", true);
  db.SeekQuor(4);
  EXPECT_EQ(db.Text(), "third");
  db.CloseQuor();
  EXPECT_TRUE(IsBackupFolder(r.folder));
  EXPECT_FALSE(IsBackupFolder(dir()));
  // A backup of a notebook lists none of the backups folder: check and the others pass by it.
  const auto again = RunQuortool({"check", dir()}, tmp_.path());
  EXPECT_EQ(again.exit_code, 0) << again.out;
  EXPECT_EQ(again.out.find("backups"), std::string::npos) << again.out;
}

TEST_F(BackupTest, DailyBackupOncePerDayAndTheNewestSevenKept) {
  // At(2026, 12, 1, 8) keeps the default minutes and seconds, so the folder names read "08-41-07".
  EXPECT_NE(MakeDailyBackupIfDue(dir(), At(2026, 12, 1, 8)).folder, "");
  // The second start of the day makes none.
  EXPECT_EQ(MakeDailyBackupIfDue(dir(), At(2026, 12, 1, 17)).folder, "");
  for (int day = 2; day <= 9; ++day) {
    // On day 8 there would be eight daily backups (days 1 to 8), so one is removed, and likewise
    // on day 9. Up to day 7 there are at most seven, so nothing is removed.
    const BackupResult r = MakeDailyBackupIfDue(dir(), At(2026, 12, day, 8));
    EXPECT_NE(r.folder, "");
    EXPECT_EQ(r.removed.size(), day <= 7 ? 0u : 1u) << day;
  }
  // Four compaction backups in the same second get sequences 1 to 4. Keeping three drops the first
  // one, which has no "-N" in its name, so only -2, -3 and -4 stay in the expected list.
  for (int i = 0; i < 4; ++i) MakeBackup(dir(), BackupKind::kCompaction, At(2026, 12, 9, 10));
  const std::vector<std::string> expected = {
      "2026-12-03_08-41-07.daily",     "2026-12-04_08-41-07.daily",
      "2026-12-05_08-41-07.daily",     "2026-12-06_08-41-07.daily",
      "2026-12-07_08-41-07.daily",     "2026-12-08_08-41-07.daily",
      "2026-12-09_08-41-07.daily",     "2026-12-09_10-41-07-2.compact",
      "2026-12-09_10-41-07-3.compact", "2026-12-09_10-41-07-4.compact"};
  // The "_08" dailies of 12-09 sort before the "_10" compaction backups of the same date.
  EXPECT_EQ(Names(backups()), expected);
}

// A backup killed before its end leaves a folder under its temporary name: it counts for
// nothing and the next backup removes it.
TEST_F(BackupTest, AnUnfinishedBackupIsIgnoredAndRemoved) {
  const std::string unfinished = backups() + "2026-12-13_07-00-00.daily.tmp/";
  fs::create_directories(unfinished);
  WriteFile(unfinished + "quor.qdb", "half a data file");
  // A ".tmp" folder is no daily backup of the date, so the daily backup is still due. That backup
  // also removes the unfinished folder.
  const BackupResult r = MakeDailyBackupIfDue(dir(), At(2026, 12, 13));
  EXPECT_EQ(r.folder, backups() + "2026-12-13_09-41-07.daily/");
  // The removed path is reported without its trailing "/".
  EXPECT_EQ(r.removed, std::vector<std::string>{unfinished.substr(0, unfinished.size() - 1)});
  EXPECT_EQ(r.problems, std::vector<std::string>{});
  EXPECT_EQ(Names(backups()), std::vector<std::string>{"2026-12-13_09-41-07.daily"});
}

// What keeps a backup from being made is reported, and leaves neither a half backup nor a
// changed notebook.
TEST_F(BackupTest, AFailedBackupSaysWhyAndLeavesNothing) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string reason;
  };
  const Case cases[] = {
      {"a file where the backups folder belongs",
       [&] { WriteFile(dir() + "backups", "not a folder"); }, "backups/: Not a directory"},
      {"a folder in place of a file to copy",
       [&] {
         fs::remove(dir() + "quor.ixC");
         fs::create_directory(dir() + "quor.ixC");
       },
       "quor.ixC: Is a directory"},
      {"no data file", [&] { fs::remove(dir() + "quor.qdb"); }, "quor.qdb: No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh notebook, because the previous case broke the files of its
    // own.
    fs::remove_all(dir());
    SetUp();
    const std::string data = ReadFile(dir() + "quor.qdb");
    c.arrange();
    try {
      MakeBackup(dir(), BackupKind::kDaily, At(2026, 12, 13));
      ADD_FAILURE() << "no error";
    } catch (const BackupError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    // When a file stands where the backups folder should be, there is no folder to list. Otherwise
    // the folder must hold nothing, not even a ".tmp" leftover.
    if (fs::is_directory(backups())) {
      EXPECT_EQ(Names(backups()), std::vector<std::string>{});
    }
    // When the data file is gone, as in the case that removes quor.qdb, an empty read counts as
    // unchanged. Otherwise the data file must match what was read before the breakage.
    EXPECT_EQ(ReadFile(dir() + "quor.qdb").empty() ? data : ReadFile(dir() + "quor.qdb"), data);
  }
}

TEST_F(BackupTest, QuortoolBackupAndCompactMakeBackups) {
  auto made = RunQuortool({"backup", dir()}, tmp_.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // quortool backup prints the new folder, which ends in "/", followed by one newline.
  ASSERT_EQ(made.out.back(), '\n');
  const std::string folder = made.out.substr(0, made.out.size() - 1);
  // rfind(prefix, 0) == 0 tests that the folder begins with backups(). For "…/backups/NAME/",
  // parent_path only drops the trailing separator, so filename() yields NAME.
  EXPECT_EQ(folder.rfind(backups(), 0), 0u) << folder;
  EXPECT_TRUE(ParseBackupName(fs::path(folder).parent_path().filename().string()));
  EXPECT_EQ(RunQuortool({"check", folder}, tmp_.path()).exit_code, 0);

  const std::string before = ReadFile(dir() + "quor.qdb");
  // Compaction first makes a compaction backup and prints its folder after "Backed up to ".
  auto compacted = RunQuortool({"compact", dir()}, tmp_.path());
  ASSERT_EQ(compacted.exit_code, 0) << compacted.err;
  EXPECT_EQ(compacted.out.rfind("Backed up to " + backups(), 0), 0u) << compacted.out;
  std::string kept;
  // With the names sorted, the last compaction backup found is the newest one.
  for (const std::string& name : Names(backups())) {
    if (ParseBackupName(name)->kind == BackupKind::kCompaction) kept = name;
  }
  ASSERT_NE(kept, "");
  // The backup holds the notebook as it was before the compaction.
  EXPECT_EQ(ReadFile(backups() + kept + "/quor.qdb"), before);
  EXPECT_LT(ReadFile(dir() + "quor.qdb").size(), before.size());

  // Without a backup there is no compaction unless the user says so on the terminal; without
  // one, the answer is No.
  fs::remove_all(backups());
  // A file named "backups" makes every backup fail with BackupError. The compaction is then
  // refused with exit code 1, and the data file stays unchanged.
  WriteFile(dir() + "backups", "in the way");
  const std::string now = ReadFile(dir() + "quor.qdb");
  auto refused = RunQuortool({"compact", dir()}, tmp_.path());
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("the backup before compaction could not be made ("), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("nothing was compacted"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFile(dir() + "quor.qdb"), now);
  auto failed = RunQuortool({"backup", dir()}, tmp_.path());
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_NE(failed.err.find("quortool: the backup could not be made ("), std::string::npos)
      << failed.err;
}

}  // namespace
}  // namespace quor
