// Damaged index files end the run with a fatal message, never a crash or an endless loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/engine_test_util.h"
#include "engine/quorwd.h"

namespace quor {
namespace {

using testing::Be4;
using testing::Crlf;
using testing::EngineFolder;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

class DamageTest : public ::testing::Test {
 protected:
  // One hash chain, so that every word lookup walks every record: PLANT (68) <- WORD (91).
  DamageTest() : folder_(1) {}
  void SetUp() override {
    ASSERT_EQ(folder_.Run("$A3\nPLANT\n$A1\nWORD\nWORD\n$A2\nWORD\n").status, 0);
    for (int r = 4; r <= 9; ++r) {
      ASSERT_EQ(folder_.Run("$A" + std::to_string(r) + "\nWORD\n").status, 0);
    }
  }
  // Overwrites bytes of an index file.
  void Patch(const char* ext, size_t offset, const std::string& bytes) {
    std::string path = folder_.Base() + ext;
    std::string data = ReadFileBytes(path);
    data.replace(offset, bytes.size(), bytes);
    WriteFileBytes(path, data);
  }
  void Truncate(const char* ext, size_t size) {
    std::filesystem::resize_file(folder_.Base() + ext, size);
  }
  void ExpectFatal(const std::string& commands, const std::string& message,
                   const std::string& answer = "") {
    testing::RunResult r = folder_.Run(commands);
    EXPECT_EQ(r.status, kExitFatal) << commands;
    EXPECT_EQ(r.err, message + "\n") << commands;
    EXPECT_EQ(r.answer, Crlf(answer));
    EXPECT_FALSE(r.input_deleted);
  }
  std::string Damaged(const char* ext, const std::string& what) {
    return "ERROR: Damaged word index file " + folder_.Base() + ext + ": " + what + "\n";
  }
  static constexpr size_t kPlant = 4;               // records follow the one-entry table
  static constexpr size_t kWord = kPlant + 17 + 6;  // PLANT\0 is 6 bytes
  EngineFolder folder_;
};

TEST_F(DamageTest, IntactFixtureAnswers) {
  EXPECT_EQ(folder_.Run("$W\nWORD\n$L\n").answer, Crlf("$L\n9\n1\n1\n2\n4\n5\n6\n7\n8\n9\n"));
}

TEST_F(DamageTest, WrongHashTableSize) {
  Patch(".ixB", 0, Be4(0));
  ExpectFatal("$L\n", Damaged(".ixB", "the hash table size 0 does not fit the word file"));
  Patch(".ixB", 0, Be4(0x7fffffff));
  ExpectFatal("$L\n", Damaged(".ixB", "the hash table size 2147483647 does not fit the word file"));
  Truncate(".ixB", 2);
  ExpectFatal("$L\n", Damaged(".ixB", "the hash table size 0 does not fit the word file"));
}

TEST_F(DamageTest, OffsetsOutsideTheirFiles) {
  Patch(".ixA", 0, Be4(999999));
  ExpectFatal("$W\nWORD\n$L\n",
              Damaged(".ixA", "word record offset 999999 is outside the records"));
  Patch(".ixA", 0, Be4(2));  // inside the hash table
  ExpectFatal("$A1\nNEW\n", Damaged(".ixA", "word record offset 2 is outside the records"));
  Patch(".ixA", 0, Be4(kWord));
  Patch(".ixA", kWord + 1, Be4(-5));
  ExpectFatal("$W\nPLANT\n", "Seek error on data file, offset -5\n");
  Patch(".ixA", kWord + 1, Be4(kPlant));
  Patch(".ixA", kWord + 9, Be4(70000));
  ExpectFatal("$W\nWORD\n", Damaged(".ixB", "block offset 70000 is outside the blocks"));
  ExpectFatal("$A10\nWORD\n", Damaged(".ixB", "block offset 70000 is outside the blocks"));
}

TEST_F(DamageTest, ChainsThatLoop) {
  Patch(".ixA", kPlant + 1, Be4(kWord));  // PLANT -> WORD -> PLANT ...
  ExpectFatal("$X\nOTHER\n$L\n", Damaged(".ixA", "a hash chain loops"));
  ExpectFatal("$-\n$+\nOTHER\n$U1\n", Damaged(".ixA", "a hash chain loops"));
  Patch(".ixA", kPlant + 1, Be4(0));
  // WORD's blocks: the newest at 36 points to the one at 4; make the old one point back.
  Patch(".ixB", 4, Be4(36));
  ExpectFatal("$W\nWORD\n", Damaged(".ixB", "a block chain loops"));
  ExpectFatal("$S77\nWORD\n", Damaged(".ixB", "a block chain loops"));
  Patch(".ixB", 4, Be4(0));
  Patch(".ixA", kPlant + 5, Be4(kPlant));  // PLANT's prefix chain points to itself
  Patch(".ixC", 4 * (37 * 16 + 12), Be4(kPlant));
  ExpectFatal("$?\nPL\n", Damaged(".ixA", "a prefix chain loops"));
}

TEST_F(DamageTest, TruncatedAndOverlongWords) {
  Truncate(".ixA", kWord + 17 + 2);  // WO of WORD left
  ExpectFatal("$W\nPLANT\n", "ERROR: End of file reading dictionary word (WO)\n");
  Patch(".ixA", kWord + 17, std::string(30, 'X'));
  ExpectFatal("$W\nPLANT\n",
              Damaged(".ixA", "the word at offset 27 is longer than 25 characters (" +
                                  std::string(25, 'X') + ")"));
}

TEST_F(DamageTest, AnswerKeepsWhatCameBefore) {
  Patch(".ixA", kWord + 9, Be4(70000));
  ExpectFatal("$X\nMISSING AND NOTHING\n$X\nWORD\n$X\nPLANT\n$L\n",
              Damaged(".ixB", "block offset 70000 is outside the blocks"),
              "$X\nMISSING: not found\nNOTHING: not found\n");
}

// Every length of each file: an error or an answer, never a crash or a hang.
TEST_F(DamageTest, EveryTruncationEndsInAnOrderlyWay) {
  for (const char* ext : {".ixA", ".ixB", ".ixC"}) {
    const std::string path = folder_.Base() + ext;
    const std::string whole = ReadFileBytes(path);
    size_t step = std::string(ext) == ".ixC" ? 97 : 1;
    for (size_t len = 0; len < whole.size(); len += step) {
      WriteFileBytes(path, whole.substr(0, len));
      testing::RunResult r =
          folder_.Run("$X\nPLANT OR WORD? OR NEW\n$A5\nNEW\nWORD\n$-\nWORD\n$+\nOTHER\n$U3\n$L\n");
      EXPECT_TRUE(r.status == kExitOk || r.status == kExitFatal) << ext << " " << len;
    }
    WriteFileBytes(path, whole);
  }
}

}  // namespace
}  // namespace quor
