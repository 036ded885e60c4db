// quortool export --site end to end: every link of the written site leads to a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "mainwindow/core/settings.h"
#include "pictures/core/page_links.h"
#include "pictures/core/picture_store.h"
#include "store/quordb.h"
#include "tools/tools_test_util.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using testing::AddPage;
using testing::MakeSampleNotebook;
using testing::ReadFile;
using testing::RunQuortool;
using testing::TempDir;
using testing::WriteFile;

// Each test gets a fresh temporary directory, with the notebook under notes/ and the exported
// output beside it.
class SiteExportCliTest : public ::testing::Test {
 protected:
  // The sample notebook (1; 2 -> 3 chained; 4; 5 deleted) with page 6 linking pages and a
  // picture kept in the notebook, page 7 encrypted, and a page style of its own.
  void SetUp() override {
    dir_ = tmp_.path() + "notes/";
    fs::create_directories(dir_);
    MakeSampleNotebook(dir_);
    WriteFile(tmp_.path() + "cat.png", "not really a png");
    // The returned name serves both as the page's src and as a path under the output directory, so
    // the tests treat it as relative to the notebook.
    picture_ = StorePicture(dir_, tmp_.path() + "cat.png");
    QuorDB db;
    db.OpenQuor(dir_ + "quor", true);
    // Page 6 covers an anchored notebook link, an upper-case scheme pointing at the deleted page,
    // a link to the encrypted page, a bare anchor and the stored picture.
    AddPage(db, "Links",
            "<a href=\"quor:3#end\">three</a> <a href=\"QUOR:5\">deleted</a> "
            "<a href=\"quor:7\">secret</a> <a href=\"#top\">top</a> <img src=\"" +
                picture_ + "\">");
    // Page 7 is made encrypted with its own title and text, and no exported file may contain
    // either.
    db.AddNew();
    db.SetTitle("Secret");
    db.SetText("hidden words");
    db.SetEncrypted(true);
    db.SetPassword("pw");
    db.Update();
    db.CloseQuor();
    Settings s;
    DefaultStyle(s);
    s.PageColor = "#ffeecc";
    // WriteIni returns an empty string on success. The page colour set here is what the exported
    // style block must show.
    ASSERT_EQ(WriteIni(dir_ + "quor.ini", s), "");
  }
  testing::RunResult Run(const std::vector<std::string>& args) {
    return RunQuortool(args, tmp_.path());
  }
  TempDir tmp_;
  std::string dir_;
  std::string picture_;
};

// Every href and src of every document in out, with the file it names.
std::vector<std::pair<std::string, std::string>> Links(const std::string& out) {
  std::vector<std::pair<std::string, std::string>> links;
  for (const auto& entry : fs::directory_iterator(out)) {
    // Only HTML documents are scanned, so the pictures folder is passed over.
    if (entry.path().extension() != ".html") continue;
    const std::string name = entry.path().filename().string();
    // RewriteAddresses is used only to visit each address. The callback records it and returns
    // nothing, and the rewritten text is thrown away.
    RewriteAddresses(ReadFile(entry.path().string()),
                     [&](const PageAddress& a) -> std::optional<std::string> {
                       links.emplace_back(name, a.value);
                       return std::nullopt;
                     });
  }
  return links;
}

