/*
 * Tests the History rules against tables of page states and stored copies. It covers when History
 * and Restore can be used, how each version row is written, how store messages map to dialog
 * texts, and how the compaction question changes with the number of earlier versions.
 */
#include "pagecommands/core/page_history.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

// The fields are given in order: page_source, key, read_only, is_protected, sealed. A protected
// page and a sealed page still have History, but Restore is refused. Source 3 is refused even with
// a record number.
TEST(PageHistoryTest, WhenHistoryAndRestoreCanBeUsed) {
  struct Row {
    const char* name;
    HistoryPageState page;
    bool available;
    const char* refusal;  // null: Restore stores the version
  } const rows[] = {
      {"stored page", {2, 7, false, false, false}, true, nullptr},
      {"new page not stored yet", {2, 0, false, false, false}, false, kHistoryOnlyForPages},
      {"list page", {1, 0, false, false, false}, false, kHistoryOnlyForPages},
      {"web page or file", {0, 0, false, false, false}, false, kHistoryOnlyForPages},
      {"nothing shown", {3, 7, false, false, false}, false, kHistoryOnlyForPages},
      {"read-only notebook", {2, 7, true, false, false}, false, kHistoryOnlyForPages},
      {"protected page", {2, 7, false, true, false}, true, kRestoreProtected},
      {"encrypted page not opened", {2, 7, false, false, true}, true, kRestoreSealed},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(HistoryAvailable(r.page), r.available);
    const auto refusal = RestoreRefusal(r.page);
    if (r.refusal == nullptr) {
      EXPECT_FALSE(refusal.has_value());
    } else {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(refusal->kind, Notice::kWarning);
      EXPECT_EQ(refusal->text, r.refusal);
    }
  }
}

// Covers reordering the stamp, singular and thousands sizes, and the encrypted suffix. It also
// covers three ways of getting "(no date)": an all-zero date, 13 characters, and letters in the
// time.
TEST(PageHistoryTest, VersionRows) {
  struct Row {
    const char* modified;
    int64_t size;
    bool encrypted;
    const char* stored;
    const char* size_text;
  } const rows[] = {
      {"12132026084012", 0, false, "2026-12-13 08:40:12", "0 bytes"},
      {"01022027235959", 1, false, "2027-01-02 23:59:59", "1 byte"},
      {"01022027235959", 999, false, "2027-01-02 23:59:59", "999 bytes"},
      {"01022027235959", 1234567, true, "2027-01-02 23:59:59", "1,234,567 bytes (encrypted)"},
      {"00000000000000", 12, false, "(no date)", "12 bytes"},
      {"0102202723595", 12, false, "(no date)", "12 bytes"},
      {"01022027ab5959", 12, false, "(no date)", "12 bytes"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.modified);
    // A title with a non-ASCII Windows-1252 byte must be copied byte for byte.
    const VersionRow v = DescribeVersion(r.modified, "T\xE9tle", r.size, r.encrypted);
    EXPECT_EQ(v.stored, r.stored);
    EXPECT_EQ(v.size, r.size_text);
    EXPECT_EQ(v.title, "T\xE9tle");
  }
}

// One case for each route: the wrong password, no password given, and a store text passed through.
TEST(PageHistoryTest, VersionProblems) {
  EXPECT_EQ(VersionProblem("Wrong password."), kVersionWrongPassword);
  EXPECT_EQ(VersionProblem(
                "This version of the page is encrypted: it opens with the page's password."),
            kVersionNotOpened);
  EXPECT_EQ(VersionProblem("The encrypted text of this page is damaged."),
            "The encrypted text of this page is damaged.");
}

// head and tail hold the fixed first and last sentences, so each row differs only in its middle
// sentence. With 0 the middle is left out, and 1500 is written "1,500".
TEST(PageHistoryTest, CompactQuestionNamesWhatHistoryLoses) {
  const std::string head =
      "Compacting removes deleted records so the database will take up less disk space.\r\n\r\n";
  const std::string tail = "\r\n\r\nCompact the database now?";
  struct Row {
    int64_t versions;
    std::string expect;
  } const rows[] = {
      {0, head + "Compact the database now?"},
      {1, head + "The one earlier version of a page that Page > History lists will be gone: "
                 "it cannot be restored afterwards." + tail},
      {1500, head + "The 1,500 earlier versions of pages that Page > History lists will be gone: "
                    "they cannot be restored afterwards." + tail},
      {-1, head + "The earlier versions of pages that Page > History lists will be gone: they "
                  "cannot be restored afterwards." + tail},
  };
  for (const Row& r : rows) EXPECT_EQ(CompactQuestion(r.versions), r.expect) << r.versions;
}

}  // namespace
}  // namespace quor
