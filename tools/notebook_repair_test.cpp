/*
 * Tests that repair keeps every page with a readable copy and reports the rest, on a sample
 * notebook damaged in several ways. RepairTest captures the sound data file, index and pages
 * before each test. The tests then damage copies of those files and either call BuildRepaired
 * directly or run quortool's repair command on the directory. Each result is checked with the
 * notebook checker and reread through the store with Pages. Tests that run quortool write the
 * damaged files into the directory first, because repair reads them from there.
 */
#include "tools/notebook_repair.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "store/quordb.h"
#include "store/record_format.h"
#include "tools/notebook_check.h"
#include "tools/tools_test_util.h"

namespace quor {
namespace {

using testing::MakeSampleNotebook;
using testing::ReadFile;
using testing::RunQuortool;
using testing::TempDir;
using testing::WriteFile;

struct Page {
  std::string title;
  std::string text;
  bool operator==(const Page&) const = default;
};

// Every page the store can read, by number.
std::map<int32_t, Page> Pages(const std::string& dir) {
  // Reads through the real store, so a page counts only if QuorDB can seek to it and read its
  // title and text.
  QuorDB db;
  db.OpenQuor(dir + "quor", false);
  std::map<int32_t, Page> pages;
  // Pages that do not exist or whose read throws QuorError are left out of the map, so a damaged
  // page shows up as absent rather than failing the test.
  for (int32_t k = 1; k <= db.Last(); ++k) {
    if (!db.Exists(k)) continue;
    try {
      db.SeekQuor(k);
      pages[k] = Page{db.Title(), db.Text()};
    } catch (const QuorError&) {
    }
  }
  db.CloseQuor();
  return pages;
}

// SetUp keeps the sound files and pages; tests overwrite quor.qdb and quor.ix0 and compare against
// these.
class RepairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeSampleNotebook(dir_.path());
    data_ = ReadFile(dir_.path() + "quor.qdb");
    index_ = ReadFile(dir_.path() + "quor.ix0");
    pages_ = Pages(dir_.path());
  }
  TempDir dir_;
  std::string data_, index_;
  std::map<int32_t, Page> pages_;
};

// The data file cut at every length, as a crash of the disk or a copy cut short leaves it: the
// repaired notebook checks sound, every page whose copy lies wholly before the cut is kept as it
// was, page 4 falls back to the version stored before when only its newest copy is cut, and
// nothing else appears.
TEST_F(RepairTest, EveryTruncationKeepsEveryPageBeforeTheCut) {
  // Where each of page 4's three copies ends (with its CR LF), and its text.
  std::vector<std::pair<size_t, std::string>> fourth;
  for (const char* text : {"first", "second", "third"}) {
    // The copy's end is found after its own "<BODY>text", and 9 is the length of "</BODY>\r\n". So
    // each end points just past the CR LF.
    fourth.emplace_back(data_.find("</BODY>\r\n", data_.find(std::string("<BODY>") + text)) + 9,
                        text);
  }
  // Cuts run from 0 to one byte short of the whole file, so every tested data file is damaged.
  for (size_t cut = 0; cut < data_.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::string new_data, new_index, err;
    RepairReport report;
    const std::string_view data = std::string_view(data_).substr(0, cut);
    // Failure is accepted only with this exact message, which is expected when the cut leaves no
    // page readable.
    if (!BuildRepaired(data, index_, &new_data, &new_index, &report, &err)) {
      EXPECT_EQ(err, "not a single page of the notebook can be read");
      continue;
    }
    CheckReport check = CheckNotebookFiles(new_data, new_index);
    ASSERT_TRUE(check.sound()) << check.faults.front();
    WriteFile(dir_.path() + "quor.qdb", new_data);
    WriteFile(dir_.path() + "quor.ix0", new_index);
    auto after = Pages(dir_.path());
    for (const auto& [key, page] : after) {
      ASSERT_TRUE(pages_.count(key)) << "page " << key << " appeared";
      if (key == 4) {
        std::string expected;  // the last copy wholly before the cut
        for (const auto& [end, text] : fourth) {
          // A copy counts as whole once "</BODY>" lies within the cut, even without its CR LF. For
          // a copy ending at 500, a cut of 498 keeps it and a cut of 497 does not.
          if (end - 2 <= cut) expected = text;  // whole once its "</BODY>" is
        }
        EXPECT_EQ(page.text, expected);
      } else {
        EXPECT_EQ(page, pages_[key]) << key;
      }
    }
    // Every original page is either kept or listed as lost. A page cannot vanish silently.
    EXPECT_EQ(report.kept, check.pages);
    EXPECT_EQ(static_cast<size_t>(check.pages) + report.lost.size(), pages_.size());
  }
}

// `line` need only appear as a substring of the joined report, so lines whose endings vary are
// matched by their start.
struct Damage {
  const char* name;
  std::function<void(std::string& data, std::string& index)> damage;
  const char* line;  // one line of the report
};

