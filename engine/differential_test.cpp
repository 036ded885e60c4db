// The mapped index files with their shortcuts against plain reads and writes at each offset:
// generated command files must leave the same answer and the same index bytes on both paths.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/engine_test_util.h"

namespace quor {
namespace {

using testing::EngineFolder;

// Words that are prefixes of one another, case variants, bytes above 127, and words longer than
// kMaxWordLength: the 26-letter and 29-letter words cut to the same 25 bytes as the 25-letter one.
const std::vector<std::string> kWords = {
    "AB", "ABC", "A", "B", "GROW", "GROWING", "GROWN", "GRO", "grow", "PLANT", "PLANTS",
    "TREE", "1000", "3.14", "A/B", "\xC9T\xC9", "ZZ", "Z9", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "ABCDEFGHIJKLMNOPQRSTUVWXYQQQQ", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ALPHA", "BETA", "GAMMA",
    "DELTA", "THE", "AND1", "OR2", "WORD", "word", "W0RD", "abc", "6A", "QUOR", "NOTE"};

// Output depends only on the seed, so a failing seed and run rebuild the command file that the
// assertions print.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  const std::string& Word() { return kWords[static_cast<size_t>(Pick(static_cast<int>(kWords.size())))]; }
  // One time in twelve this gives -1, 0 or 1; otherwise 1..40, so references repeat across words.
  std::string Ref() { return std::to_string(Pick(12) == 0 ? Pick(3) - 1 : 1 + Pick(40)); }

  // Builds 1 to 6 words, each maybe preceded by any of the eight pieces (unbalanced parentheses
  // and "?" among them) and followed by one of the first four, so expressions may be unbalanced or
  // end in an operator.
  std::string Expression() {
    static const char* ops[] = {" AND ", " OR ", " NOT ", " ", " and ", " (", ") ", "?"};
    std::string x;
    int n = 1 + Pick(6);
    for (int i = 0; i < n; ++i) {
      if (Pick(3) == 0) x += ops[Pick(8)];
      x += Word();
      if (Pick(6) == 0) x += "?";
      x += ops[Pick(4)];
    }
    return x;
  }

  std::string CommandFile() {
    std::string c;
    int blocks = 1 + Pick(30);
    for (int b = 0; b < blocks; ++b) {
      // Cases 0 to 2 (a third of blocks) give an update. The others give add, subtract, a word
      // search sometimes preceded by an ignore, a prefix search, an expression, or a reference
      // list ended by 0.
      switch (Pick(9)) {
        case 0:
        case 1:
        case 2: {
          c += "$-\n";
          for (int i = Pick(6); i > 0; --i) c += Word() + "\n";
          c += "$+\n";
          for (int i = Pick(20); i > 0; --i) c += Word() + "\n";
          c += "$U" + Ref() + "\n";
          break;
        }
        case 3:
          c += "$A" + Ref() + "\n";
          for (int i = 1 + Pick(5); i > 0; --i) c += Word() + "\n";
          break;
        case 4:
          c += "$S" + Ref() + "\n";
          for (int i = 1 + Pick(5); i > 0; --i) c += Word() + "\n";
          break;
        case 5:
          if (Pick(4) == 0) c += "$I\n" + Word() + "\n";
          c += "$W\n" + Word() + "\n";
          break;
        case 6:
          // substr clamps, so "A" stays "A" whatever the length asked for.
          c += "$?\n" + Word().substr(0, static_cast<size_t>(1 + Pick(3))) + "\n";
          break;
        case 7:
          c += "$X\n" + Expression() + "\n";
          break;
        default:
          c += "$R\n";
          for (int i = Pick(5); i > 0; --i) c += Ref() + "\n";
          c += "0\n";
          break;
      }
    }
    // One file in four ends with $L, one with $Q, and the rest just end.
    int end = Pick(4);
    if (end == 0) c += "$L\n";
    if (end == 1) c += "$Q\n";
    return c;
  }

 private:
  std::mt19937 rng_;
};

TEST(DifferentialTest, MappedAndDirectPathsGiveTheSameBytes) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Generator gen(seed);
    // Even seeds use a 7-entry hash table, so chains grow long; odd seeds use 101.
    int32_t hash_size = seed % 2 == 0 ? 7 : 101;
    EngineFolder mapped(hash_size, false);
    EngineFolder direct(hash_size, true);
    // Both folders keep their index across the eight runs, so later runs work on what earlier runs
    // wrote on each path.
    for (int run = 0; run < 8; ++run) {
      std::string commands = gen.CommandFile();
      testing::RunResult a = mapped.Run(commands);
      testing::RunResult b = direct.Run(commands);
      ASSERT_EQ(a.status, 0) << a.err;
      ASSERT_EQ(a.status, b.status);
      ASSERT_EQ(a.answer, b.answer) << "seed " << seed << " run " << run << "\n" << commands;
      ASSERT_EQ(a.err, b.err);
      // After each run the whole index files are compared, not only the answers.
      for (const char* ext : {".ixA", ".ixB", ".ixC"}) {
        ASSERT_EQ(mapped.File(ext), direct.File(ext))
            << ext << " seed " << seed << " run " << run << "\n" << commands;
      }
    }
  }
}

}  // namespace
}  // namespace quor
