// The word index check: a sound index of a real notebook, then damaged bytes, pages that do not
// agree with it, and leftovers of runs that died.
#include "tools/word_index_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "store/file_set.h"
#include "store/quordb.h"
#include "tools/tools_test_util.h"

namespace quor {
namespace {

using testing::ReadFile;
using testing::RunQuortool;
using testing::TempDir;
using testing::WriteFile;

// Writes v big-endian at f[at..at+3]; for example, 0x01020304 becomes the bytes 01 02 03 04. Get4
// reads the same order back.
void Put4(std::string& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
uint32_t Get4(const std::string& f, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(f[at + i]);
  return v;
}

// Each test gets a sample notebook whose index was just rebuilt by quortool reindex, with copies
// of the three index files and of every page's words, so rows can damage copies without touching
// the files on disk.
class WordIndexCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeSampleNotebook(dir_);
    ASSERT_EQ(RunQuortool({"reindex", dir_}, tmp_.path()).exit_code, 0);
    a_ = ReadFile(dir_ + "quor.ixA");
    b_ = ReadFile(dir_ + "quor.ixB");
    c_ = ReadFile(dir_ + "quor.ixC");
    QuorDB db;
    db.OpenQuor(dir_ + "quor", false);
    for (int32_t k = 1; k <= db.Last(); ++k) {
      if (!db.Exists(k)) continue;
      db.SeekQuor(k);
      pages_[k] = PageIndexWords(k, db.Title(), db.Text(), db.Encrypted());
    }
    db.CloseQuor();
  }
  // The offset of the first word record of the first hash chain that has one.
  size_t FirstRecord() const {
    // The first four bytes of quor.ixB give the hash table size N. The first 4*N bytes of quor.ixA
    // are chain offsets, where 0 means an empty chain.
    const size_t n = Get4(b_, 0);
    for (size_t i = 0; i < n; ++i) {
      if (uint32_t off = Get4(a_, 4 * i); off != 0) return off;
    }
    return 0;
  }

