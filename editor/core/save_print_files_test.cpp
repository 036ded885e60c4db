/*
 * Checks the file name, file body and message builders against exact strings. The last
 * SavedPageText test first converts UTF-8 with the functions of store/cp1252.h, so it also rests
 * on how those converters keep characters that Windows-1252 lacks.
 */
#include "editor/core/save_print_files.h"

#include <gtest/gtest.h>

#include "store/cp1252.h"

namespace quor {
namespace {

TEST(SafeFileNameTest, ReplacesWhatAFileNameCannotHold) {
  struct Row {
    const char* text;
    const char* safe;
  };
  // Rows cover each replaced character, characters that are kept, bytes above 0x7F, and the empty
  // string.
  const Row rows[] = {
      {"Notes: a/b \"quoted\"", "Notes_ a_b 'quoted'"},
      {"C:\\dir|pipe<less", "C__dir_pipe_less"},
      {"left > * ? as they are", "left > * ? as they are"},
      {"caf\xE9 &#960;", "caf\xE9 &#960;"},  // Windows-1252 bytes and references untouched
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(SafeFileName(row.text), row.safe) << row.text;
}

TEST(SafeFileNameTest, SavedPageName) {
  EXPECT_EQ(SavedPageName(42, ""), "Quorvane Page 42");
  // The colon, both double quotes and the slash are replaced, while the spaces stay.
  EXPECT_EQ(SavedPageName(7, "To do: \"urgent\"/later"), "To do_ 'urgent'_later");
}

TEST(SavedPageTextTest, ExactLines) {
  EXPECT_EQ(SavedPageText("To do_ 'urgent'", "<P>One</P>\r\n<P>Two</P>"),
            "<HTML><HEAD><TITLE>To do_ 'urgent'</TITLE></HEAD><BODY>\r\n"
            "<P>One</P>\r\n<P>Two</P>\r\n"
            "</BODY></HTML>\r\n");
  // An empty text still gets its own line, so a blank line sits between the BODY line and the
  // closing line.
  EXPECT_EQ(SavedPageText("Quorvane Page 3", ""),
            "<HTML><HEAD><TITLE>Quorvane Page 3</TITLE></HEAD><BODY>\r\n\r\n</BODY></HTML>\r\n");
}

// A title and a text with characters Windows-1252 lacks keep them as references in the file,
// a typed "&#960;" stays text.
TEST(SavedPageTextTest, CharactersWindows1252LacksSurvive) {
  const std::string title = Utf8ToCp1252Title("\xCF\x80 &#960; \xC3\xA9");
  const std::string text = Utf8ToCp1252Text("<P>\xCE\xB1\xE2\x82\xAC</P>");
  const std::string file = SavedPageText(SavedPageName(1, title), text);
  // The reference typed into the title shows up with its ampersand written as &#38;, so a browser
  // shows it as typed; find checks only this part of the file.
  EXPECT_NE(file.find("<TITLE>&#960; &#38;#960; \xE9</TITLE>"), std::string::npos);
  EXPECT_NE(file.find("\r\n<P>&#945;\x80</P>\r\n"), std::string::npos);
}

TEST(SavePrintMessagesTest, Texts) {
  // Each message is heading, CR LF, then the detail, with no line end after it.
  EXPECT_EQ(SavedAsMessage("/home/ann/a.htm"), "Saved as:\r\n/home/ann/a.htm");
  EXPECT_EQ(FileSaveErrorMessage("No space"), "File save error:\r\nNo space");
  EXPECT_EQ(DocumentSaveErrorMessage("Denied"),
            "Error occurred while saving the document:\r\nDenied");
}

}  // namespace
}  // namespace quor
