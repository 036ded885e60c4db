/*
 * Tests the read-only decision, the access check of a real temporary folder before and after it is
 * made read-only, the per-notebook folder names, the choice of settings file, the writing-command
 * list and the edit-state clamp. If the folder cannot be made read-only, the real-folder test
 * skips, or fails when ReadOnlyDir says that is required.
 */
#include "mainwindow/core/notebook_access.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "mainwindow/core/core_test_util.h"
#include "store/read_only_test_util.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// Each row sets one part to false; any single false part gives read-only, and only all four true
// gives writable.
TEST(NotebookAccessTest, ReadOnlyUnlessEveryPartCanBeWritten) {
  struct Row {
    NotebookAccess access;
    bool read_only;
  } rows[] = {
      {{true, true, true, true}, false}, {{false, true, true, true}, true},
      {{true, false, true, true}, true}, {{true, true, false, true}, true},
      {{true, true, true, false}, true}, {{false, false, false, false}, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(OpenReadOnly(r.access), r.read_only)
        << r.access.folder << r.access.data << r.access.index << r.access.lock;
  }
}

TEST(NotebookAccessTest, AccessOfARealFolder) {
  const fs::path dir = testing::FreshTestDir("quor_access_");
  const std::string data_dir = dir.string() + "/";
  // The data and index files exist and the lock file is left missing, so the first check uses the
  // folder-writable rule for a missing file.
  std::ofstream(data_dir + "quor.qdb") << "H";
  std::ofstream(data_dir + "quor.ix0");
  // No lock file yet: it can be made.
  EXPECT_FALSE(OpenReadOnly(GetNotebookAccess(data_dir)));
  {
    testing::ReadOnlyDir read_only(data_dir);
    // If the folder cannot be made read-only here, permissions are restored and the folder removed
    // before failing or skipping, so nothing is left behind.
    if (!read_only.ok()) {
      read_only.Restore();
      fs::remove_all(dir);
      if (testing::ReadOnlyDir::Required()) FAIL() << read_only.how();
      GTEST_SKIP() << read_only.how();
    }
    // All four parts must be refused: the existing data and index files as well as the missing
    // lock file.
    const NotebookAccess access = GetNotebookAccess(data_dir);
    EXPECT_FALSE(access.folder);
    EXPECT_FALSE(access.data);
    EXPECT_FALSE(access.index);
    EXPECT_FALSE(access.lock);  // missing, and the folder refuses a new file
    EXPECT_TRUE(OpenReadOnly(access));
  }
  fs::remove_all(dir);
}

TEST(NotebookAccessTest, ConfigFolderNames) {
  const std::string notes = NotebookConfigFolderName("/media/disc/Notes/");
  ASSERT_EQ(notes.size(), std::string("Notes-").size() + 16);
  EXPECT_EQ(notes.substr(0, 6), "Notes-");
  EXPECT_EQ(notes.find_first_not_of("0123456789abcdef", 6), std::string::npos);
  // Each row gives only the expected prefix, and the 16 hash digits are cut off before comparing.
  // "/a/../" leaves "..", which is all dots and so becomes "notebook", while ".hidden" is kept;
  // the 45-character name is cut to its first 40.
  struct Row {
    const char* dir;
    const char* prefix;
  } rows[] = {
      {"/media/disc/Notes", "Notes-"},
      {"/home/ann/My Notes (old)/", "My_Notes__old_-"},
      {"/srv/caf\xC3\xA9/", "caf__-"},
      {"/", "notebook-"},
      {"", "notebook-"},
      {"/a/../", "notebook-"},
      {"/x/.hidden/", ".hidden-"},
      {"/x/aaaaaaaaaabbbbbbbbbbccccccccccddddddddddeeeee/",
       "aaaaaaaaaabbbbbbbbbbccccccccccdddddddddd-"},
  };
  for (const Row& r : rows) {
    const std::string name = NotebookConfigFolderName(r.dir);
    EXPECT_EQ(name.substr(0, name.size() - 16), r.prefix) << r.dir;
  }
  // The same folder, with or without its final "/", gets the same name; another folder of the
  // same last name another; and the hash does not change between builds.
  EXPECT_EQ(NotebookConfigFolderName("/media/disc/Notes"), notes);
  EXPECT_NE(NotebookConfigFolderName("/media/other/Notes/"), notes);
  // Pins the hash of "/" so any change in the hash shows; "/" is not stripped, and its empty last
  // name becomes "notebook".
  EXPECT_EQ(NotebookConfigFolderName("/"), "notebook-af63a24c860189fe");
}

// Runs the three cases in order: neither file, then only the notebook's file, then both, where the
// user's own copy wins.
TEST(NotebookAccessTest, SettingsFileToRead) {
  const fs::path dir = testing::FreshTestDir("quor_ini_");
  const std::string own = (dir / "own.ini").string();
  const std::string notebook = (dir / "quor.ini").string();
  EXPECT_EQ(SettingsFileToRead(own, notebook), own);  // neither: the defaults
  std::ofstream(notebook) << "200";
  EXPECT_EQ(SettingsFileToRead(own, notebook), notebook);  // the notebook's marks and pages
  std::ofstream(own) << "200";
  EXPECT_EQ(SettingsFileToRead(own, notebook), own);  // the user's own from then on
  fs::remove_all(dir);
}

// Covers the fixed list, the mnuInsert, mnuFormat and mnuTable prefixes, and commands such as Save
// As, Print, marks and navigation that must stay enabled; an empty name writes nothing.
TEST(NotebookAccessTest, CommandsThatWriteTheNotebook) {
  struct Row {
    const char* name;
    bool writes;
  } rows[] = {
      {"mnuFileCompact", true},     {"mnuFileReindex", true},
      {"mnuFileImport", true},
      {"mnuFileSaveAsQuor", true},  {"EditPage", true},
      {"EditDone", true},           {"tbEdit", true},
      {"mnuPageNew", true},         {"mnuPageAttach", true},
      {"mnuPageDelete", true},      {"mnuPageNext", true},
      {"mnuPageRemoveNext", true},  {"mnuPageProtect", true},
      {"mnuPageUnprotect", true},   {"mnuPageEncrypt", true},
      {"mnuPageSetReminder", true}, {"mnuPageClearReminder", true},
      {"mnuPageMakeHome", true},    {"mnuInsertTable", true},
      {"mnuFormatFont", true},      {"mnuTableAddRow", true},
      {"mnuFileExit", false},       {"mnuFileSaveAs", false},
      {"mnuFilePrint", false},      {"mnuFileUpdate", false},
      {"mnuFileWebTarget", false},  {"mnuPageMark", false},
      {"mnuPageUnmark", false},     {"mnuPageUnmarkAll", false},
      {"mnuPageOptions", false},    {"mnuPageInformation", false},
      {"mnuPageSetTarget", false},  {"mnuGoBack", false},
      {"mnuGoHome", false},         {"mnuViewRecent", false},
      {"mnuViewAttached", false},   {"mnuViewReminders", false},
      {"mnuSearchWords", false},    {"mnuSearchFind", false},
      {"mnuEditCopy", false},       {"mnuEditSelectAll", false},
      {"tbSearch", false},          {"tbTarget", false},
      {"mnuHelpContents", false},   {"", false},
  };
  for (const Row& r : rows) EXPECT_EQ(CommandWritesNotebook(r.name), r.writes) << r.name;
}

// Without read-only every state passes through; with it, 1 and 2 become 0 while 0 and 3 are kept.
TEST(NotebookAccessTest, EditStateOfAReadOnlyNotebook) {
  struct Row {
    int requested;
    bool read_only;
    int state;
  } rows[] = {
      {0, false, 0}, {1, false, 1}, {2, false, 2}, {3, false, 3},
      {0, true, 0},  {1, true, 0},  {2, true, 0},  {3, true, 3},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(AllowedEditState(r.requested, r.read_only), r.state)
        << r.requested << " " << r.read_only;
  }
}

}  // namespace
}  // namespace quor