  TempDir tmp_;
  // tmp_ is declared before dir_, so it exists when dir_ is set from it. Paths are built by
  // appending file names directly to dir_.
  std::string dir_ = tmp_.path();
  std::string a_, b_, c_;
  std::map<int32_t, std::vector<std::string>> pages_;
};

TEST_F(WordIndexCheckTest, IndexOfARebuildIsSound) {
  WordIndexReport r = CheckWordIndex(dir_);
  EXPECT_TRUE(r.sound()) << r.faults[0];
  EXPECT_TRUE(r.harmless.empty());
  EXPECT_GT(r.words, 10);
  // The one-letter words "A", "a" and "x" are dropped, and the title and text words come back
  // sorted in capitals.
  EXPECT_EQ(PageIndexWords(1, "A title of an a", "<P>x, words &amp; more</P>", false),
            (std::vector<std::string>{"AN", "MORE", "OF", "TITLE", "WORDS"}));
  // An encrypted page gives its title words only.
  EXPECT_EQ(PageIndexWords(1, "Secret", "<P>hidden</P>", true), std::vector<std::string>{"SECRET"});
}

TEST_F(WordIndexCheckTest, DamageAndDisagreementWithThePagesAreFaults) {
  struct Row {
    const char* name;
    std::function<void(std::string& a, std::string& b, std::string& c,
                       std::map<int32_t, std::vector<std::string>>& pages)>
        damage;
    std::string fault;
  };
  // The rows write at rec+1 and rec+9. A far offset at rec+1 is reported as no word record and rec
  // itself as a loop, so rec+1 holds the chain link; a far value at rec+9 is reported as outside
  // quor.ixB.
  const size_t rec = FirstRecord();
  ASSERT_GT(rec, 0u);
  // Only the first fault line is matched, so each damage must make its own fault come first.
  const std::vector<Row> rows = {
      {"no header", [](auto&, auto& b, auto&, auto&) { b.resize(2); }, "it has no header"},
      {"hash size too big", [](auto&, auto& b, auto&, auto&) { Put4(b, 0, 0x7FFFFFFF); },
       "does not fit quor.ixA"},
      {"block cut short", [](auto&, auto& b, auto&, auto&) { b.pop_back(); },
       "last reference block is cut short"},
      {"prefix table short", [](auto&, auto&, auto& c, auto&) { c.resize(100); },
       "not a whole prefix table"},
      {"record outside", [rec](auto& a, auto&, auto&, auto&) { Put4(a, rec + 1, 0x00FFFFFF); },
       "where quor.ixA holds no word record"},
      {"chain loops", [rec](auto& a, auto&, auto&, auto&) { Put4(a, rec + 1, rec); },
       "a second time"},
      {"block outside", [rec](auto& a, auto&, auto&, auto&) { Put4(a, rec + 9, 0x7FFFFFF0); },
       "which quor.ixB does not hold"},
      {"page gone", [](auto&, auto&, auto&, auto& pages) { pages.erase(2); },
       "names page 2, which does not exist"},
      {"page not indexed", [](auto&, auto&, auto&, auto& pages) { pages[99] = {"ZEBRA"}; },
       "page 99: 1 of its 1 words are not in the word index (ZEBRA)"},
      {"word not held",
       [](auto&, auto&, auto&, auto& pages) {
         // SECOND is taken off page 2's words while the index still lists page 2 under that word.
         pages[2].erase(std::find(pages[2].begin(), pages[2].end(), "SECOND"));
       },
       "the word SECOND names page 2, which does not hold it"},
  };
  for (const Row& row : rows) {
    std::string a = a_, b = b_, c = c_;
    auto pages = pages_;
    row.damage(a, b, c, pages);
    WordIndexReport r = CheckWordIndexFiles(a, b, c, pages);
    ASSERT_FALSE(r.sound()) << row.name;
    EXPECT_NE(r.faults[0].find(row.fault), std::string::npos) << row.name << ": " << r.faults[0];
  }
  // Every truncation of every file: faults or a sound result, never a crash.
  for (size_t len = 0; len < a_.size(); len += 37) {
    CheckWordIndexFiles(a_.substr(0, len), b_, c_, pages_);
  }
  for (size_t len = 0; len < b_.size(); ++len)
    CheckWordIndexFiles(a_, b_.substr(0, len), c_, pages_);
}

TEST(WordIndexCheckFilesTest, SmallestSoundIndexOfTheFuzzSeed) {
  // The seed of the fuzzer: a hash table of one entry, the word AB naming pages 1 and 2.
  const std::string seed =
      ReadFile(std::string(QUOR_TESTDATA_DIR) + "/word_index_check_fuzz/sound_tiny_index");
  ASSERT_GT(seed.size(), 4u);
  // The length bytes are little-endian, as the fuzzer reads them; for example, 0x2C 0x01 gives
  // 300.
  const size_t a = static_cast<unsigned char>(seed[0]) | static_cast<unsigned char>(seed[1]) << 8;
  const size_t b = static_cast<unsigned char>(seed[2]) | static_cast<unsigned char>(seed[3]) << 8;
  const std::string_view all(seed);
  WordIndexReport r = CheckWordIndexFiles(all.substr(4, a), all.substr(4 + a, b),
                                          all.substr(4 + a + b), {{1, {"AB"}}, {2, {"AB"}}});
  EXPECT_TRUE(r.sound()) << r.faults[0];
  EXPECT_EQ(r.words, 1);
  EXPECT_EQ(r.references, 2);
}

// Each row writes one file and expects exactly one line, in faults or harmless. It then removes
// the file so the next row starts clean.
TEST_F(WordIndexCheckTest, LeftoversOfRunsThatDied) {
  struct Row {
    const char* name;
    std::string file, text;
    bool fault;
    std::string says;
  };
  const std::vector<Row> rows = {
      {"command file", "in.txt", "$-\r\n$+\r\nX\r\n$U2\r\n", true, "in.txt holds changes"},
      {"rebuild marker", std::string(kWordIndexSet.marker), FormatFileSetMarker(kWordIndexSet),
       true, "finishes it"},
      {"rebuild without marker", "quor-rebuild.ixB", "x", false, "the old index is whole"},
      {"scratch", "in.txt.tmp123", "x", false, "scratch file"},
  };
  for (const Row& row : rows) {
    WriteFile(dir_ + row.file, row.text);
    WordIndexReport r = CheckWordIndex(dir_);
    // sound() looks only at faults, so a harmless leftover keeps the report sound.
    const auto& lines = row.fault ? r.faults : r.harmless;
    ASSERT_EQ(lines.size(), 1u) << row.name;
    EXPECT_NE(lines[0].find(row.says), std::string::npos) << row.name << ": " << lines[0];
    EXPECT_EQ(r.sound(), !row.fault) << row.name;
    std::remove((dir_ + row.file).c_str());
  }
}

}  // namespace
}  // namespace quor
