/*
 * Tests the start's data directory lookup against real files in a fresh temporary folder whose
 * name holds a blank. The fixture makes that folder the program directory and writes files into
 * it. It wraps GetDataDir so that each call records whether the registry callback ran and which
 * warnings were sent. Table-driven cases then check GetDataDir, FindDataDir with and without a
 * command line, GetNotebookState, the ChooseStart decision table, the message texts and MakeBlank.
 */
#include "mainwindow/core/data_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quor {
namespace {

namespace fs = std::filesystem;

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the string must be writable; the blank in
    // the name makes every path the tests build contain a space.
    std::string tmpl = (fs::path(::testing::TempDir()) / "quor prog XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    // GetDataDir and FindDataDir join names straight onto ProgramDir, so it needs its closing
    // slash.
    program_dir_ = tmpl + "/";
  }
  // Removes every file and folder the test made, including the notebook folders.
  void TearDown() override { fs::remove_all(program_dir_); }

  // Bytes are written exactly as given, CR LF included, so each case controls the file contents; a
  // name may hold a subfolder only if that folder already exists.
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(program_dir_ + name, std::ios::binary) << bytes;
  }
  // GetDataDir with a registry value; records the warnings shown and whether the registry
  // was asked.
  std::string Get(std::string_view command_line, const std::string& registry = "") {
    // Reset on every call, so a test checks only what its latest lookup did.
    registry_asked_ = false;
    warnings_.clear();
    return GetDataDir(
        command_line, program_dir_,
        [&] {
          registry_asked_ = true;
          // registry is captured by reference, which is fine because GetDataDir has finished with
          // the callback before Get returns.
          return registry;
        },
        [&](const std::string& w) { warnings_.push_back(w); });
  }

  std::string program_dir_;
  bool registry_asked_ = false;
  std::vector<std::string> warnings_;
};

// Each case rewrites datadir.kzd and reads it with an empty command line; because the file exists,
// the registry must never be asked, whatever the file holds.
TEST_F(DataDirTest, DataDirFileCases) {
  // expected always ends with "/" when not empty; warning is the single message expected, or empty
  // when there must be none.
  struct Case {
    const char* name;
    std::string file;
    std::string expected;
    std::string warning;
  } cases[] = {
      {"line per item", "231\r\n/home/me/Notes\r\n", "/home/me/Notes/", ""},
      {"quoted with blanks", "231,  \" /home/me/My Notes/ \"  \r\n", "/home/me/My Notes/", ""},
      {"trailing slash kept", "231\r\n\"/data/\"\r\n", "/data/", ""},
      {"more items ignored", "231\r\n/data\r\n/other\r\nrubbish\"\r\n", "/data/", ""},
      {"bad magic", "230\r\n/data\r\n", "", "Error reading data path\r\nBad magic number"},
      {"path without magic", "\"/data\"\r\n", "", "Error reading data path\r\nBad magic number"},
      {"magic out of range", "99999999999\r\n/data\r\n", "",
       "Error reading data path\r\nBad magic number"},
      {"no path item", "231\r\n", "", "Error reading data path\r\nInput past end of file"},
      {"empty file", "", "", "Error reading data path\r\nInput past end of file"},
  };
  for (const auto& c : cases) {
    WriteFile("datadir.kzd", c.file);
    EXPECT_EQ(Get(""), c.expected) << c.name;
    EXPECT_FALSE(registry_asked_) << c.name;
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings_.empty()) << c.name;
    } else {
      // Exactly one warning: the heading and the reason arrive as one message, not as two.
      EXPECT_EQ(warnings_, std::vector<std::string>{c.warning}) << c.name;
    }
  }
}

// Blanks around the command line are trimmed, and a relative name is taken in the program
// directory, so "  other.kzd  " reads program_dir_ + "other.kzd".
TEST_F(DataDirTest, CommandLineNamesTheFile) {
  WriteFile("datadir.kzd", "231\r\n/default\r\n");
  WriteFile("other.kzd", "231\r\n/other\r\n");
  EXPECT_EQ(Get("  other.kzd  "), "/other/");
  // An absolute name is used as it stands.
  EXPECT_EQ(Get(program_dir_ + "other.kzd"), "/other/");
  // Blanks alone count as an empty command line, so datadir.kzd is read.
  EXPECT_EQ(Get("   "), "/default/");
}

