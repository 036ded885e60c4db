/*
 * Tests the dictionary layer in two parts. The first part checks the pure helpers (hash2, prefix,
 * letsub, oneword, addextension) and the empty index against tables of worked values. The second
 * part is a fixture that opens a dictionary on a fresh folder with 17 hash chains and runs each
 * scenario twice, once on the mapped path and once on the direct path. Many scenarios call wclose
 * before reading the raw .ixA, .ixB and .ixC bytes, so that the comparison with layouts built from
 * big-endian Be4 values sees everything written back.
 */
#include "engine/dictio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_test_util.h"
#include "engine/index_files.h"

namespace quor {
namespace {

using testing::Be4;
using testing::EngineFolder;

// 4294967230 is 2^32 - 66, the value the single byte 0xBE gives when read as a signed char and
// wrapped to 32 bits; the empty word gives 0.
TEST(DictioHashTest, WorkedValues) {
  struct Row {
    const char* word;
    uint32_t h;
  } rows[] = {
      {"AB", 16961}, {"ABC", 33989}, {"WORD", 58112}, {"GROWING", 298061}, {"\xBE", 4294967230u},
      {"", 0},       {"A", 65},
  };
  for (const Row& r : rows) EXPECT_EQ(hash2(r.word), r.h) << r.word;
}

// Each chain is 37 * letsub(first) + letsub(second); GRO is G=7 and R=18, so 37 * 7 + 18 = 277. A
// missing, punctuation or high byte adds 0, which is why A-B falls in chain 37.
TEST(DictioHashTest, PrefixChainNumbers) {
  struct Row {
    const char* word;
    int chain;
  } rows[] = {
      {"GRO", 277},       // 37 * 7 + 18
      {"GROWING", 277},   {"A", 37},  // second character NUL
      {"ZZ", 37 * 26 + 26}, {"99", 37 * 36 + 36}, {"zz", 2204}, {"a", 37 * 33},
      {"\xC9T\xC9", 20},  // bytes above 127 give 0
      {"A-B", 37},        {"", 0},    {"6A", 37 * 33 + 1},
  };
  for (const Row& r : rows) EXPECT_EQ(prefix(r.word), r.chain) << r.word;
  // letsub('a') is 33 and letsub('6') is 27 + 6 = 33, so the two numberings overlap.
  EXPECT_EQ(letsub('a'), letsub('6'));  // a to d share numbers with 6 to 9
  // zz gives the highest chain, 37 * 58 + 58 = 2204, so the prefix file needs 2205 entries.
  EXPECT_EQ(kPrefixEntries, 2205);
}

// Apostrophes inside a word and commas between digits vanish, while a period between digits is
// kept. ASCII letters are uppercased. An over-long word is cut to 25 bytes, and the rest of that
// run of characters does not come back as a separate word.
TEST(DictioWordTest, OnewordReadsQueryWords) {
  struct Row {
    const char* text;
    std::vector<std::string> words;
  } rows[] = {
      {"don't", {"DONT"}},
      {"Smith's book", {"SMITH", "BOOK"}},
      {"1,000", {"1000"}},
      {"3.14", {"3.14"}},
      {"end.", {"END"}},
      {"a/b", {"A/B"}},
      {"\xE9t\xE9", {"\xE9T\xE9"}},  // accented letters keep their case
      {"x,y", {"X", "Y"}},
      {"12:30 a:b", {"12:30", "A", "B"}},
      {"foo_bar", {"FOO_BAR"}},
      {"_skip[this] word", {"THIS", "WORD"}},
      {"_no end", {}},
      {"it's' s", {"IT", "S"}},
      {"Bob'sx", {"BOBSX"}},
      {"\x8A\x9Cword", {"WORD"}},  // 128-191 are not letters
      {"abcdefghijklmnopqrstuvwxyz0123 next", {"ABCDEFGHIJKLMNOPQRSTUVWXY", "NEXT"}},
      {"   ", {}},
  };
  for (const Row& r : rows) {
    std::vector<std::string> got;
    const char* p = r.text;
    char buf[kMaxWordLength + 1];
    // oneword signals the end of the text with an empty buffer, so the loop stops there.
    for (;;) {
      p = oneword(p, buf);
      if (buf[0] == '\0') break;
      got.emplace_back(buf);
    }
    EXPECT_EQ(got, r.words) << r.text;
  }
}

// A final '"' strips both the first and the last character, so "x\"" leaves only the extension.
TEST(DictioWordTest, AddExtensionDropsSurroundingQuotes) {
  EXPECT_EQ(addextension("\"/tmp/a b/quor\"", ".ixA"), "/tmp/a b/quor.ixA");
  EXPECT_EQ(addextension("/tmp/quor", ".txt"), "/tmp/quor.txt");
  EXPECT_EQ(addextension("x\"", ".txt"), ".txt");  // the first character goes as well
  EXPECT_EQ(addextension("\"", ".txt"), ".txt");
}

TEST(IndexFilesTest, EmptyIndexLayout) {
  EngineFolder f;
  EXPECT_EQ(f.File(".ixA"), std::string(4 * 16001, '\0'));
  EXPECT_EQ(f.File(".ixB"), Be4(16001));
  EXPECT_EQ(f.File(".ixC"), std::string(4 * 2205, '\0'));
  EXPECT_NE(CreateEmptyIndex(f.Dir() + "missing folder/quor"), 0);
}

// A dictionary opened in-process on a folder's index.
class DictioTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    con_.capture = true;
    dict_.con = &con_;
    dict_.direct = GetParam();
    std::string err;
    ASSERT_EQ(wopen(dict_, folder_.Base(), &err), kOpened) << err;
  }
  // wref returns 0 at the end, so a stored reference of 0 would end this list early.
  std::vector<int32_t> Refs(int32_t id) {
    std::vector<int32_t> out;
    for (int32_t r = wref(dict_, id, true); r != 0; r = wref(dict_, id, false)) out.push_back(r);
    return out;
  }
  // 17 chains keep the hash table at 68 bytes, so the first word record sits at offset 68.
  EngineFolder folder_{17};
  Console con_;
  Dictionary dict_;
};

