// The scanner as a process against small notebooks written byte for byte (so that damaged ones
// can be made too), and its parts in-process.
#include "remind/remind.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "mainwindow/core/delimited.h"
#include "mainwindow/core/reminder_files.h"
#include "remind/line_reader.h"
#include "remind/scan.h"
#include "store/file_set.h"
#include "store/quordb.h"
#include "store/record_format.h"
#include "tools/notebook_create.h"

namespace quor::remind {
namespace {

namespace fs = std::filesystem;
using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// "MMddyyyy" of a date.
std::string Mdy(year_month_day d) {
  char text[16];
  // Month and day take two digits and the year four; for example, 2 March 2026 becomes "03022026".
  std::snprintf(text, sizeof text, "%02u%02u%04d", static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()), static_cast<int>(d.year()));
  return text;
}

// Going through sys_days makes month and year roll over; for example, 31 December shifted by 1
// gives 1 January of the next year.
year_month_day Shift(year_month_day d, int n) { return year_month_day{sys_days{d} + days{n}}; }

// One record copy as the notebook writes it: 54-character header, title, body, "</BODY>".
std::string Copy(char status, int key, const std::string& reminder, const std::string& title,
                 const std::string& text = "Some text") {
  char header[64];
  // The fields are R, status, the key in six places, "0000", a created date, the reminder, a
  // 14-digit time and two six-digit numbers, for 54 characters in all. %06d prints key -1 as
  // "-00001", which is still six characters.
  std::snprintf(header, sizeof header, "R%c%06d0000%s%s%s%06d%06d", status, key, "12012025",
                reminder.c_str(), "12012025120000", 0, 0);
  // The body follows "<BODY>" on the title's next line, and "</BODY>" stands alone on the last
  // line.
  return std::string(header) + "\r\n" + title + "\r\n<BODY>" + text + "\r\n</BODY>\r\n";
}

std::string FileHeader(int last) {
  char line[32];
  // For example, FileHeader(11) gives "H00100000011000000 000001" and a CR LF.
  std::snprintf(line, sizeof line, "H00100%06d000000 %06d\r\n", last, 1);
  return line;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ReminderDate refuses this text, so a copy carrying it has no reminder.
constexpr char kNone[] = "00000000";

class RemindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs apart, and leftovers of an earlier run are
    // removed first.
    root_ = fs::temp_directory_path() /
            ("remind_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    dir_ = root_ / "My Notes";  // a data directory with a blank in its path
    fs::create_directories(dir_);
    // This is the same local day the program takes, so the shifted dates are due or not as the
    // expectations say.
    today_ = LocalToday();
  }
  void TearDown() override { fs::remove_all(root_); }

  void WriteNotebook(const std::string& data, bool with_index = true) {
    std::ofstream(dir_ / "quor.qdb", std::ios::binary) << data;
    // Nine zero bytes are enough, because the scanner only opens the index.
    if (with_index) std::ofstream(dir_ / "quor.ix0", std::ios::binary) << std::string(9, '\0');
  }

  // Runs the real program with `args` (already quoted for the shell); keeps its standard error.
  int Remind(const std::string& args) {
    // Single quotes keep the blanks in the paths together for the shell; both output streams go to
    // files under root_.
    const std::string command = "'" + std::string(QUOR_BIN_DIR) + "/remind' " + args + " >'" +
                                (root_ / "stdout").string() + "' 2>'" +
                                (root_ / "stderr").string() + "'";
    const int status = std::system(command.c_str());
    // A run ended by a signal gives -1, which matches no ExitStatus.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The double quotes reach the program inside the argument and must be stripped by NormalizeDir.
  int RemindHere() { return Remind("'\"" + dir_.string() + "\"'"); }
  std::string Stderr() { return Read(root_ / "stderr"); }
  std::string Kzd() { return Read(dir_ / "reminder.kzd"); }
  std::string Htm() { return Read(dir_ / "reminder.htm"); }
  // The log with the times of its opening and closing lines taken out.
  std::string Log() {
    std::istringstream in(Read(dir_ / "quor2.log"));
    std::string line, out;
    // getline splits at LF only, so each line keeps its CR, and the replacements keep one too.
    while (std::getline(in, line)) {
      if (line.rfind("Opened at ", 0) == 0) line = "Opened at T\r";
      if (line.rfind("Closed at ", 0) == 0) line = "Closed at T\r";
      out += line + "\n";
    }
    return out;
  }
  // The expected list comes from the same ReminderFileText the program writes with, so only the
  // keys and their order are under test.
  std::string KzdOf(const std::vector<int32_t>& pages) { return ReminderFileText(today_, pages); }
  std::string HtmHead() {
    return "<HTML><HEAD><TITLE>Reminders</TITLE></HEAD><BODY><P>\r\n<H2>Reminders for " +
           ShortDateText(today_) + "</H2>\r\n\r\n";
  }
  std::string LogHead() {
    // The log numbers its entries from 1, so the database name is entry 1. The version text must
    // match the build's version macros.
    return "Quorvane Reminders Version 3.08\r\nProgram location: " + std::string(QUOR_BIN_DIR) +
           "/\r\nData location: " + dir_.string() +
           "/\r\nOpened at T\r\n\r\n1. Database filename: " + dir_.string() + "/quor.qdb\r\n";
  }
  void ExpectNoTemporaryFiles() {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      // A leftover file with ".tmp" in its name would mean a write was not renamed into place.
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
  }

  fs::path root_, dir_;
  year_month_day today_;
};

TEST_F(RemindTest, ListsDuePagesOnceInDataFileOrder) {
  const std::string past = Mdy(Shift(today_, -1));
  // Tracing this data: key 2 is due tomorrow, 3 has no reminder, 5 is deleted, and 9's current
  // copy is due in three days. That leaves 1, 4, 6, 7, 8, 11 and 10, with 10 after 11 because its
  // current copy comes later. Key 4's body line only starts with "</BODY>", so it must not end the
  // copy.
  const std::string data =
      FileHeader(11) + Copy('A', 1, Mdy(today_), "Due today") +
      Copy('A', 2, Mdy(Shift(today_, 1)), "Due tomorrow") + Copy('A', 3, kNone, "No reminder") +
      Copy('A', 4, "01011990", "Long past", "line one\r\nline two\r\n</BODY> not the end") +
      Copy('D', 5, past, "Deleted page") + Copy('P', 6, past, "Protected page") +
      Copy('A', 7, past, "") + Copy('A', 8, past, "Fish & <b>chips</b> \"x\"") +
      // Stored three times: only the current (last) copy's date counts.
      Copy('D', 9, past, "Nine old") + Copy('D', 9, past, "Nine older") +
      Copy('A', 9, Mdy(Shift(today_, 3)), "Nine now") +
      // Old copies not due, current copy due: listed where the current copy stands.
      Copy('D', 10, kNone, "Ten old") + Copy('A', 11, past, "Eleven") +
      Copy('A', 10, past, "Ten now");
  WriteNotebook(data);
  ASSERT_EQ(RemindHere(), kOk) << Stderr();
  EXPECT_EQ(Stderr(), "");
  EXPECT_EQ(Kzd(), KzdOf({1, 4, 6, 7, 8, 11, 10}));
  EXPECT_EQ(Htm(),
            HtmHead() +
                "1. Due today<BR>\r\n\r\n2. Long past<BR>\r\n\r\n3. Protected page<BR>\r\n\r\n"
                "4. Quorvane page 7<BR>\r\n\r\n"
                "5. Fish &amp; &lt;b&gt;chips&lt;/b&gt; \"x\"<BR>\r\n\r\n"
                "6. Eleven<BR>\r\n\r\n7. Ten now<BR>\r\n\r\n</P></BODY></HTML>\r\n");
  // There are no notes or warnings, so the count is entry 2, and the closing line follows.
  EXPECT_EQ(Log(), LogHead() + "\r\n2. Reminders: 7\r\n\r\nClosed at T\r\n");
  ExpectNoTemporaryFiles();
}

// Titles keep characters Windows-1252 lacks as references: the page shows the characters, and
// a reference a user typed (stored "&#38;#960;") as typed.
TEST_F(RemindTest, TitleReferencesShowAsTheirCharacters) {
  const std::string past = Mdy(Shift(today_, -1));
  WriteNotebook(FileHeader(2) + Copy('A', 1, past, "&#913;&#955;&#966;&#945; &#960;") +
                Copy('A', 2, past, "&#38;#960; & &#65;"));
  ASSERT_EQ(RemindHere(), kOk) << Stderr();
  // "&#38;" reads as "&", and "&#65;" as a character Windows-1252 has, so both come out escaped as
  // "&amp;". The Greek references are kept as typed.
  EXPECT_EQ(Htm(), HtmHead() +
                       "1. &#913;&#955;&#966;&#945; &#960;<BR>\r\n\r\n"
                       "2. &amp;#960; &amp; &amp;#65;<BR>\r\n\r\n</P></BODY></HTML>\r\n");
}

TEST_F(RemindTest, StaleSecondActiveCopyIsListedOnce) {
  // Only the last copy of each key decides. Page 2's last copy has no reminder, and page 3's last
  // copy is deleted, so only page 1 remains.
  const std::string past = Mdy(Shift(today_, -2));
  // Page 2's reminder was cleared in its newer copy; page 1 is due in both copies; page 3 was
  // deleted after a crash had left a stale copy of it.
  WriteNotebook(FileHeader(3) + Copy('A', 1, past, "One stale") + Copy('A', 2, past, "Two stale") +
                Copy('A', 3, past, "Three stale") + Copy('A', 1, past, "One") +
                Copy('A', 2, kNone, "Two") + Copy('D', 3, past, "Three deleted"));
  ASSERT_EQ(RemindHere(), kOk) << Stderr();
  EXPECT_EQ(Kzd(), KzdOf({1}));
  EXPECT_EQ(Htm(), HtmHead() + "1. One<BR>\r\n\r\n</P></BODY></HTML>\r\n");
}

TEST_F(RemindTest, NoDuePagesGivesTheBareFiles) {
  WriteNotebook(FileHeader(1) + Copy('A', 1, kNone, "Home") +
                Copy('A', 2, Mdy(Shift(today_, 1)), "Tomorrow"));
  // Files of an earlier run are replaced.
  std::ofstream(dir_ / "reminder.kzd", std::ios::binary) << "230\r\n#2004-01-01#\r\n5\r\n";
  ASSERT_EQ(RemindHere(), kOk) << Stderr();
  // An empty list still carries the count line and today's date item.
  EXPECT_EQ(Kzd(), "230\r\n" + DateItem(today_) + "\r\n");
  EXPECT_EQ(Htm(), HtmHead() + "</P></BODY></HTML>\r\n");
}

TEST_F(RemindTest, DataDirectoryFormsOfTheCommandLine) {
  WriteNotebook(FileHeader(1) + Copy('A', 1, "01011990", "Old"));
  const std::string d = dir_.string();
  const std::string forms[] = {
      "'" + d + "'",                                               // no final "/"
      "'" + d + "/'",                                              // with it
      "'  \"" + d + "\"  '",                                       // blanks and quotes around
      d.substr(0, d.find(' ')) + " " + d.substr(d.find(' ') + 1),  // split at the blank
  };
  for (const std::string& args : forms) {
    SCOPED_TRACE(args);
    // Removing the list first makes each form prove that it wrote the list itself.
    fs::remove(dir_ / "reminder.kzd");
    EXPECT_EQ(Remind(args), kOk) << Stderr();
    EXPECT_EQ(Kzd(), KzdOf({1}));
  }
}

// A notebook the user may not write: the reminder files and the log go to the folder named by
// --output, and nothing is written beside the notebook.
TEST_F(RemindTest, OutputFolderTakesTheFilesOfAReadOnlyNotebook) {
  WriteNotebook(FileHeader(2) + Copy('A', 1, "01011990", "Old") +
                Copy('A', 2, Mdy(Shift(today_, 1)), "Tomorrow"));
  const fs::path out = root_ / "own folder";
  fs::create_directories(out);
  // An unchanged modification time for the directory shows that no file, temporary or final, was
  // created or renamed in it.
  const auto before = fs::last_write_time(dir_);
  ASSERT_EQ(Remind("--output '" + out.string() + "' '" + dir_.string() + "'"), kOk) << Stderr();
  EXPECT_EQ(Read(out / "reminder.kzd"), KzdOf({1}));
  EXPECT_EQ(Read(out / "reminder.htm"), HtmHead() + "1. Old<BR>\r\n\r\n</P></BODY></HTML>\r\n");
  EXPECT_NE(Read(out / "quor2.log").find("Database filename: " + dir_.string() + "/quor.qdb"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "reminder.kzd"));
  EXPECT_FALSE(fs::exists(dir_ / "reminder.htm"));
  EXPECT_FALSE(fs::exists(dir_ / "quor2.log"));
  EXPECT_EQ(fs::last_write_time(dir_), before);
}

TEST_F(RemindTest, NoArgumentWarnsAndWritesNothing) {
  // The second form, blanks around an empty quoted name, normalizes to an empty directory too.
  for (const std::string args : {"", "'  \"\" '"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Remind(args), kNoDataDirectory);
    EXPECT_EQ(Stderr(),
              "Quorvane Reminders\nNo data directory on the command line\nRemind V3.08\n");
    EXPECT_EQ(Read(root_ / "stdout"), "");
  }
  // With no directory, no log may be created beside the notebook either.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(RemindTest, NotebookThatCannotBeOpenedEndsWithoutReminderFiles) {
  const std::string qdb = dir_.string() + "/quor.qdb";
  const std::string ix0 = dir_.string() + "/quor.ix0";
  struct Case {
    const char* name;
    const char* data;  // nullptr: no data file
    bool index;
    int status;
    std::string message;
  };
  // The reasons "Input past end of file", "Type mismatch" and "Invalid database format" come from
  // ReadFileHeader, while the file-not-found texts come from strerror.
  const Case cases[] = {
      {"missing data file", nullptr, true, kDatabaseUnreadable,
       "Error reading Quorvane database\n" + qdb + "\nNo such file or directory"},
      {"empty data file", "", true, kDatabaseUnreadable,
       "Error reading Quorvane database\n" + qdb + "\nInput past end of file"},
      {"empty first line", "\r\nRA", true, kDatabaseUnreadable,
       "Error reading Quorvane database\n" + qdb + "\nInvalid database format"},
      {"letters in the file header's Last", "H00100000x01000000 000001\r\n", true,
       kDatabaseUnreadable, "Error reading Quorvane database\n" + qdb + "\nType mismatch"},
      {"file header cut short", "H00100000001\r\n", true, kDatabaseUnreadable,
       "Error reading Quorvane database\n" + qdb + "\nType mismatch"},
      {"damaged file header", "X00100000001000000 000001\r\n", true, kDatabaseUnreadable,
       "Error reading Quorvane database\n" + qdb + "\nInvalid database format"},
      {"missing index", "H00100000000000000 000000\r\n", false, kIndexUnreadable,
       "Error reading Quorvane index\n" + ix0 + "\nNo such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (c.data != nullptr) WriteNotebook(c.data, c.index);
    // An index without a data file makes the data file the one that fails.
    if (c.data == nullptr && c.index) std::ofstream(dir_ / "quor.ix0") << "";
    EXPECT_EQ(RemindHere(), c.status);
    EXPECT_EQ(Stderr(), "Quorvane Reminders\n" + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "reminder.kzd"));
    EXPECT_FALSE(fs::exists(dir_ / "reminder.htm"));
    std::string logged = c.message;
    // Each LF becomes CR LF, and the step of 2 moves past the inserted pair so it is not replaced
    // again.
    for (std::size_t at = 0; (at = logged.find('\n', at)) != std::string::npos; at += 2) {
      logged.replace(at, 1, "\r\n");
    }
    // Logged, and no closing lines.
    EXPECT_EQ(Log(), LogHead() + "\r\n2. " + logged + "\r\n");
  }
}

// A replacement of the data file and its index cut short after its marker: the scan reads the new
// pair, as the next open will put it in place, never the new data file with the old index.
TEST_F(RemindTest, ReplacementCutShortIsReadAsItWillBeFinished) {
  const std::string past = Mdy(Shift(today_, -1));
  WriteNotebook(FileHeader(1) + Copy('A', 1, kNone, "Old"));
  std::ofstream(dir_ / "quor.qdb.compact", std::ios::binary)
      << FileHeader(2) + Copy('A', 2, past, "New and due");
  std::ofstream(dir_ / "quor.ix0.compact", std::ios::binary) << std::string(9, '\0');
  std::ofstream(dir_ / "quor.qdb.set", std::ios::binary) << FormatFileSetMarker(kDataFileSet);
  EXPECT_EQ(RemindHere(), kOk);
  EXPECT_EQ(Kzd(), KzdOf({2}));
  // remind changes nothing: the next open with the lock finishes the replacement.
  EXPECT_TRUE(fs::exists(dir_ / "quor.qdb.set"));
  EXPECT_TRUE(fs::exists(dir_ / "quor.qdb.compact"));
}

// Files that keep changing while the scan opens them: it tries again, then gives up without
// listing anything (no tries left stands for a change that would not end).
TEST_F(RemindTest, NotebookThatKeepsChangingIsReportedAndNothingListed) {
  WriteNotebook(FileHeader(1) + Copy('A', 1, Mdy(Shift(today_, -1)), "Due"));
  std::ostringstream warnings;
  RemindSetup setup;
  setup.command_line = dir_.string();
  setup.program_dir = QUOR_BIN_DIR;
  setup.today = today_;
  setup.today_text = ShortDateText(today_);
  setup.warnings = &warnings;
  // Zero attempts never opens the files, which stands in for a change that does not end, with no
  // waiting. now_text is left empty.
  setup.busy_attempts = 0;
  EXPECT_EQ(RunRemind(setup), kNotebookBeingChanged);
  EXPECT_EQ(warnings.str(),
            "Quorvane Reminders\nThe notebook is being changed by another program; the reminders "
            "were not read.\nThey are read again at the next start.\n");
  EXPECT_FALSE(fs::exists(dir_ / "reminder.kzd"));
  EXPECT_FALSE(fs::exists(dir_ / "reminder.htm"));
  // The warning is logged as entry 2, right after the database name.
  EXPECT_NE(Log().find("2. The notebook is being changed by another program"), std::string::npos);
}

TEST_F(RemindTest, DamagedOrCutDataFileKeepsThePagesFoundBefore) {
  const std::string past = Mdy(Shift(today_, -1));
  const std::string good = FileHeader(3) + Copy('A', 1, past, "First") + Copy('A', 2, kNone, "x");
  const std::string last = Copy('A', 3, past, "Third", "text");
  // This is a valid 54-character header for record 3, to be cut, lengthened or altered by the
  // cases.
  const std::string short_header = "RA0000030000120120250101202501012025120000000000000000";
  struct Case {
    const char* name;
    std::string data;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"header of 53 characters",
       good + short_header.substr(0, 53) + "\r\nT\r\n<BODY>\r\n</BODY>\r\n", kBadRecordHeader,
       "Header length is wrong:\n" + short_header.substr(0, 53)},
      {"header of 55 characters", good + short_header + "0\r\nT\r\n<BODY>\r\n</BODY>\r\n",
       kBadRecordHeader, "Header length is wrong:\n" + short_header + "0"},
      {"header without R", good + "X" + short_header.substr(1) + "\r\n", kBadRecordHeader,
       "Record header doesn't begin with R:\nX" + short_header.substr(1)},
      {"stray empty line", good + "\r\n" + last, kBadRecordHeader,
       "Record header doesn't begin with R:\n"},
      {"letters in the record number", good + "RA00x003" + short_header.substr(8) + "\r\n",
       kBadRecordHeader, "Type mismatch"},
      {"letters in a link", good + short_header.substr(0, 43) + "x0000000000\r\n", kBadRecordHeader,
       "Type mismatch"},
      {"cut inside a header", good + last.substr(0, 20), kTruncatedDataFile,
       "The data file ends inside a record header"},
      {"cut before the title", good + last.substr(0, 56), kTruncatedDataFile,
       "The data file ends inside record 3"},
      {"cut inside the body", good + last.substr(0, last.size() - 12), kTruncatedDataFile,
       "The data file ends inside record 3"},
      {"closing line without line end", good + last.substr(0, last.size() - 2), kOk, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteNotebook(c.data);
    fs::remove(dir_ / "reminder.kzd");
    EXPECT_EQ(RemindHere(), c.status);
    EXPECT_EQ(Stderr(), c.message.empty() ? "" : "Quorvane Reminders\n" + c.message + "\n");
    EXPECT_EQ(Kzd(), KzdOf(c.status == kOk ? std::vector<int32_t>{1, 3} : std::vector<int32_t>{1}));
    // In every case the first entry stands right after the heading.
    EXPECT_EQ(Htm().find("1. First<BR>"), HtmHead().size());
    // Logged, and the run closed in order.
    const std::string log = Log();
    // A warning takes entry 2 of the log, which pushes the count to entry 3.
    const std::string count = c.status == kOk ? "2. Reminders: 2" : "3. Reminders: 1";
    EXPECT_NE(log.find(count + "\r\n\r\nClosed at T"), std::string::npos) << log;
  }
}

TEST_F(RemindTest, ReminderFileThatCannotBeReplacedIsReported) {
  WriteNotebook(FileHeader(1) + Copy('A', 1, kNone, "Home"));
  // A non-empty directory named reminder.htm cannot be renamed over, which makes the page write
  // fail with "Is a directory".
  fs::create_directories(dir_ / "reminder.htm" / "in the way");
  EXPECT_EQ(RemindHere(), kCannotWriteReminders);
  EXPECT_EQ(Stderr(), "Quorvane Reminders\nCould not write " + dir_.string() +
                          "/reminder.htm: Is a directory\n");
  // An empty list is still written, because the page failure does not stop the list.
  EXPECT_EQ(Kzd(), KzdOf({}));  // the window still gets its list
  ExpectNoTemporaryFiles();
}

// The notebook written by the real store: pages stored, edited three times, deleted, protected
// and untitled, with reminders today, tomorrow, none and long past.
TEST_F(RemindTest, NotebookWrittenByTheStore) {
  fs::remove_all(dir_);
  CreateNotebook(dir_.string());
  auto day_value = [](year_month_day d) {
    return DayValue(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                    static_cast<int>(static_cast<unsigned>(d.day())));
  };
  QuorDB db;
  db.OpenQuor(dir_.string() + "/quor", true);
  auto add = [&](const std::string& title, double reminder) {
    db.AddNew();
    db.SetTitle(title);
    db.SetText("Text of " + title + "\r\nsecond line");
    db.SetReminder(reminder);
    db.Update();
    return db.Key();
  };
  // Only the returned keys that the expectations name are kept: tomorrow, none, the changed past
  // reminder and the deleted page must not be listed.
  const int today = add("Today", day_value(today_));
  add("Tomorrow", day_value(Shift(today_, 1)));
  add("None", kNoDate);
  const int past = add("Long past", day_value(year_month_day{year{1999}, month{12}, day{31}}));
  add("Deleted", day_value(Shift(today_, -3)));
  db.Delete();
  const int protect = add("Protected <i>page</i>", day_value(Shift(today_, -1)));
  db.Protect();
  const int untitled = add("", day_value(today_));
  const int edited = add("Edited", day_value(Shift(today_, -5)));
  // Two more copies of the edited page are stored. Its reminder, five days past, must still list
  // it exactly once.
  for (int i = 0; i < 2; ++i) {
    db.SeekQuor(edited);
    db.Edit();
    db.SetText("Version " + std::to_string(i));
    db.Update();
  }
  db.SeekQuor(past);  // its reminder moves to tomorrow in place
  db.SetReminder(day_value(Shift(today_, 1)));
  db.CloseQuor();

  ASSERT_EQ(RemindHere(), kOk) << Stderr();
  EXPECT_EQ(Kzd(), KzdOf({today, protect, untitled, edited}));
  EXPECT_EQ(Htm(), HtmHead() +
                       "1. Today<BR>\r\n\r\n2. Protected &lt;i&gt;page&lt;/i&gt;<BR>\r\n\r\n" +
                       "3. Quorvane page " + std::to_string(untitled) +
                       "<BR>\r\n\r\n4. Edited<BR>\r\n\r\n</P></BODY></HTML>\r\n");
}

TEST(RemindParseTest, ParseHeaderAndReminderDates) {
  RecordHeader h;
  std::string err;
  // This line is one character short; the error text joins the message and the line with CR LF.
  const std::string line = "RP123456000012012025030220261201202512000000000000000";
  ASSERT_EQ(line.size(), 53u);
  EXPECT_FALSE(ParseHeader(line, &h, &err));
  EXPECT_EQ(err, "Header length is wrong:\r\n" + line);
  const std::string ok = line + "0";
  ASSERT_TRUE(ParseHeader(ok, &h, &err));
  // The status is the second character, the key the next six, and the reminder the eight after
  // "0000" and the created date.
  EXPECT_EQ(h.status, 'P');
  EXPECT_EQ(h.key, 123456);
  EXPECT_EQ(h.reminder, "03022026");
  EXPECT_FALSE(ParseHeader("", &h, &err));
  EXPECT_EQ(err, "Record header doesn't begin with R:\r\n");

  struct Case {
    const char* text;
    bool ok;
    year_month_day date;
  };
  const Case cases[] = {
      {"03022026", true, year_month_day{year{2026}, month{3}, day{2}}},
      {"12312026", true, year_month_day{year{2026}, month{12}, day{31}}},
      {"13012026", true, year_month_day{year{2027}, month{1}, day{1}}},  // month carries over
      {"02302026", true, year_month_day{year{2026}, month{3}, day{2}}},  // day carries over
      {"00002026", true, year_month_day{year{2025}, month{11}, day{30}}},
      {"00000000", false, {}},
      {"0302202", false, {}},
      {"03 22026", false, {}},
      {"-3022026", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    year_month_day got{};
    EXPECT_EQ(ReminderDate(c.text, &got), c.ok);
    if (c.ok) {
      EXPECT_EQ(got, c.date);
    }
  }
}

TEST(RemindParseTest, FileHeaderNumberFieldsMustBeNumbers) {
  struct Case {
    const char* line;
    const char* err;  // nullptr: accepted
  };
  const Case cases[] = {
      {"H00100000001000000X000001", nullptr},  // column 19 is a letter, never a number
      {"H00100000001000000 000001", nullptr},
      {"H001 0     1     0X     1", nullptr},  // blanks around numbers read as numbers
      {"H00100000001000000 00000x", "Type mismatch"},
      {"H0010000000100000", "Type mismatch"},
      {"", "Invalid database format"},
      {"h00100000001000000 000001", "Invalid database format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string data = std::string(c.line) + "\r\n";
    LineReader lines(data);
    std::string err;
    EXPECT_EQ(ReadFileHeader(lines, &err), c.err == nullptr);
    if (c.err != nullptr) {
      EXPECT_EQ(err, c.err);
    }
  }
}

TEST(RemindParseTest, UnreadableReminderDateIsNotedAndPassedOver) {
  const year_month_day today{year{2026}, month{12}, day{13}};
  // There is no file header here; ScanRecords reads record copies straight away. Keys 0 and -1
  // count as having no record number, and record 1's date cannot be read, so only key 2 (1
  // January, before 13 December) is due.
  const std::string data = Copy('A', 1, "1x012026", "Odd") + Copy('A', 0, "01012026", "No number") +
                           Copy('A', -1, "01012026", "Negative") + Copy('A', 2, "01012026", "Fine");
  LineReader lines(data);
  const ScanResult r = ScanRecords(lines, today);
  EXPECT_EQ(r.end, ScanEnd::kComplete);
  ASSERT_EQ(r.due.size(), 1u);
  EXPECT_EQ(r.due[0].key, 2);
  EXPECT_EQ(r.notes, (std::vector<std::string>{"Record 1 has an unreadable reminder date: 1x012026",
                                               "Record copy without a record number passed over",
                                               "Record copy without a record number passed over"}));
}

TEST(RemindLineReaderTest, LinesEndAtCarriageReturns) {
  // Tracing "d\r\r\ne": "d" ends at the first CR, and the next byte is a CR, not an LF, so it ends
  // an empty line. Its LF is then skipped, and "e" has no end.
  const std::string data = "a\r\nb\nc\rd\r\r\ne";
  std::vector<std::string> got;
  std::vector<bool> ends;
  {
    LineReader lines(data);
    std::string_view line;
    bool ended;
    while (lines.Next(&line, &ended)) {
      got.emplace_back(line);
      ends.push_back(ended);
    }
  }
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b\nc", "d", "", "e"}));
  EXPECT_EQ(ends, (std::vector<bool>{true, true, true, true, false}));
}

TEST(RemindLineReaderTest, FileReadsTheSameAcrossChunkBoundaries) {
  // A CR LF split over the reader's 1 MB chunks, and a line longer than a chunk.
  std::string data(1024 * 1024 - 1, 'x');
  data += "\r\nshort\r\n" + std::string(3 * 1024 * 1024, 'y') + "\r\nlast";
  const fs::path path = fs::temp_directory_path() / ("remind_lines_" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary) << data;
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The reader does not close the descriptor, so fclose below still owns it.
  LineReader lines(fileno(f));
  std::string_view line;
  bool ended;
  std::vector<std::size_t> sizes;
  while (lines.Next(&line, &ended)) sizes.push_back(line.size());
  std::fclose(f);
  fs::remove(path);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1024 * 1024 - 1, 5, 3 * 1024 * 1024, 4}));
}

TEST(RemindScanTest, EveryTruncationEndsInOrder) {
  const year_month_day today{year{2026}, month{12}, day{13}};
  const std::string data = FileHeader(3) + Copy('A', 1, "01012026", "One") +
                           Copy('D', 2, "01012026", "Two", "a\r\nb") +
                           Copy('P', 3, "12132026", "", "");
  // Every prefix of the data is tried. Prefixes that stop inside the file header fail
  // ReadFileHeader and are skipped.
  for (std::size_t n = 0; n <= data.size(); ++n) {
    LineReader lines(std::string_view(data).substr(0, n));
    std::string err;
    if (!ReadFileHeader(lines, &err)) continue;
    const ScanResult r = ScanRecords(lines, today);
    // Record 1 (1 January) and record 3 (today) are due, while record 2 is deleted, so no prefix
    // can list more than two.
    EXPECT_LE(r.due.size(), 2u);
    if (n == data.size()) {
      EXPECT_EQ(r.end, ScanEnd::kComplete);
      EXPECT_EQ(r.due.size(), 2u);
    }
    if (r.end == ScanEnd::kComplete) {
      EXPECT_TRUE(r.message.empty());
    }
  }
}

}  // namespace
}  // namespace quor::remind
