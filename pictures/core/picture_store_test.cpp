/*
 * Checks copy naming, copying into a temporary data directory, and recognition and rewriting of
 * notebook picture links. Naming tests compare only the 32 digits and the extension, never a fixed
 * hash. Copy tests each get a fresh directory from the fixture.
 */
#include "pictures/core/picture_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quor {
namespace {

namespace fs = std::filesystem;

// The same bytes must give the same 32 digits whatever the path. Each case checks one extension
// rule: case folding, a long but allowed extension, a dot only in a folder name, a leading dot, an
// empty extension, a blank, and more than eight characters. The last line shows that one changed
// byte changes the digits.
TEST(PictureStoreTest, CopiesAreNamedAfterTheirContent) {
  const std::string name = PictureFileName("GIF89a", "/tmp/a.gif");
  ASSERT_EQ(name.size(), 32u + 4u);
  EXPECT_EQ(name.substr(32), ".gif");
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 32u);
  struct Case {
    const char* bytes;
    const char* path;
    const char* extension;  // what follows the 32 digits
  } cases[] = {
      {"GIF89a", "/home/ann/Pictures/Cat.PNG", ".png"},
      {"GIF89a", "photo.jpeg", ".jpeg"},
      {"GIF89a", "/a.b/noext", ""},
      {"GIF89a", "/x/.hidden", ""},
      {"GIF89a", "/x/a.", ""},
      {"GIF89a", "/x/a.ab cd", ""},
      {"GIF89a", "/x/a.toolongext", ""},
  };
  for (const Case& c : cases) {
    const std::string n = PictureFileName(c.bytes, c.path);
    EXPECT_EQ(n.substr(0, 32), name.substr(0, 32)) << c.path;
    EXPECT_EQ(n.substr(32), c.extension) << c.path;
  }
  EXPECT_NE(PictureFileName("GIF89b", "a.gif"), name);
}

class PictureCopyTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's in place, so tmpl holds the new directory's path; the trailing "/"
  // matches how StorePicture joins data_dir and "pictures/".
  void SetUp() override {
    char tmpl[] = "/tmp/quor_pictures_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Gives back the full path, ready to pass as StorePicture's source.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
    return dir_ + name;
  }
  std::string dir_;
};

// Two sources with equal bytes under different names and cases must share one copy, and different
// bytes must get a second. Exactly two entries in the folder also shows that no ".tmp" file is
// left behind.
TEST_F(PictureCopyTest, TheSamePictureTwiceIsOneFile) {
  const std::string data = dir_ + "notes/";
  fs::create_directories(data);
  const std::string first = StorePicture(data, Write("a.PNG", "picture one"));
  const std::string again = StorePicture(data, Write("elsewhere.png", "picture one"));
  const std::string other = StorePicture(data, Write("b.png", "picture two"));
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  // The link ignores the source's letter case: "a.PNG" and "a.png" both give the lower-case
  // extension.
  EXPECT_EQ(first, "pictures/" + PictureFileName("picture one", "a.png"));
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(data + "pictures")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u);  // and no temporary file left
  std::ifstream copy(data + first, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(copy)), {});
  EXPECT_EQ(bytes, "picture one");
}

// The three failures cover a source that cannot be opened, a source that is a directory
// (ReadFile's fstat check), and a folder that mkdir cannot make because its parents are missing.
TEST_F(PictureCopyTest, AFailureSaysWhy) {
  EXPECT_THROW(StorePicture(dir_, dir_ + "missing.png"), std::runtime_error);
  EXPECT_THROW(StorePicture(dir_, dir_), std::runtime_error);
  // A data directory without room for the folder.
  EXPECT_THROW(StorePicture(dir_ + "no/such/", Write("c.png", "x")), std::runtime_error);
}

TEST(PictureLinksTest, NotebookPicturesAreKnownInBothForms) {
  struct Case {
    const char* link;
    const char* name;
  } cases[] = {
      {"pictures/0af3.png", "0af3.png"},
      {"file:///home/ann/My%20Notes/pictures/0af3.png", "0af3.png"},
      {"FILE://localhost/home/ann/My Notes/pictures/0af3.png", "0af3.png"},
      {"file:///home/ann/Other/pictures/0af3.png", ""},
      {"file:///home/ann/My%20Notes/pictures/sub/0af3.png", ""},
      {"pictures/../quor.qdb", ""},
      {"pictures/..", ""},
      {"pictures/", ""},
      {"pictures/a.png?x", ""},
      {"Pictures/a.png", ""},
      {"/home/ann/My Notes/pictures/a.png", ""},
      {"http://example.org/pictures/a.png", ""},
      {"quor:12", ""},
  };
  // The cases cover both link forms with and without percent escapes and "localhost", plus
  // rejections: another folder, a subfolder, "..", an empty name, a query, the prefix with a
  // capital letter, an absolute path without "file:", and other schemes.
  for (const Case& c : cases) {
    EXPECT_EQ(NotebookPictureName(c.link, "/home/ann/My Notes/"), c.name) << c.link;
  }
}

TEST(PictureLinksTest, StoredPagesKeepTheRelativeForm) {
  const std::string dir = "/home/ann/My Notes/";
  struct Case {
    const char* html;
    const char* stored;
  } cases[] = {
      {"<img src=\"pictures/ab.png\">", "<img src=\"pictures/ab.png\">"},
      {"<img src=\"file:///home/ann/My%20Notes/pictures/ab.png\" width=\"3\">",
       "<img src=\"pictures/ab.png\" width=\"3\">"},
      {"<a href=\"file:///home/ann/My%20Notes/pictures/ab.png\">x</a>",
       "<a href=\"pictures/ab.png\">x</a>"},
      {"<img src=\"file:///home/ann/elsewhere/ab.png\">",
       "<img src=\"file:///home/ann/elsewhere/ab.png\">"},
      {"<p>file:///home/ann/My%20Notes/pictures/ab.png</p>",
       "<p>file:///home/ann/My%20Notes/pictures/ab.png</p>"},
  };
  // Only file URLs inside this data directory's pictures folder become relative. Other attributes
  // keep their bytes, and a URL in the page's text is not an address, so it stays.
  for (const Case& c : cases) EXPECT_EQ(RelativePictureLinks(c.html, dir), c.stored) << c.html;
}

TEST(PictureLinksTest, ReferencesAreTheRelativePicturesOnce) {
  // Expected: a.png once though linked three times, and b.gif. The file URL, the ".." name and the
  // plain "e.png" outside "pictures/" are left out.
  EXPECT_EQ(PictureReferences("<img src=pictures/a.png><a href='pictures/b.gif'>b</a>"
                              "<img src=\"pictures/a.png\"><img src=\"file:///x/pictures/c.png\">"
                              "<img src=\"pictures/../d.png\"><img src=\"e.png\">"),
            (std::vector<std::string>{"a.png", "b.gif"}));
}

}  // namespace
}  // namespace quor
