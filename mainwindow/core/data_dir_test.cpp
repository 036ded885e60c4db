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
    std::string tmpl = (fs::path(::testing::TempDir()) / "quor prog XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    program_dir_ = tmpl + "/";
  }
  void TearDown() override { fs::remove_all(program_dir_); }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(program_dir_ + name, std::ios::binary) << bytes;
  }
  // GetDataDir with a registry value; records the warnings shown and whether the registry
  // was asked.
  std::string Get(std::string_view command_line, const std::string& registry = "") {
    registry_asked_ = false;
    warnings_.clear();
    return GetDataDir(
        command_line, program_dir_,
        [&] {
          registry_asked_ = true;
          return registry;
        },
        [&](const std::string& w) { warnings_.push_back(w); });
  }

  std::string program_dir_;
  bool registry_asked_ = false;
  std::vector<std::string> warnings_;
};

TEST_F(DataDirTest, DataDirFileCases) {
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
      EXPECT_EQ(warnings_, std::vector<std::string>{c.warning}) << c.name;
    }
  }
}

TEST_F(DataDirTest, CommandLineNamesTheFile) {
  WriteFile("datadir.kzd", "231\r\n/default\r\n");
  WriteFile("other.kzd", "231\r\n/other\r\n");
  EXPECT_EQ(Get("  other.kzd  "), "/other/");
  // An absolute name is used as it stands.
  EXPECT_EQ(Get(program_dir_ + "other.kzd"), "/other/");
  EXPECT_EQ(Get("   "), "/default/");
}

TEST_F(DataDirTest, MissingFileUsesTheStoredSetting) {
  WriteFile("datadir.kzd", "231\r\n/default\r\n");
  // A command line naming a file that does not exist goes to the stored setting, not to
  // "datadir.kzd".
  EXPECT_EQ(Get("missing.kzd", " \"/stored/dir\" "), "/stored/dir/");
  EXPECT_TRUE(registry_asked_);
  EXPECT_EQ(Get("missing.kzd", ""), "");
  EXPECT_TRUE(warnings_.empty());
  fs::remove(program_dir_ + "datadir.kzd");
  EXPECT_EQ(Get("", "/stored"), "/stored/");
  // A directory of that name is no data directory file.
  fs::create_directory(program_dir_ + "datadir.kzd");
  EXPECT_EQ(Get("", "/stored"), "/stored/");
}

TEST_F(DataDirTest, MakeBlankWritesTheBlankPage) {
  const std::string path = program_dir_ + "blank.htm";
  WriteFile("blank.htm", std::string(500, 'x'));
  MakeBlank(path, "Loading...");
  std::ifstream in(path, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "<HTML><HEAD><TITLE>Loading...</TITLE></HEAD><BODY></BODY></HTML>\r\n");
  EXPECT_THROW(MakeBlank(program_dir_ + "no dir/blank.htm", "x"), std::runtime_error);
}

}  // namespace
}  // namespace quor