// false is the mapped path and true the direct path; both must produce identical bytes.
INSTANTIATE_TEST_SUITE_P(MappedAndDirect, DictioTest, ::testing::Bool());

// Reference 1 goes into firstref, 2 to 8 fill the 7-slot block at offset 4, and 9 opens the block
// at 36, whose next is 4. wref walks firstref first, then blocks from newest to oldest, which
// gives 1, 9, 2...8.
TEST_P(DictioTest, NineReferencesFillFirstrefAndTwoBlocks) {
  int32_t id = 0;
  for (int32_t r = 1; r <= 9; ++r) id = wadd(dict_, "WORD", r);
  EXPECT_EQ(id, 68);  // the first record follows the 17-entry hash table
  EXPECT_EQ(Refs(id), (std::vector<int32_t>{1, 9, 2, 3, 4, 5, 6, 7, 8}));
  wclose(dict_);
  // WORD: hash 58112 % 17 = 6; prefix 37 * 23 + 15 = 866.
  std::string a = std::string(24, '\0') + Be4(68) + std::string(40, '\0') + "A" + Be4(0) +
                  Be4(0) + Be4(36) + Be4(1) + std::string("WORD", 5);
  EXPECT_EQ(folder_.File(".ixA"), a);
  std::string b = Be4(17) + Be4(0) + Be4(2) + Be4(3) + Be4(4) + Be4(5) + Be4(6) + Be4(7) +
                  Be4(8) + Be4(4) + Be4(9) + std::string(24, '\0');
  EXPECT_EQ(folder_.File(".ixB"), b);
  std::string c = folder_.File(".ixC");
  ASSERT_EQ(c.size(), 4u * 2205);
  EXPECT_EQ(c.substr(4 * 866, 4), Be4(68));
  // Be4(68) has only its last byte nonzero, so the first nonzero byte is at 4 * 866 + 3.
  EXPECT_EQ(c.find_first_not_of('\0'), 4u * 866 + 3);
}

TEST_P(DictioTest, HeadInsertionInHashAndPrefixChains) {
  // With 17 chains, AB (16961 % 17 = 12) and a word of the same chain share it.
  int32_t ab = wadd(dict_, "AB", 1);
  int32_t abc = wadd(dict_, "ABC", 2);  // 33989 % 17 = 6, prefix chain of AB as well
  EXPECT_EQ(ab, 68);
  // The AB record takes 17 bytes plus "AB\0", so ABC starts at 68 + 20.
  EXPECT_EQ(abc, 68 + 18 + 2);
  char matched[kMaxWordLength + 1];
  EXPECT_EQ(wplook(dict_, "AB", 2, matched, true), abc);  // newest first
  EXPECT_STREQ(matched, "ABC");
  EXPECT_EQ(wplook(dict_, "AB", 2, matched, false), ab);
  EXPECT_EQ(wplook(dict_, "AB", 2, matched, false), 0);
  // Both AB and ABC are in chain 39; chain 37 holds only words whose second byte counts 0.
  EXPECT_EQ(wplook(dict_, "A", 1, matched, true), 0);  // a one-character prefix: chain 37 only
  wclose(dict_);
  std::string a = folder_.File(".ixA");
  EXPECT_EQ(a.substr(4 * 12, 4), Be4(ab));
  EXPECT_EQ(a.substr(4 * 6, 4), Be4(abc));
  EXPECT_EQ(a.substr(abc + kPrefNextOffset, 4), Be4(ab));  // ABC -> AB in prefix chain 39
  EXPECT_EQ(folder_.File(".ixC").substr(4 * 39, 4), Be4(abc));
}

