#include "engine/quorwd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_test_util.h"

namespace quor {
namespace {

using testing::Be4;
using testing::Crlf;
using testing::EngineFolder;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Four pages: 1 GROWING PLANT TREE THE, 2 GROW PLANT THE, 3 GROWN TREE STONE, 4 ALPHA; THE is
// ignored afterwards.
const char kPages[] =
    "$-\n$+\nGROWING\nPLANT\nTREE\nTHE\n$U1\n"
    "$-\n$+\nGROW\nPLANT\nTHE\nX\n$U2\n"
    "$-\n$+\nSTONE\nTREE\nGROWN\n$U3\n"
    "$+\n$-\n$+\nALPHA\n$U4\n"
    "$I\nTHE\n";

struct Row {
  const char* commands;
  const char* answer;
  const char* err = "";
};

class QuorwdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RunResult r = folder_.Run(kPages);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.answer, Crlf("$L\n0\n"));
  }
  void Check(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      testing::RunResult r = folder_.Run(row.commands);
      EXPECT_EQ(r.status, 0) << row.commands;
      EXPECT_EQ(r.answer, Crlf(row.answer)) << row.commands;
      EXPECT_EQ(r.err, row.err) << row.commands;
      EXPECT_TRUE(r.input_deleted);
    }
  }
  EngineFolder folder_;
};

TEST_F(QuorwdTest, ExpressionAnswers) {
  Check({
      {"$X\nPLANT\n$L\n", "$X\nPLANT: 2 references\n$L\n2\n1\n2\n"},
      {"$X\nGROW? AND PLANT\n$L\n", "$X\nPLANT: 2 references\n$L\n2\n1\n2\n"},
      {"$X\nGROW?\n$L\n", "$X\n$L\n3\n1\n2\n3\n"},
      {"$X\nALPHA\n$L\n", "$X\nALPHA: 1 reference\n$L\n1\n4\n"},
      // A OR B NOT C is (A OR B) NOT C; A OR B C is A OR (B AND C); (A OR B) C.
      {"$X\nTREE OR GROW NOT PLANT\n$L\n",
       "$X\nTREE: 2 references\nGROW: 1 reference\nPLANT: 2 references\n$L\n1\n3\n"},
      {"$X\nALPHA OR TREE GROWN\n$L\n",
       "$X\nALPHA: 1 reference\nTREE: 2 references\nGROWN: 1 reference\n$L\n2\n3\n4\n"},
      {"$X\n(TREE OR ALPHA) STONE\n$L\n",
       "$X\nTREE: 2 references\nALPHA: 1 reference\nSTONE: 1 reference\n$L\n1\n3\n"},
      {"$X\ngrow and plant\n$L\n", "$X\nGROW: 1 reference\nPLANT: 2 references\n$L\n1\n2\n"},
      {"$X\nGROW ?\n$L\n", "$X\nGROW: 1 reference\n$L\n1\n2\n"},
      // Words that cannot be searched do not restrict an AND.
      {"$X\nX AND PLANT\n$L\n", "$X\nX: ignored\nPLANT: 2 references\n$L\n2\n1\n2\n"},
      {"$X\nTHE\n$L\n", "$X\nTHE: ignored\n$L\n0\n"},
      {"$X\nNOWHERE\n$L\n", "$X\nNOWHERE: not found\n$L\n0\n"},
      {"$X\nNOWHERE OR PLANT\n$L\n", "$X\nNOWHERE: not found\nPLANT: 2 references\n$L\n2\n1\n2\n"},
      {"$X\nNOWHERE PLANT\n$L\n", "$X\nNOWHERE: not found\nPLANT: 2 references\n$L\n0\n"},
      {"$X\nTH? TREE\n$L\n", "$X\nTREE: 2 references\n$L\n0\n"},  // only ignored: empty
      // A leading operator takes the selection left by the lines before.
      {"$X\nAND PLANT\n$L\n", "$X\nPLANT: 2 references\n$L\n0\n"},
      {"$X\nOR PLANT\n$L\n", "$X\nPLANT: 2 references\n$L\n2\n1\n2\n"},
      {"$X\nNOT PLANT\n$L\n", "$X\nPLANT: 2 references\n$L\n0\n"},
      {"$X\nTREE\n$X\nNOT PLANT\n$L\n",
       "$X\nTREE: 2 references\n$X\nPLANT: 2 references\n$L\n1\n3\n"},
      {"$W\nTREE\n$X\nor ALPHA\n$L\n", "$X\nALPHA: 1 reference\n$L\n3\n1\n3\n4\n"},
  });
}

