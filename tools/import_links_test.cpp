/*
 * Tests RewriteImportLinks alone against a file system faked through ImportTargets::exists, then
 * ImportFiles end to end over real files in a temporary folder. The second test uses MemoryStore,
 * which records every write in order, to check page numbering, a refused file, the two-pass order
 * and what stays stored when every rewrite fails.
 */
#include "tools/import_links.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "tools/tools_test_util.h"

namespace quor {
namespace {

TEST(ImportLinksTest, RewriteRelativeLinks) {
  ImportTargets targets;
  // Keys are absolute normal paths, the form ImportPath gives; `exists` accepts only listed paths,
  // so the first test never touches the disk.
  targets.pages = {{"/docs/a/guide.md", 7}, {"/docs/b/c.md", 8}};
  const std::set<std::string> files = {"/docs/a/guide.md", "/docs/a/pic.png",
                                       "/docs/a/my file.pdf", "/docs/b/c.md", "/docs/\xC3\xA9.txt"};
  targets.exists = [&](const std::string& p) { return files.count(p) > 0; };
  // The cases cover page links with kept anchors and dropped queries, absolute paths, file URLs
  // for existing files (an src to an imported page included), a non-ASCII name percent-encoded
  // byte for byte from its UTF-8 form, and addresses that stay: schemes, anchors, missing or
  // differently cased files, network paths, comments. The last case has an unclosed quote.
  const struct {
    const char* text;
    const char* rewritten;
  } kCases[] = {
      {"<a href=\"guide.md\">g</a>", "<a href=\"quor:7\">g</a>"},
      {"<a href=\"guide.md#set-up\">g</a>", "<a href=\"quor:7#set-up\">g</a>"},
      {"<A class=x HREF='../b/c.md'>c</A>", "<A class=x HREF=\"quor:8\">c</A>"},
      {"<a href=guide.md>g</a>", "<a href=\"quor:7\">g</a>"},
      {"<a href=\"./guide.md?x=1&amp;y=2\">", "<a href=\"quor:7\">"},
      {"<a href=\"/docs/a/guide.md\">", "<a href=\"quor:7\">"},
      {"<a href=\"my%20file.pdf#page=2\">", "<a href=\"file:///docs/a/my%20file.pdf#page=2\">"},
      {"<img alt=\"p\" src=\"pic.png\">", "<img alt=\"p\" src=\"file:///docs/a/pic.png\">"},
      {"<img src=\"guide.md\">", "<img src=\"file:///docs/a/guide.md\">"},
      {"<a href=\"../\xE9.txt\">", "<a href=\"file:///docs/%C3%A9.txt\">"},
      {"<a href=\"http://example.org/guide.md\">", "<a href=\"http://example.org/guide.md\">"},
      {"<a href=\"mailto:a@b\">", "<a href=\"mailto:a@b\">"},
      {"<a href=\"#top\">", "<a href=\"#top\">"},
      {"<a href=\"missing.md\">", "<a href=\"missing.md\">"},
      {"<a href=\"Guide.md\">", "<a href=\"Guide.md\">"},
      {"<a href=\"//host/guide.md\">", "<a href=\"//host/guide.md\">"},
      {"<!-- <a href=\"guide.md\"> --> href=guide.md", "<!-- <a href=\"guide.md\"> --> href=guide.md"},
      {"<p title=\"a > b\">x</p><a href=\"guide.md\">",
       "<p title=\"a > b\">x</p><a href=\"quor:7\">"},
      {"<a href=\"guide.md", "<a href=\"quor:7\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // Every text is read as the page of "/docs/a/index.md", so relative addresses start from
    // "/docs/a".
    EXPECT_EQ(RewriteImportLinks(c.text, "/docs/a/index.md", targets), c.rewritten);
  }
}

// A page store in memory that keeps every write in order.
struct MemoryStore : ImportStore {
  // Starts at 5 so page numbers differ from positions in the file list; 0 stays free to mean "not
  // imported".
  int32_t next = 5;
  std::map<int32_t, std::string> texts;
  std::vector<std::string> writes;  // "add N" / "replace N"
  // When set, every ReplaceText throws as a full store would, before changing texts or writes.
  bool fail_replace = false;
  int32_t AddPage(const ImportedPage& page) override {
    texts[next] = page.text;
    writes.push_back("add " + std::to_string(next));
    return next++;
  }
  void ReplaceText(int32_t key, const ImportedPage&, const std::string& text) override {
    if (fail_replace) throw std::runtime_error("the data file is full");
    texts[key] = text;
    writes.push_back("replace " + std::to_string(key));
  }
};

TEST(ImportLinksTest, TreeImportedInTwoPasses) {
  testing::TempDir tmp;
  const std::string d = tmp.path();
  std::filesystem::create_directories(d + "sub");
  testing::WriteFile(d + "index.md",
                     "# Index\n\n[Guide](guide.md#install) [Ref](sub/ref.html) [pic](pic.png) "
                     "[web](http://example.org/) [gone](missing.md) [bad](bad.md)\n");
  testing::WriteFile(d + "guide.md", "# Guide\n\n[back](index.md)\n");
  testing::WriteFile(d + "sub/ref.html", "<title>Ref</title><body><a href=\"../index.md\">up</a>"
                                         "<a href=\"../guide.md#top\">g</a></body>");
  testing::WriteFile(d + "pic.png", "png");
  // bad.md starts with a UTF-16 byte order mark, so its import throws and it gets no page; the
  // file still exists, so the index's link to it becomes a file URL.
  testing::WriteFile(d + "bad.md", "\xFF\xFE#");
  const std::vector<std::string> files = {d + "index.md", d + "guide.md", d + "bad.md",
                                          d + "sub/../sub/ref.html"};
  ImportRunOptions options;
  options.read = [](const std::string& p) { return testing::ReadFile(p); };
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "rewriting fails" : "rewriting works");
    MemoryStore store;
    store.fail_replace = fail;
    const std::vector<ImportedFile> result = ImportFiles(files, store, options);
    ASSERT_EQ(result.size(), 4u);
    // Numbers follow the list order and skip the refused file: 5, 6, none, 7.
    EXPECT_EQ(result[0].page, 5);
    EXPECT_EQ(result[0].title, "Index");
    EXPECT_EQ(result[1].page, 6);
    EXPECT_EQ(result[2].page, 0);
    EXPECT_NE(result[2].error.find("UTF-16"), std::string::npos);
    EXPECT_EQ(result[3].page, 7);
    if (fail) {
      // Every page stays as first stored, with the links of its file.
      EXPECT_EQ(store.writes, (std::vector<std::string>{"add 5", "add 6", "add 7"}));
      EXPECT_NE(store.texts[5].find("href=\"guide.md#install\""), std::string::npos);
      EXPECT_EQ(result[0].error, "its links were not rewritten: the data file is full");
      continue;
    }
    // All pages are stored before any is rewritten.
    EXPECT_EQ(store.writes, (std::vector<std::string>{"add 5", "add 6", "add 7", "replace 5",
                                                      "replace 6", "replace 7"}));
    // The Markdown is converted to HTML with CR LF; links to imported pages became "quor:N",
    // existing files file URLs, and the web and missing links stayed.
    EXPECT_EQ(store.texts[5],
              "<h1>Index</h1>\r\n<p><a href=\"quor:6#install\">Guide</a> <a href=\"quor:7\">Ref</a> "
              "<a href=\"" + FileUrl(d + "pic.png") + "\">pic</a> <a href=\"http://example.org/\">web</a> "
              "<a href=\"missing.md\">gone</a> <a href=\"" + FileUrl(d + "bad.md") + "\">bad</a></p>");
    EXPECT_EQ(store.texts[6], "<h1>Guide</h1>\r\n<p><a href=\"quor:5\">back</a></p>");
    EXPECT_EQ(store.texts[7], "<a href=\"quor:5\">up</a><a href=\"quor:6#top\">g</a>");
    for (const ImportedFile& f : result) {
      if (f.page > 0) {
        EXPECT_EQ(f.error, "");
      }
    }
  }
}

}  // namespace
}  // namespace quor
