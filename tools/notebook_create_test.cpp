#include "tools/notebook_create.h"

#include <gtest/gtest.h>

#include "store/file_io.h"
#include "store/quordb.h"
#include "store/record_format.h"
#include "tools/notebook_check.h"
#include "tools/tools_test_util.h"
#include "tools/welcome_page.h"

namespace quor {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

uint32_t BigEndian32(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return v;
}

TEST(CreateNotebookTest, MakesAllFilesWithWelcomeHomePage) {
  TempDir tmp;
  const std::string dir = tmp.path() + "new notebook";  // missing directory, no "/" at its end
  CreateNotebook(dir);
  const std::string base = dir + "/quor";

  std::string data = ReadFile(base + ".qdb");
  ASSERT_GE(data.size(), 27u);
  // Last 1 (the welcome page) and HomeKey 1; the other fields as a new file header has them.
  EXPECT_EQ(data.substr(0, 27), "H00000000001000000 000001\r\n");
  EXPECT_EQ(data.substr(27, 8), "RA000001");
  std::string index = ReadFile(base + ".ix0");
  ASSERT_EQ(index.size(), 6u);
  EXPECT_EQ(index.substr(0, 3), std::string(3, '\0'));
  EXPECT_EQ(index.substr(3), std::string("\x00\x00\x1C", 3));  // position 28

  // Empty word index: a zeroed hash table of N entries, N big-endian in the reference file (a
  // prime near 16,000), and a zeroed prefix table of 2205 entries.
  std::string ixa = ReadFile(base + ".ixA"), ixb = ReadFile(base + ".ixB"),
              ixc = ReadFile(base + ".ixC");
  ASSERT_EQ(ixb.size(), 4u);
  uint32_t n = BigEndian32(ixb, 0);
  EXPECT_GT(n, 15000u);
  EXPECT_LT(n, 17000u);
  for (uint32_t d = 2; d * d <= n; ++d) EXPECT_NE(n % d, 0u) << n << " divisible by " << d;
  EXPECT_EQ(ixa, std::string(4 * n, '\0'));
  EXPECT_EQ(ixc, std::string(4 * 2205, '\0'));

  QuorDB db;
  db.OpenQuor(base, false);
  db.MoveHome();
  EXPECT_EQ(db.Key(), 1);
  EXPECT_EQ(db.Title(), kWelcomeTitle);
  EXPECT_EQ(db.Text(), kWelcomeText);
  EXPECT_EQ(db.Last(), 1);
  db.CloseQuor();
  EXPECT_TRUE(CheckNotebook(dir).sound());
}

TEST(CreateNotebookTest, WelcomePageCanBeStored) {
  std::string err;
  EXPECT_TRUE(TextFitsBody(kWelcomeText, &err)) << err;
  for (char c : kWelcomeText) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  for (std::string_view topic : {"quor:", "Page &gt; Attach", "Edit &gt; Here", "Edit &gt; Done",
                                 "Go &gt; Back", "Go &gt; Home Page", " AND ", " OR ", " NOT ",
                                 "grow?", "Reminder", "Mark", "Go &gt; Next", "Go &gt; Previous"}) {
    EXPECT_NE(kWelcomeText.find(topic), std::string_view::npos) << topic;
  }
}

// View > Attached Pages lists the chain from the shown page on, not the whole chain: the welcome
// page must not promise more.
TEST(CreateNotebookTest, WelcomePageDescribesAttachedPagesAsTheyAre) {
  const std::string_view attached = "<b>View &gt; Attached Pages</b> lists ";
  const size_t at = kWelcomeText.find(attached);
  ASSERT_NE(at, std::string_view::npos);
  const std::string_view rest = kWelcomeText.substr(at + attached.size(), 80);
  EXPECT_EQ(rest.find("whole"), std::string_view::npos) << rest;
  EXPECT_NE(rest.find("from the page"), std::string_view::npos) << rest;
}

TEST(CreateNotebookTest, RefusesToOverwriteAnyNotebookFile) {
  for (const char* ext : {".qdb", ".ix0", ".ixA", ".ixB", ".ixC"}) {
    SCOPED_TRACE(ext);
    TempDir tmp;
    const std::string path = tmp.path() + "quor" + ext;
    WriteFile(path, "keep me");
    try {
      CreateNotebook(tmp.path());
      ADD_FAILURE() << "no refusal";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), tmp.path() + " already holds a notebook (" + path +
                                           " exists); nothing was changed");
    }
    EXPECT_EQ(ReadFile(path), "keep me");
    if (std::string(ext) != ".qdb") {
      EXPECT_FALSE(std::filesystem::exists(tmp.path() + "quor.qdb"));
    }
  }
}

TEST(CreateNotebookTest, FailureLeavesNoHalfNotebook) {
  TempDir tmp;
  const std::string file = tmp.path() + "plain file";
  WriteFile(file, "x");
  EXPECT_THROW(CreateNotebook(file + "/sub"), std::runtime_error);  // cannot make the directory
  std::filesystem::permissions(
      tmp.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (access(tmp.path().c_str(), W_OK) != 0) {  // not as root, which may write anyway
    EXPECT_THROW(CreateNotebook(tmp.path()), std::runtime_error);
  }
  std::filesystem::permissions(tmp.path(), std::filesystem::perms::owner_all);

  FailWritesAfter(0);  // the welcome page cannot be stored
  try {
    CreateNotebook(tmp.path());
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("cannot store the welcome page: ", 0), 0u) << e.what();
  }
  FailWritesAfter(-1);
  for (const char* ext : {".qdb", ".ix0", ".ixA", ".ixB", ".ixC"}) {
    EXPECT_FALSE(std::filesystem::exists(tmp.path() + "quor" + ext)) << ext;
  }
  CreateNotebook(tmp.path());
  EXPECT_TRUE(CheckNotebook(tmp.path()).sound());
}

}  // namespace
}  // namespace quor