TEST_F(QuorwdTest, ExpressionErrorsAbandonTheRest) {
  Check({
      {"$X\n\n$L\n", "$X\n$L\n0\n", "Expected word or ("},
      {"$X\nPLANT AND\n$L\n", "$X\nPLANT: 2 references\n$L\n2\n1\n2\n", "Expected word or ("},
      {"$X\nPLANT OR OR TREE\n$L\n", "$X\nPLANT: 2 references\n$L\n2\n1\n2\n",
       "Expected word or ("},
      {"$X\n) PLANT\n$L\n", "$X\n$L\n0\n", "Expected word or ("},
      {"$X\n(PLANT OR ALPHA\n$L\n",
       "$X\nPLANT: 2 references\nALPHA: 1 reference\n$L\n3\n1\n2\n4\n", "Missing )"},
      // A third level: the pending operators complete with what they have.
      {"$X\nPLANT OR (TREE OR (GROW STONE))\n$L\n",
       "$X\nPLANT: 2 references\nTREE: 2 references\nGROW: 1 reference\n$L\n3\n1\n2\n3\n",
       "Expression too complicatedMissing )Missing )"},
      // The rest of a line after a closing parenthesis without its opening one is not read.
      {"$X\nALPHA ) TREE\n$L\n", "$X\nALPHA: 1 reference\n$L\n1\n4\n"},
  });
}

TEST_F(QuorwdTest, OtherSearchModes) {
  Check({
      {"$W\nPLANT\n$L\n", "$L\n2\n1\n2\n"},
      {"$W\nplant\n$L\n", "$L\n0\n"},  // the line as given, case-sensitive
      {"$W\nTHE\n$L\n", "$L\n0\n"},
      {"$?\nGRO\n$L\n", "$L\n3\n1\n2\n3\n"},
      {"$?\nGROWI\n$L\n", "$L\n1\n1\n"},
      {"$?\nGROWINGX\n$L\n", "$L\n0\n"},
      {"$?\nA\n$L\n", "$L\n0\n"},  // prefix chain of A alone: ALPHA is not in it
      {"$X\nA?\n$L\n", "$X\n$L\n0\n"},
      {"$W\nX\n$L\n", "$L\n0\n"},
      {"$R\n5\n3\n-2\n9\n0\n$L\n", "$L\n4\n-2\n3\n5\n9\n"},
      {"$R\n  +7 pages\nx\n0\n$L\n", "$L\n1\n7\n"},
      {"$R\n5\n3\n$L\n", "$L\n2\n5\n3\n"},  // not ended by 0: not sorted
      // Numbers of every width, down to the widest 32-bit ones.
      {"$R\n-99999999999\n2147483647\n-2147483647\n1000000000\n-1\n0\n$L\n",
       "$L\n5\n-2147483648\n-2147483647\n-1\n1000000000\n2147483647\n"},
  });
}

TEST_F(QuorwdTest, AnswerFileShapes) {
  Check({
      {"", "$L\n0\n"},
      {"$W\nPLANT\n", "$L\n0\n"},  // only $L reports a selection
      {"$L\n$X\nPLANT\n", "$L\n0\n"},
      {"$Q\n$X\nPLANT\n$L\n", "$Q\n"},
      {"$X\nPLANT\n$Z\n$\n$X\nTREE\n", "$X\nPLANT: 2 references\n$X\nTREE: 2 references\n$L\n0\n"},
  });
}

