// The engine as a program, in a folder whose path has spaces, started the way the notebook
// starts it: the command line split by MakeArgcArgv and run without a shell.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/argv.h"
#include "engine/engine_test_util.h"
#include "engine/index_files.h"

extern char** environ;

namespace quor {
namespace {

using testing::Crlf;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Runs the program with these arguments; standard error goes to *err. Returns the exit status.
int Spawn(std::vector<std::string> args, const std::string& err_file, std::string* err) {
  // The pointers refer to the by-value copy `args`, which lives until the spawn has returned.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the child's descriptor 2 is redirected, to err_file, and the file is truncated on each
  // run, so *err holds just this run's standard error.
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // If the spawn fails, the function returns -1 and leaves *err unchanged.
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  *err = ReadFileBytes(err_file);
  // A child ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class QuorwdProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data folder has a space in its path, and each test starts with a new empty index at its
    // base "quor".
    data_ = dir_.path() + "data folder/";
    std::filesystem::create_directories(data_);
    ASSERT_EQ(CreateEmptyIndex(data_ + "quor"), 0);
  }
  // The command line as the notebook builds it, split into arguments.
  int RunLikeTheNotebook(const std::string& commands) {
    WriteFileBytes(data_ + "in.txt", Crlf(commands));
    // Each of the four parts is quoted, since the program path and the data paths may contain
    // spaces.
    std::string line = "\"" + engine_ + "\" \"" + data_ + "quor\" \"" + data_ + "in\" \"" +
                       data_ + "out\"";
    std::vector<std::string> args;
    EXPECT_EQ(MakeArgcArgv(line, &args), 4);
    // posix_spawn opens argv[0] as a file path, so only that argument is unquoted here. The others
    // reach the engine as MakeArgcArgv returned them.
    args[0] = UnquoteArgument(args[0]);
    return Spawn(args, dir_.path() + "err.txt", &err_);
  }
  TempDir dir_;
  std::string data_;
  std::string engine_ = std::string(QUOR_BIN_DIR) + "/quorwd";
  std::string err_;
};

TEST_F(QuorwdProcessTest, UpdateThenSearchThroughQuotedArguments) {
  ASSERT_EQ(RunLikeTheNotebook("$-\n$+\nGARDEN\nPLANT\n$U12\n\n"), 0) << err_;
  EXPECT_EQ(ReadFileBytes(data_ + "out.txt"), Crlf("$L\n0\n"));
  EXPECT_FALSE(std::filesystem::exists(data_ + "in.txt"));
  // The lowercase "plant" is reported as PLANT. The prefix search produces no report line but
  // still joins the AND.
  ASSERT_EQ(RunLikeTheNotebook("$X\nGARD? plant\n$L\n\n"), 0) << err_;
  EXPECT_EQ(ReadFileBytes(data_ + "out.txt"), Crlf("$X\nPLANT: 1 reference\n$L\n1\n12\n"));
  EXPECT_EQ(err_, "");
  // Unquoted arguments work as well.
  WriteFileBytes(data_ + "in.txt", Crlf("$W\nGARDEN\n$L\n"));
  // A fifth argument is accepted and ignored.
  EXPECT_EQ(Spawn({engine_, data_ + "quor", data_ + "in", data_ + "out", "extra"},
                  dir_.path() + "err.txt", &err_),
            0);
  EXPECT_EQ(ReadFileBytes(data_ + "out.txt"), Crlf("$L\n1\n12\n"));
}

TEST_F(QuorwdProcessTest, ExitStatuses) {
  // Exit 1 for too few arguments, 3 when the command file is missing, 4 when the index base does
  // not exist, and 2 when the answer folder is missing.
  EXPECT_EQ(Spawn({engine_, "a", "b"}, dir_.path() + "err.txt", &err_), 1);
  EXPECT_EQ(err_, "quorwd: Expected 3 arguments: dictionary, input, output\n");
  EXPECT_EQ(Spawn({engine_, data_ + "quor", data_ + "none", data_ + "out"},
                  dir_.path() + "err.txt", &err_),
            3);
  WriteFileBytes(data_ + "in.txt", "$L\r\n");
  EXPECT_EQ(Spawn({engine_, data_ + "nothing", data_ + "in", data_ + "out"},
                  dir_.path() + "err.txt", &err_),
            4);
  EXPECT_EQ(Spawn({engine_, data_ + "quor", data_ + "in", data_ + "missing/out"},
                  dir_.path() + "err.txt", &err_),
            2);
  // After the failures with statuses 4 and 2, the command file is still in place.
  EXPECT_TRUE(std::filesystem::exists(data_ + "in.txt"));
  // An emptied .ixB makes opening the index fail fatally, with exit status 1 and a message about
  // the hash table size.
  std::filesystem::resize_file(data_ + "quor.ixB", 0);
  EXPECT_EQ(Spawn({engine_, data_ + "quor", data_ + "in", data_ + "out"},
                  dir_.path() + "err.txt", &err_),
            1);
  EXPECT_NE(err_.find("hash table size"), std::string::npos);
}

}  // namespace
}  // namespace quor
