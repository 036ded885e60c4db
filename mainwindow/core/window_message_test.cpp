/*
 * Checks the window message helpers with gtest. It covers requests that format and parse back, a
 * table of malformed bytes that must be refused, the answer and the rule for where a message ends,
 * and socket names that change with the user and the folder. It also checks canonical folders
 * built through a real directory and symlink under a fresh test directory, and recognition of the
 * store's in-use error text.
 */
#include "mainwindow/core/window_message.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "mainwindow/core/core_test_util.h"

namespace quor {
namespace {

// Each case goes through FormatWindowRequest and then ParseWindowRequest. Pages outside 1 to
// 999999 must leave no page on the wire, so they read back as 0.
TEST(WindowMessageTest, RequestsFormatAndParseBack) {
  struct Case {
    int32_t page;
    const char* bytes;
    int32_t parsed;  // the page the window reads back
  };
  const Case cases[] = {
      {0, "quorview show\n", 0},
      {12, "quorview show 12\n", 12},
      {999999, "quorview show 999999\n", 999999},
      {-3, "quorview show\n", 0},  // no page: the window only comes to the front
      {1000000, "quorview show\n", 0},
  };
  // Streaming the page or bytes into the failure message shows which row of the table failed.
  for (const Case& c : cases) {
    EXPECT_EQ(FormatWindowRequest(WindowRequest{c.page}), c.bytes) << c.page;
    const std::optional<WindowRequest> back = ParseWindowRequest(c.bytes);
    // ASSERT stops this iteration before back is dereferenced if parsing failed.
    ASSERT_TRUE(back.has_value()) << c.bytes;
    EXPECT_EQ(back->page, c.parsed) << c.bytes;
  }
}

// Each entry breaks a single rule of the format: the line end, a blank, the page range, trailing
// bytes, letter case or the length.
TEST(WindowMessageTest, BadRequestsAreRefused) {
  for (const std::string_view bad : {
           std::string_view(""), std::string_view("\n"),
           std::string_view("quorview show"),      // no line end: cut short
           std::string_view("quorview show 12"),   // the same
           std::string_view("quorview show \n"),   // a blank and no page
           std::string_view("quorview show 0\n"),  // no page 0
           std::string_view("quorview show -4\n"), std::string_view("quorview show 1000000\n"),
           std::string_view("quorview show 12x\n"), std::string_view("quorview show  12\n"),
           std::string_view("quorview show 12\n\n"),  // more than one line
           std::string_view("quorview show 12\r\n"),
           std::string_view("quorview shown\n"),  // the answer is no request
           std::string_view("QUORVIEW SHOW\n"), std::string_view("quorview showx\n"),
           std::string_view("quorview show 1\0\n", 17),
           std::string_view("quorview show 123456789012345678\n"),  // longer than any request
       }) {
    // The NUL entry is built with an explicit length of 17 so that the embedded '\0' and the line
    // feed after it stay in the view.
    EXPECT_FALSE(ParseWindowRequest(bad).has_value()) << bad;
  }
}

// The answer must match exactly. A missing line end, an extra line or the request itself is not an
// answer.
TEST(WindowMessageTest, AnswerAndMessageEnd) {
  EXPECT_TRUE(IsWindowAnswer(FormatWindowAnswer()));
  for (const char* bad : {"", "quorview shown", "quorview show\n", "quorview shown\n\n", "ok\n"}) {
    EXPECT_FALSE(IsWindowAnswer(bad)) << bad;
  }
  // With no line feed and only 11 of 32 bytes, the reader has to keep reading.
  EXPECT_FALSE(WindowMessageComplete("quorview sh"));
  EXPECT_TRUE(WindowMessageComplete("quorview show\n"));
  // A peer that never ends its line is read no further than the longest message.
  EXPECT_TRUE(WindowMessageComplete(std::string(kMaxWindowMessage, 'x')));
}

TEST(WindowMessageTest, ServerNameFollowsTheUserAndTheFolder) {
  const std::string a = WindowServerName(1000, "/home/me/Notes");
  EXPECT_EQ(a.rfind("quorvane-1000-", 0), 0u) << a;
  // The name is "quorvane-1000-" followed by exactly 16 hex digits, because the hash is
  // zero-padded.
  EXPECT_EQ(a.size(), std::string("quorvane-1000-").size() + 16);
  // The same user and folder must always give the same name, or a second quorview would never find
  // the window.
  EXPECT_EQ(WindowServerName(1000, "/home/me/Notes"), a);
  EXPECT_NE(WindowServerName(1001, "/home/me/Notes"), a);
  EXPECT_NE(WindowServerName(1000, "/home/me/Notes2"), a);
}

TEST(WindowMessageTest, NotebookIsKnownByItsCanonicalFolder) {
  namespace fs = std::filesystem;
  // Working in a fresh directory keeps runs apart, and remove_all at the end cleans it up.
  const fs::path root = testing::FreshTestDir("window_message_");
  fs::create_directories(root / "real notes");
  // The blank in "real notes" and the symlink check that links are resolved and that spaces
  // survive.
  fs::create_directory_symlink(root / "real notes", root / "link");
  const std::string real = fs::canonical(root / "real notes").string();
  // The real path with a trailing slash, the link with a slash, and "real notes/./" must all
  // reduce to the same canonical folder.
  for (const std::string& named : {real, real + "/", (root / "link").string() + "/",
                                   (root / "real notes" / "." / "").string()}) {
    EXPECT_EQ(CanonicalNotebookFolder(named), real) << named;
  }
  // A folder gone missing keeps the name it was given.
  EXPECT_EQ(CanonicalNotebookFolder((root / "gone").string() + "/"), (root / "gone").string());
  fs::remove_all(root);
}

TEST(WindowMessageTest, OnlyALockHeldElsewhereIsInUse) {
  // The in-use reason comes after CRLF-separated header and path lines, so it is found by a
  // substring search. Another refusal, or empty text, is not in-use.
  EXPECT_TRUE(NotebookInUse(
      "Error opening Quorvane database\r\n/home/a/Notes/quor.qdb\r\nDatabase currently in use"));
  EXPECT_FALSE(NotebookInUse(
      "Error opening Quorvane database\r\n/home/a/Notes/quor.qdb\r\nPermission denied"));
  EXPECT_FALSE(NotebookInUse(""));
}

}  // namespace
}  // namespace quor