TEST_F(QuorwdTest, LongLinesArriveInPiecesOf127) {
  std::string words;
  while (words.size() < 200) words += "PLANT ";
  words.resize(200);  // 127 + 73 characters
  testing::RunResult r = folder_.Run("$X\n" + words + "\n$L\n");
  std::string plant = "PLANT: 2 references\n";
  std::string first, second;
  for (int i = 0; i < 21; ++i) first += plant;   // 21 whole words, then the P of the 22nd
  for (int i = 0; i < 11; ++i) second += plant;  // LANT, 11 whole words, PL
  EXPECT_EQ(r.answer, Crlf("$X\n" + first + "P: ignored\n$X\nLANT: not found\n" + second +
                           "PL: not found\n$L\n0\n"));

  // A piece of exactly 127 characters followed by the line end: an extra empty line, which in
  // mode X is an empty expression. 126 characters arrive whole, with CR LF or LF.
  std::string w127(127, 'B');
  r = folder_.Run("$X\n" + w127 + "\n$L\n");
  EXPECT_EQ(r.answer, Crlf("$X\n" + w127.substr(0, 25) + ": not found\n$X\n$L\n0\n"));
  EXPECT_EQ(r.err, "Expected word or (");
  std::string w126(126, 'B');
  r = folder_.Run("$X\n" + w126 + "\n$L\n", false);
  EXPECT_EQ(r.answer, Crlf("$X\n" + w126.substr(0, 25) + ": not found\n$L\n0\n"));
  r = folder_.Run("$X\r\n" + w126 + "\r\n$L\r\n", false);
  EXPECT_EQ(r.answer, Crlf("$X\n" + w126.substr(0, 25) + ": not found\n$L\n0\n"));
}

TEST(CommandReaderTest, Pieces) {
  struct Row {
    std::string text;
    std::vector<std::string> lines;
  } rows[] = {
      {"", {}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"\n\n", {"", ""}},
      {"a\rb\r\r\n", {"a\rb\r"}},
      {std::string(127, 'x') + "\r\n", {std::string(127, 'x'), ""}},
      {std::string(126, 'x') + "\r\n", {std::string(126, 'x')}},
      {std::string(300, 'x'), {std::string(127, 'x'), std::string(127, 'x'), std::string(46, 'x')}},
      {std::string("ab\0cd\nef", 8), {"ab", "ef"}},
  };
  for (const Row& row : rows) {
    CommandReader reader(row.text);
    std::vector<std::string> got;
    std::string_view line;
    while (reader.Next(&line)) got.emplace_back(line);
    EXPECT_EQ(got, row.lines) << row.text.size();
  }
}

// Index bytes after updates, derived by hand for a 17-entry table.
TEST(QuorwdUpdateTest, UpdateRemovesThenAddsInAscendingOrder) {
  EngineFolder f(17);
  // Unsorted after set with repeats and a one-character line: ALPHA then ZETA are appended.
  ASSERT_EQ(f.Run("$-\n$+\nZETA\nALPHA\nZETA\nQ\n$U7\n").status, 0);
  std::string a = f.File(".ixA");
  ASSERT_EQ(a.size(), 68u + 23 + 22);
  EXPECT_EQ(a.substr(68), "A" + Be4(0) + Be4(0) + Be4(0) + Be4(7) + std::string("ALPHA", 6) +
                              "A" + Be4(0) + Be4(0) + Be4(0) + Be4(7) + std::string("ZETA", 5));
  // ALPHA stays, ZETA loses 7, BETA gets it; the before set may hold words not in the index.
  ASSERT_EQ(f.Run("$-\nZETA\nALPHA\nGONE\n$+\nALPHA\nBETA\n$U7\n$W\nZETA\n$L\n").answer,
            Crlf("$L\n0\n"));
  a = f.File(".ixA");
  EXPECT_EQ(a.substr(68 + 23 + 13, 4), Be4(0));  // ZETA's firstref
  EXPECT_EQ(a.substr(68 + 23 + 22), "A" + Be4(0) + Be4(0) + Be4(0) + Be4(7) +
                                        std::string("BETA", 5));
  EXPECT_EQ(f.File(".ixB"), Be4(17));
  // Equal sets change nothing.
  std::string before = a;
  ASSERT_EQ(f.Run("$-\nALPHA\nBETA\n$+\nBETA\nALPHA\n$U7\n").status, 0);
  EXPECT_EQ(f.File(".ixA"), before);
}