TEST_F(DataDirTest, MissingFileUsesTheStoredSetting) {
  WriteFile("datadir.kzd", "231\r\n/default\r\n");
  // A command line naming a file that does not exist goes to the stored setting, not to
  // "datadir.kzd".
  EXPECT_EQ(Get("missing.kzd", " \"/stored/dir\" "), "/stored/dir/");
  EXPECT_TRUE(registry_asked_);
  // An empty stored setting gives an empty directory, and a missing file causes no warning.
  EXPECT_EQ(Get("missing.kzd", ""), "");
  EXPECT_TRUE(warnings_.empty());
  fs::remove(program_dir_ + "datadir.kzd");
  EXPECT_EQ(Get("", "/stored"), "/stored/");
  // A directory of that name is no data directory file.
  fs::create_directory(program_dir_ + "datadir.kzd");
  // is_regular_file is false for a folder, so the lookup goes on to the setting instead of trying
  // to read the folder.
  EXPECT_EQ(Get("", "/stored"), "/stored/");
}

// The start's lookup: a name on the command line is taken from the current directory, names a
// notebook folder or a data directory file, and one that cannot be used is an error naming it
// and the reason, never a silent fall-back to the setting or "datadir.kzd".
TEST_F(DataDirTest, FindDataDirFromTheCommandLine) {
  // The current directory is a subfolder of the program directory, so a name found in one cannot
  // be mistaken for a name found in the other.
  const std::string cwd = program_dir_ + "cwd/";
  fs::create_directories(cwd + "Notes");
  fs::create_directories(program_dir_ + "elsewhere");
  WriteFile("datadir.kzd", "231\r\n/default\r\n");
  WriteFile("cwd/work.kzd", "231\r\n/work\r\n");
  WriteFile("cwd/bad.kzd", "230\r\n/work\r\n");
  WriteFile("cwd/short.kzd", "231\r\n");
  WriteFile("in program dir.kzd", "231\r\n/program\r\n");
  const std::string heading = "Error reading data path\r\n";
  // Folders come back canonical, so the expected data_dir uses the resolved path, while named
  // keeps the spelling as typed.
  const std::string real_cwd = fs::canonical(cwd).string() + "/";
  struct Case {
    const char* arg;
    DataDirSource source;
    std::string data_dir;
    std::string named;
    std::string error;
  } cases[] = {
      {"work.kzd", DataDirSource::kCommandLineFile, "/work/", cwd + "work.kzd", ""},
      {"  work.kzd ", DataDirSource::kCommandLineFile, "/work/", cwd + "work.kzd", ""},
      {"Notes/", DataDirSource::kCommandLineFolder, real_cwd + "Notes/", cwd + "Notes/", ""},
      {"Notes", DataDirSource::kCommandLineFolder, real_cwd + "Notes/", cwd + "Notes", ""},
      {"../elsewhere", DataDirSource::kCommandLineFolder,
       fs::canonical(program_dir_ + "elsewhere").string() + "/", cwd + "../elsewhere", ""},
      {"missing.kzd", DataDirSource::kNone, "", cwd + "missing.kzd",
       heading + cwd + "missing.kzd\r\nNo such file or directory"},
      {"Gone/", DataDirSource::kNone, "", cwd + "Gone/",
       heading + cwd + "Gone/\r\nNo such file or directory"},
      // Relative names are no longer looked for beside the program.
      {"in program dir.kzd", DataDirSource::kNone, "", cwd + "in program dir.kzd",
       heading + cwd + "in program dir.kzd\r\nNo such file or directory"},
      {"bad.kzd", DataDirSource::kNone, "", cwd + "bad.kzd",
       heading + cwd + "bad.kzd\r\nBad magic number"},
      {"short.kzd", DataDirSource::kNone, "", cwd + "short.kzd",
       heading + cwd + "short.kzd\r\nInput past end of file"},
      {"/dev/null", DataDirSource::kNone, "", "/dev/null",
       heading + "/dev/null\r\nNot a data directory file or a notebook folder"},
  };
  for (const Case& c : cases) {
    registry_asked_ = false;
    warnings_.clear();
    const DataDirFound found = FindDataDir(
        c.arg, cwd, program_dir_,
        [&] {
          registry_asked_ = true;
          return std::string("/stored");
        },
        [&](const std::string& w) { warnings_.push_back(w); });
    EXPECT_EQ(found.source, c.source) << c.arg;
    EXPECT_EQ(found.data_dir, c.data_dir) << c.arg;
    EXPECT_EQ(found.named, c.named) << c.arg;
    EXPECT_EQ(found.error, c.error) << c.arg;
    // Once a command line is given, neither the setting nor datadir.kzd is consulted, even when
    // the name fails.
    EXPECT_FALSE(registry_asked_) << c.arg;
    // Failures are reported in found.error, never through warn.
    EXPECT_TRUE(warnings_.empty()) << c.arg;
  }
}