TEST_F(RepairTest, EachDamageKeepsWhatCanBeReadAndSaysWhatWasLost) {
  const Damage kDamages[] = {
      {"newest copy of page 4 overwritten",
       [](std::string& d, std::string&) { d.replace(d.find("<BODY>third"), 6, "<BXDY>"); },
       "page 4: its newest copy cannot be read (Expected <BODY> in record 4); the copy stored "},
      {"index entry of page 2 pointing into nowhere",
       [](std::string&, std::string& ix) { ix[3 * 2 + 2] = static_cast<char>(ix[3 * 2 + 2] + 5); },
       "page 2: its newest copy cannot be read (no record copy begins there); the copy stored "},
      {"file header overwritten",
       [](std::string& d, std::string&) { d.replace(0, 3, "XYZ"); },
       "the file header could not be read and was made anew"},
      {"index cut short", [](std::string&, std::string& ix) { ix.resize(3 * 3); },
       "page 4: found without an index entry and kept"},
      {"page 3 attached after 2 by a store cut short before page 6's link was written",
       [](std::string& d, std::string&) {
         // Chain 2 -> 3 -> 6 as if 3 had been attached between 2 and 6: 6 still names 2.
         d.replace(d.find("RA000003") + 42, 6, "000006");
         // Appends a new record for page 6 so that the chain disagrees: 3 now names 6 as next, but
         // 6 still names 2 as previous.
         d += "RA0000060000120120250000000012012025120000000000000002\r\nSix\r\n<BODY>six\r\n"
              "</BODY>\r\n";
       },
       "page 6: its link to previous page 2 now names page 3, attached before it"},
      {"body of page 3 cut out (its chain link to 2 goes)",
       [](std::string& d, std::string&) {
         size_t at = d.find("RA000003");
         // Erases from page 3's "<BODY>" through "</BODY>\r\n", which leaves its record header
         // with no body.
         d.erase(d.find("<BODY>", at), d.find("</BODY>", at) + 9 - d.find("<BODY>", at));
       },
       "page 3: its newest copy cannot be read (the copy is cut short), and no older copy can be "
       "read"},
  };
  for (const Damage& dm : kDamages) {
    SCOPED_TRACE(dm.name);
    std::string data = data_, index = index_, new_data, new_index, err;
    dm.damage(data, index);
    RepairReport report;
    ASSERT_TRUE(BuildRepaired(data, index, &new_data, &new_index, &report, &err)) << err;
    std::string all;
    // Joins all three report lists, so a damage's line may be reported as older, lost or changed.
    for (const auto* list : {&report.older, &report.lost, &report.changes}) {
      for (const std::string& line : *list) all += line + "\n";
    }
    EXPECT_NE(all.find(dm.line), std::string::npos) << all;
    EXPECT_TRUE(CheckNotebookFiles(new_data, new_index).sound());
  }
}

// The whole command on a notebook whose data file was cut inside page 4's newest copy, as a user
// meets it: the report, the kept damaged files, a sound notebook, and page 4 as stored before.
TEST_F(RepairTest, CommandRepairsACutNotebookAndKeepsTheDamagedFiles) {
  // The cut falls inside page 4's newest copy. Compact must refuse and point the user to repair.
  const size_t cut = data_.find("third");
  WriteFile(dir_.path() + "quor.qdb", data_.substr(0, cut));
  auto refused = RunQuortool({"compact", dir_.path()}, dir_.path());
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("quortool repair " + dir_.path()), std::string::npos);

  auto r = RunQuortool({"repair", dir_.path()}, dir_.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // rfind at 0 returning 0 checks that the output starts with this text.
  EXPECT_EQ(r.out.rfind("Repaired " + dir_.path() +
                            ": 4 pages kept (1 from an older copy), 0 pages lost.\n"
                            "  kept:    page 4: its newest copy cannot be read (Input past end of "
                            "file); the copy stored ",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("The damaged data file is kept as " + dir_.path() +
                       "quor.qdb.damaged, its index as " + dir_.path() + "quor.ix0.damaged.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(ReadFile(dir_.path() + "quor.qdb.damaged"), data_.substr(0, cut));
  EXPECT_EQ(ReadFile(dir_.path() + "quor.ix0.damaged"), index_);
  EXPECT_EQ(RunQuortool({"check", dir_.path()}, dir_.path()).exit_code, 0);
  auto after = Pages(dir_.path());
  EXPECT_EQ(after[4].text, "second");
  EXPECT_EQ(after[2], pages_[2]);

  // A second repair must find the repaired notebook sound and leave it untouched.
  auto again = RunQuortool({"repair", dir_.path()}, dir_.path());
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.out, dir_.path() + ": the notebook is not damaged; nothing was changed.\n");
}

TEST_F(RepairTest, LostPagesGiveExitStatusOneAndAnOpenNotebookIsRefused) {
  // Cuts the data file shortly after page 3's record begins, so page 3 has no readable copy.
  WriteFile(dir_.path() + "quor.qdb", data_.substr(0, data_.find("RA000003") + 20));
  QuorDB db;
  // Keeps the notebook open in this process while repair runs, which makes repair refuse. It is
  // closed before the second run.
  db.OpenQuor(dir_.path() + "quor", true);
  auto refused = RunQuortool({"repair", dir_.path()}, dir_.path());
  db.CloseQuor();
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "quortool: the notebook in " + dir_.path() +
                             " is open in another program (Database currently in use); close it "
                             "first\n");
  auto r = RunQuortool({"repair", dir_.path()}, dir_.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("  lost:    page 3: its newest copy cannot be read"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  changed: page 2: its link to next page 3 was cut\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(RunQuortool({"check", dir_.path()}, dir_.path()).exit_code, 0);
}

}  // namespace
}  // namespace quor