TEST(QuorwdUpdateTest, ModeCommandsAddRemoveAndIgnore) {
  EngineFolder f(17);
  // A one-character line is skipped in a word set but entered in mode A.
  testing::RunResult r = f.Run(
      "$A5\nQ\nWORD\n$A6\nWORD\n$S5\nWORD\nNOTHERE\n$W\nWORD\n$L\n");
  EXPECT_EQ(r.answer, Crlf("$L\n1\n6\n"));
  std::string a = f.File(".ixA");
  EXPECT_EQ(a.substr(68, 19), "A" + Be4(0) + Be4(0) + Be4(0) + Be4(5) + std::string("Q", 2));
  r = f.Run("$I\nWORD\nNOTHERE\n$A9\nWORD\n$X\nWORD\n$L\n");
  EXPECT_EQ(r.answer, Crlf("$X\nWORD: ignored\n$L\n0\n"));
}

TEST(QuorwdLimitsTest, WordWithMoreThan2000References) {
  EngineFolder f(17);
  std::string cmds = "$+\n";
  for (int i = 1; i <= 2500; ++i) cmds += "$-\n$+\nMANY\n$U" + std::to_string(i) + "\n";
  ASSERT_EQ(f.Run(cmds).status, 0);
  testing::RunResult r = f.Run("$X\nMANY\n$L\n");
  // The first 2000 in storage order: firstref 1, then the newest blocks down to slot 3 of the
  // block that holds 499 to 505.
  std::string expect = "$X\nMANY: too many references\n$L\n2000\n1\n499\n500\n501\n502\n";
  for (int i = 506; i <= 2500; ++i) expect += std::to_string(i) + "\n";
  EXPECT_EQ(r.answer, Crlf(expect));
}

TEST(QuorwdLimitsTest, UnionOf2001IsCut) {
  EngineFolder f(17);
  std::string cmds = "$A0\n";
  for (int i = 1; i <= 1000; ++i) cmds += "$A" + std::to_string(i) + "\nLOW\n";
  for (int i = 1001; i <= 2001; ++i) cmds += "$A" + std::to_string(i) + "\nHIGH\n";
  cmds += "$X\nLOW OR HIGH\n$L\n";
  testing::RunResult r = f.Run(cmds);
  std::string expect = "$X\nLOW: 1000 references\nHIGH: 1001 references\n$L\n2000\n";
  for (int i = 1; i <= 2000; ++i) expect += std::to_string(i) + "\n";
  EXPECT_EQ(r.answer, Crlf(expect));
  EXPECT_EQ(r.err, "Too many references after OR");
}

TEST(QuorwdLimitsTest, ReferenceListOf2001) {
  EngineFolder f(17);
  std::string cmds = "$R\n";
  for (int i = 2001; i >= 1; --i) cmds += std::to_string(i) + "\n";
  testing::RunResult r = f.Run(cmds + "0\n$L\n");
  std::string expect = "$L\n2000\n";
  for (int i = 2; i <= 2001; ++i) expect += std::to_string(i) + "\n";
  EXPECT_EQ(r.answer, Crlf(expect));
  r = f.Run(cmds + "$L\n");  // not ended: still marked as overflowed
  EXPECT_EQ(r.answer, Crlf("$L\n0\n"));
}