// Without a command line: the setting when there is no datadir.kzd, kNone when the setting is
// empty too, and datadir.kzd once it exists, even though a setting is stored.
TEST_F(DataDirTest, FindDataDirWithoutCommandLine) {
  auto find = [&](const std::string& stored) {
    warnings_.clear();
    // "/cwd/" need not exist, because an empty command line never looks in the current directory.
    return FindDataDir(
        "  ", "/cwd/", program_dir_, [&] { return stored; },
        [&](const std::string& w) { warnings_.push_back(w); });
  };
  DataDirFound found = find("/stored");
  EXPECT_EQ(found.source, DataDirSource::kSetting);
  EXPECT_EQ(found.data_dir, "/stored/");
  // An empty setting leaves the source kNone, which ChooseStart treats as a first run.
  EXPECT_EQ(find("").source, DataDirSource::kNone);
  EXPECT_EQ(find("").data_dir, "");

  WriteFile("datadir.kzd", "231\r\n/default\r\n");
  found = find("/stored");
  EXPECT_EQ(found.source, DataDirSource::kDataDirFile);
  EXPECT_EQ(found.data_dir, "/default/");
  EXPECT_EQ(found.named, program_dir_ + "datadir.kzd");
  // A damaged "datadir.kzd" warns as before and leaves an empty data directory.
  WriteFile("datadir.kzd", "230\r\n/default\r\n");
  found = find("/stored");
  EXPECT_EQ(found.source, DataDirSource::kDataDirFile);
  // The source stays kDataDirFile: the file was found, but it could not be used.
  EXPECT_EQ(found.data_dir, "");
  // error stays empty because the problem went to warn instead.
  EXPECT_EQ(found.error, "");
  EXPECT_EQ(warnings_, std::vector<std::string>{"Error reading data path\r\nBad magic number"});
}

// Takes one folder through each state in turn: absent, empty, holding only settings, holding the
// record index, and holding the data file.
TEST_F(DataDirTest, NotebookStateOfAFolder) {
  const std::string dir = program_dir_ + "nb/";
  EXPECT_EQ(GetNotebookState(dir), NotebookState::kMissing);
  // With or without the trailing slash, a missing folder is kMissing.
  EXPECT_EQ(GetNotebookState(program_dir_ + "nb"), NotebookState::kMissing);
  fs::create_directories(dir);
  EXPECT_EQ(GetNotebookState(dir), NotebookState::kEmpty);
  WriteFile("nb/quor.ini", "200\r\n");  // settings alone are no notebook
  EXPECT_EQ(GetNotebookState(dir), NotebookState::kEmpty);
  WriteFile("nb/quor.ix0", "");
  EXPECT_EQ(GetNotebookState(dir), NotebookState::kPresent);
  // The index is removed before the data file is written, which shows that either file alone makes
  // the notebook present.
  fs::remove(dir + "quor.ix0");
  WriteFile("nb/quor.qdb", "");
  EXPECT_EQ(GetNotebookState(dir), NotebookState::kPresent);
  // An empty DataDir is kPresent without any look at the disk.
  EXPECT_EQ(GetNotebookState(""), NotebookState::kPresent);
  // A file where the folder should be is left to the open to report.
  WriteFile("plain", "");
  // stat through a regular file fails with ENOTDIR, not ENOENT, so the path counts as present.
  EXPECT_EQ(GetNotebookState(program_dir_ + "plain/"), NotebookState::kPresent);
}