TEST_P(DictioTest, WordsAreCutToTwentyFiveCharacters) {
  const std::string w25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  int32_t id = wadd(dict_, w25.c_str(), 3);
  EXPECT_EQ(wadd(dict_, (w25 + "Z123").c_str(), 4), id);
  EXPECT_EQ(wlook(dict_, (w25 + "QQ").c_str()), id);
  EXPECT_EQ(Refs(id), (std::vector<int32_t>{3, 4}));
  wclose(dict_);
  std::string a = folder_.File(".ixA");
  // The record is 17 fixed bytes plus the 25-byte cut word and its NUL.
  EXPECT_EQ(a.size(), 68u + 17 + 25 + 1);
  EXPECT_EQ(a.substr(68 + 17), w25 + std::string(1, '\0'));
}

TEST_P(DictioTest, RemovedSlotsAreReused) {
  int32_t id = 0;
  // firstref plus 2 blocks of 7 slots hold exactly 15 references.
  for (int32_t r = 1; r <= 15; ++r) id = wadd(dict_, "WORD", r);  // firstref, two full blocks
  EXPECT_EQ(wsub(dict_, id, 4), 1);
  EXPECT_EQ(wsub(dict_, id, 99), -2);
  wadd(dict_, "WORD", 16);  // into the emptied slot of the older block, no new block
  EXPECT_EQ(dict_.bfile.Size(), 4 + 2 * 32);
  EXPECT_EQ(wsub(dict_, id, 1), 1);  // firstref emptied...
  wadd(dict_, "WORD", 17);           // ...and taken again
  // The list reads firstref, then the head block (9 to 15), then the older block, where 16 took
  // the slot freed by 4.
  EXPECT_EQ(Refs(id), (std::vector<int32_t>{17, 9, 10, 11, 12, 13, 14, 15, 2, 3, 16, 5, 6, 7, 8}));
  wadd(dict_, "WORD", 18);  // no free slot left: a new head block
  EXPECT_EQ(dict_.bfile.Size(), 4 + 3 * 32);
  // The new block becomes the head, so 18 follows firstref directly.
  EXPECT_EQ(Refs(id)[1], 18);
}

TEST_P(DictioTest, DuplicateReferencesAreStoredAndRemovedOneAtATime) {
  int32_t id = wadd(dict_, "TWICE", 5);
  wadd(dict_, "TWICE", 5);
  EXPECT_EQ(Refs(id), (std::vector<int32_t>{5, 5}));
  EXPECT_EQ(wsub(dict_, id, 5), 1);
  EXPECT_EQ(Refs(id), (std::vector<int32_t>{5}));
}

TEST_P(DictioTest, IgnoredWordsKeepTheirRecordButNoReferences) {
  int32_t id = wadd(dict_, "THE", 1);
  wadd(dict_, "THE", 2);
  EXPECT_EQ(wstatus(dict_, "THE", 'I'), 1);
  EXPECT_EQ(wlook(dict_, "THE"), -1);
  EXPECT_EQ(wadd(dict_, "THE", 3), id);
  EXPECT_EQ(wstatus(dict_, "NOTHERE", 'I'), -2);
  EXPECT_EQ(wlook(dict_, "NOTHERE"), 0);
  char matched[kMaxWordLength + 1];
  EXPECT_EQ(wplook(dict_, "TH", 2, matched, true), -1);
  wclose(dict_);
  std::string a = folder_.File(".ixA");
  EXPECT_EQ(a.size(), 68u + 17 + 4);  // NOTHERE was not created
  // Marking a word with 'I' zeroes both firstblock and firstref but keeps the record.
  EXPECT_EQ(a.substr(68, 17), "I" + Be4(0) + Be4(0) + Be4(0) + Be4(0));
  EXPECT_EQ(folder_.File(".ixB").size(), 4u + 32);  // the old block stays, unreachable
}

TEST_P(DictioTest, LookupsAreCaseSensitive) {
  int32_t upper = wadd(dict_, "WORD", 1);
  int32_t lower = wadd(dict_, "word", 2);
  EXPECT_NE(upper, lower);
  EXPECT_EQ(wlook(dict_, "Word"), 0);
  // Lowercase w is 33 + 22 and o is 33 + 14, giving 2082.
  EXPECT_EQ(prefix("word"), 37 * 55 + 47);  // beyond the 1369 chains of uppercase words
}

}  // namespace
}  // namespace quor