TEST(QuorwdLimitsTest, WordSetOf10000LinesKeepsTheFirst) {
  EngineFolder f;
  std::string cmds = "$-\n$+\n";
  for (int i = 0; i < 10002; ++i) cmds += "W" + std::to_string(i) + "\n";
  cmds += "AFTERWARDS\n$A3\nADDED\n$U1\n$W\nW9999\n$L\n";
  testing::RunResult r = f.Run(cmds);
  EXPECT_EQ(r.err, "Too many words\n");  // once: the rest is skipped until a mode command
  EXPECT_EQ(r.answer, Crlf("$L\n1\n1\n"));
  EXPECT_EQ(f.Run("$W\nW10000\n$L\n$W\nADDED\n$L\n").answer, Crlf("$L\n0\n"));
  EXPECT_EQ(f.Run("$W\nADDED\n$L\n").answer, Crlf("$L\n1\n3\n"));
}

TEST(QuorwdDiagnosticsTest, TraceGoesToStandardOutputOnly) {
  EngineFolder f;
  testing::RunResult r = f.Run("$D\n$A5\nWORD\n$D\n$A6\nWORD\n");
  EXPECT_EQ(r.answer, Crlf("$L\n0\n"));
  EXPECT_EQ(r.out,
            "\n>> debugging on (0 words ignored)\n"
            ">> <<$A5>>\n>> command A, value 5\n"
            ">> <<WORD>>\n>> word id=64004\n"
            ">> <<$D>>\n>> command D, value 0\n");
  r = f.Run("$D\n$W\nWORD\n$L\n");
  EXPECT_NE(r.out.find(">> List items: 2\n"), std::string::npos);
  EXPECT_EQ(r.err, "quorwd: >> Input file has been processed and deleted\n");
}

TEST(QuorwdRunTest, StartUpFailures) {
  EngineFolder f;
  Console con;
  con.capture = true;
  std::string dir = f.Dir();
  // No command file: exit 3, the answer names it; nothing is deleted.
  EXPECT_EQ(RunQuorwd(f.Base(), dir + "none", dir + "out", con), kExitNoInput);
  EXPECT_EQ(ReadFileBytes(dir + "out.txt"), Crlf("-1\nNo input file: " + dir + "none.txt\n"));
  // No index: exit 4, the command file stays.
  WriteFileBytes(dir + "in.txt", "$L\r\n");
  EXPECT_EQ(RunQuorwd(dir + "other", "\"" + dir + "in\"", dir + "out", con), kExitNoDictionary);
  EXPECT_EQ(ReadFileBytes(dir + "out.txt"),
            Crlf("-1\nCannot open file " + dir + "other.ixA (dictionary error)\n"));
  std::filesystem::remove(f.Base() + ".ixC");
  EXPECT_EQ(RunQuorwd(f.Base(), dir + "in", dir + "out", con), kExitNoDictionary);
  EXPECT_EQ(ReadFileBytes(dir + "out.txt"),
            Crlf("-1\nCannot open file " + f.Base() + ".ixC (dictionary error)\n"));
  std::string long_name(125, 'n');
  EXPECT_EQ(RunQuorwd(long_name, dir + "in", dir + "out", con), kExitNoDictionary);
  EXPECT_EQ(ReadFileBytes(dir + "out.txt"),
            Crlf("-1\nFile name " + long_name + " is too long (dictionary error)\n"));
  EXPECT_TRUE(std::filesystem::exists(dir + "in.txt"));
  // No answer file: exit 2.
  EXPECT_EQ(con.err, "");
  EXPECT_EQ(RunQuorwd(f.Base(), dir + "in", dir + "no such folder/out", con), kExitNoOutput);
  EXPECT_EQ(con.err, "quorwd: Could not open output file: " + dir + "no such folder/out.txt\n");
}

TEST(QuorwdRunTest, TooFewArguments) {
  // The exact text is checked through the program in quorwd_process_test.
  const char* argv[] = {"quorwd", "a", "b"};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(QuorwdMain(3, const_cast<char**>(argv)), kExitFatal);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "quorwd: Expected 3 arguments: dictionary, input, output\n");
}

}  // namespace
}  // namespace quor