// Covers every source and state without an error, then two rows with lookup_error set; those must
// fail and never record the setting, not even on a first run.
TEST(ChooseStartTest, DecisionTable) {
  using A = StartAction;
  using N = NotebookState;
  using S = DataDirSource;
  struct Row {
    S source;
    N state;
    bool error;
    A action;
    bool record;
  } rows[] = {
      {S::kNone, N::kMissing, false, A::kCreate, true},
      {S::kNone, N::kEmpty, false, A::kCreate, true},
      {S::kNone, N::kPresent, false, A::kOpen, true},
      {S::kSetting, N::kMissing, false, A::kAskCreate, false},
      {S::kSetting, N::kEmpty, false, A::kAskCreate, false},
      {S::kSetting, N::kPresent, false, A::kOpen, false},
      {S::kDataDirFile, N::kMissing, false, A::kAskCreate, false},
      {S::kDataDirFile, N::kEmpty, false, A::kAskCreate, false},
      {S::kDataDirFile, N::kPresent, false, A::kOpen, false},
      {S::kCommandLineFile, N::kMissing, false, A::kAskCreate, false},
      {S::kCommandLineFile, N::kEmpty, false, A::kAskCreate, false},
      {S::kCommandLineFile, N::kPresent, false, A::kOpen, false},
      {S::kCommandLineFolder, N::kMissing, false, A::kFail, false},
      {S::kCommandLineFolder, N::kEmpty, false, A::kAskCreate, false},
      {S::kCommandLineFolder, N::kPresent, false, A::kOpen, false},
      {S::kNone, N::kMissing, true, A::kFail, false},
      {S::kCommandLineFile, N::kPresent, true, A::kFail, false},
  };
  for (const Row& r : rows) {
    const StartChoice choice = ChooseStart(r.source, r.state, r.error);
    // Enums are printed as numbers so that a failing row can be told apart.
    EXPECT_EQ(choice.action, r.action) << int(r.source) << " " << int(r.state) << " " << r.error;
    EXPECT_EQ(choice.record_setting, r.record)
        << int(r.source) << " " << int(r.state) << " " << r.error;
  }
}

TEST(ChooseStartTest, Messages) {
  EXPECT_EQ(CreateQuestion("/home/me/.local/share/Quorvane/", NotebookState::kMissing),
            "The notebook folder does not exist:\r\n/home/me/.local/share/Quorvane/\r\n\r\n"
            "Create a new notebook there?");
  EXPECT_EQ(CreateQuestion("/data/", NotebookState::kEmpty),
            "There is no notebook in this folder:\r\n/data/\r\n\r\nCreate a new notebook there?");
  EXPECT_EQ(NotCreatedMessage("/data/", "/opt/q/datadir.kzd"),
            "No notebook was opened: Quorvane ends.\r\nThe notebook folder /data/\r\nis named in "
            "/opt/q/datadir.kzd.");
}

// A 500-byte file is there first; getting exactly the short page back shows the old contents were
// replaced whole, not overwritten in part.
TEST_F(DataDirTest, MakeBlankWritesTheBlankPage) {
  const std::string path = program_dir_ + "blank.htm";
  WriteFile("blank.htm", std::string(500, 'x'));
  MakeBlank(path, "Loading...");
  std::ifstream in(path, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "<HTML><HEAD><TITLE>Loading...</TITLE></HEAD><BODY></BODY></HTML>\r\n");
  // The folder "no dir" does not exist, so the temporary file cannot be opened and
  // AtomicFileError, a std::runtime_error, is thrown.
  EXPECT_THROW(MakeBlank(program_dir_ + "no dir/blank.htm", "x"), std::runtime_error);
}

}  // namespace
}  // namespace quor
