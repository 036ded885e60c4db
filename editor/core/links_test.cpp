#include "editor/core/links.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

struct TextRow {
  const char* input;
  const char* expected;
};

TEST(LinksTest, TargetStatusOnlyOnTheTargetPage) {
  struct Row {
    const char* target;
    const char* this_page;
    const char* expected;
  };
  constexpr Row kRows[] = {
      {"quor:12", "quor:12", "Target page"},
      {"quor:12", "quor:13", ""},
      {"", "", ""},  // no target, and a page without a link (a new page)
      {"", "quor:12", ""},
      {"quor:12", "", ""},
      {"file:///home/ann/a.pdf", "file:///home/ann/a.pdf", "Target page"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.target) + " / " + row.this_page);
    EXPECT_EQ(TargetStatus(row.target, row.this_page), row.expected);
  }
}

TEST(LinksTest, UrlDialogAnswers) {
  EXPECT_EQ(ClassifyUrlAnswer(" "), UrlAnswer::kCancelled);
  EXPECT_EQ(ClassifyUrlAnswer(""), UrlAnswer::kEmpty);
  EXPECT_EQ(ClassifyUrlAnswer("http://"), UrlAnswer::kLocation);
  EXPECT_EQ(ClassifyUrlAnswer("  x"), UrlAnswer::kLocation);
  // OK hands back the text trimmed, so it can never look like a cancel.
  constexpr TextRow kTrims[] = {
      {"  http://example.org/  ", "http://example.org/"},
      {" ", ""},
      {"", ""},
      {"a b", "a b"},
  };
  for (const TextRow& row : kTrims) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(TrimUrl(row.input), row.expected);
    EXPECT_NE(ClassifyUrlAnswer(TrimUrl(row.input)), UrlAnswer::kCancelled);
  }
}

TEST(LinksTest, WebLinkAddressGetsHttpWithoutDoubleSlash) {
  constexpr TextRow kRows[] = {
      {"example.org/notes", "http://example.org/notes"},
      {"http://example.org", "http://example.org"},
      {"https://example.org", "https://example.org"},
      {"ftp://files.example.org/a", "ftp://files.example.org/a"},
      {"x//y", "x//y"},  // "//" anywhere keeps the text as typed
      {"mailto:ann@example.org", "http://mailto:ann@example.org"},
      {"http://", "http://"},
      {"javascript:alert(1)", "http://javascript:alert(1)"},
  };
  for (const TextRow& row : kRows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(WebLinkAddress(row.input), row.expected);
  }
}

TEST(LinksTest, ScriptAddressesAreRecognised) {
  struct Row {
    const char* address;
    bool script;
  };
  constexpr Row kRows[] = {
      {"javascript:alert(1)", true},
      {"JavaScript:x", true},
      {" java\tscript:x", true},
      {"vbscript:x", true},
      {"http://example.org", false},
      {"javascript", false},
      {"quor:12", false},
      {"/home/ann/javascript:x", false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(IsScriptAddress(row.address), row.script);
  }
}

TEST(LinksTest, PictureSourceIsAFileUrl) {
  constexpr TextRow kRows[] = {
      {"/home/ann/pic.jpg", "file:///home/ann/pic.jpg"},
      {"/home/ann/my pics/a#1.gif", "file:///home/ann/my%20pics/a%231.gif"},
      {"/tmp/50%?.png", "file:///tmp/50%25%3F.png"},
      {"/tmp/caf\xC3\xA9.bmp", "file:///tmp/caf%C3%A9.bmp"},
      {"file:///home/ann/pic.jpg", "file:///home/ann/pic.jpg"},
      {"http://example.org/p.gif", "http://example.org/p.gif"},
  };
  for (const TextRow& row : kRows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(PictureSource(row.input), row.expected);
  }
}

TEST(LinksTest, NotebookPicturesLinkedWholeOutsideTheDataDirectory) {
  const TextRow kRows[] = {
      {"<img src=\"pictures/ab.png\">", "<img src=\"file:///home/ann/My%20Notes/pictures/ab.png\">"},
      {"<a href=pictures/ab.png>x</a>", "<a href=\"file:///home/ann/My%20Notes/pictures/ab.png\">x</a>"},
      {"<img src=\"pictures/../quor.qdb\">", "<img src=\"pictures/../quor.qdb\">"},
      {"<img src=\"other/ab.png\">", "<img src=\"other/ab.png\">"},
      {"<p>pictures/ab.png</p>", "<p>pictures/ab.png</p>"},
  };
  for (const TextRow& row : kRows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(WholePictureLinks(row.input, "/home/ann/My Notes/"), row.expected);
  }
  EXPECT_EQ(WholePictureLinks("<img src=\"pictures/ab.png\">", ""), "<img src=\"pictures/ab.png\">");
}

}  // namespace
}  // namespace quor