TEST_F(SiteExportCliTest, EveryLinkOfTheSiteLeadsToAFile) {
  const std::string out = tmp_.path() + "site/";
  // Here "--site" comes after the positional arguments, while ChainsIndexAndSecrets puts it first;
  // RunExport accepts it anywhere.
  auto r = Run({"export", dir_, out, "--site"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The exact error output also shows that no picture was reported missing.
  EXPECT_EQ(r.err, "quortool: page 7 is encrypted; skipped\n");
  EXPECT_EQ(r.out, "Exported 5 pages to " + out + " with index.html (1 encrypted pages skipped).\n");
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(out)) files.insert(entry.path().filename());
  // Page 5 is deleted and page 7 encrypted, so neither has a file. The pictures directory exists
  // because page 6 refers to a stored picture.
  EXPECT_EQ(files, (std::set<std::string>{"1.html", "2.html", "3.html", "4.html", "6.html",
                                          "index.html", "pictures"}));
  const auto links = Links(out);
  // The navigation lines alone give two Index links on each of the five pages, before any chain,
  // text or index links are counted.
  EXPECT_GT(links.size(), 15u);
  for (const auto& [from, link] : links) {
    // No address may keep a colon, so neither a "quor:" link nor an absolute address survives in
    // the site.
    EXPECT_EQ(link.find(':'), std::string::npos) << from << ": " << link;
    // The anchor is cut off, so "3.html#end" is checked as the file 3.html.
    const std::string target = link.substr(0, link.find('#'));
    if (target.empty()) continue;  // an anchor of the page itself
    EXPECT_TRUE(fs::is_regular_file(out + target)) << from << ": " << link;
  }
  const std::string six = ReadFile(out + "6.html");
  // The rewriting in place: the anchor is kept, the deleted and encrypted targets go to the index,
  // and the bare anchor and the picture are untouched.
  EXPECT_NE(six.find("<a href=\"3.html#end\">three</a> <a href=\"index.html\">deleted</a> "
                     "<a href=\"index.html\">secret</a> <a href=\"#top\">top</a> <img src=\"" +
                     picture_ + "\">"),
            std::string::npos)
      << six;
  EXPECT_EQ(ReadFile(out + picture_), "not really a png");
  // The notebook's own page colour from quor.ini reaches the site's style.
  EXPECT_NE(six.find("background-color:#ffeecc"), std::string::npos);
}

TEST_F(SiteExportCliTest, ChainsIndexAndSecrets) {
  const std::string out = tmp_.path() + "site/";
  ASSERT_EQ(Run({"export", "--site", dir_, out}).exit_code, 0);
  const std::string two = ReadFile(out + "2.html"), three = ReadFile(out + "3.html");
  EXPECT_NE(two.find("<a href=\"3.html\" rel=\"next\">Next</a>"), std::string::npos) << two;
  // Page 2 begins the chain and page 3 ends it, so each has only one neighbour link.
  EXPECT_EQ(two.find("rel=\"prev\""), std::string::npos);
  EXPECT_NE(three.find("<a href=\"2.html\" rel=\"prev\">Previous</a>"), std::string::npos);
  EXPECT_EQ(three.find("rel=\"next\""), std::string::npos);
  const std::string index = ReadFile(out + "index.html");
  for (const char* row : {"<td>1</td><td><a href=\"1.html\">", "<td>2</td><td><a href=\"2.html\">Two",
                          "<td>3</td><td><a href=\"3.html\">Three", "<td>4</td><td><a href=\"4.html\">Four",
                          "<td>6</td><td><a href=\"6.html\">Links",
                          "<td>7</td><td>encrypted page, not exported</td>"}) {
    EXPECT_NE(index.find(row), std::string::npos) << row << index;
  }
  // The deleted page 5 has no row at all, unlike the encrypted page 7.
  EXPECT_EQ(index.find("<td>5</td>"), std::string::npos);
  // Every file, pictures included, is searched for the encrypted page's title and text.
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ReadFile(entry.path().string());
    EXPECT_EQ(bytes.find("hidden"), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find("Secret"), std::string::npos) << entry.path();
  }
}

TEST_F(SiteExportCliTest, APlainExportTakesThePicturesAlong) {
  const std::string out = tmp_.path() + "plain/";
  ASSERT_EQ(Run({"export", dir_, out}).exit_code, 0);
  EXPECT_EQ(ReadFile(out + picture_), "not really a png");
  // Without --site no index is written, yet the pictures are still copied.
  EXPECT_FALSE(fs::exists(out + "index.html"));
  // With the stored picture gone, a second export still exits 0 and only warns about the missing
  // file.
  fs::remove(dir_ + picture_);
  auto r = Run({"export", dir_, tmp_.path() + "again/"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("page 6: its picture " + picture_ + " is not in the notebook"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace quor
