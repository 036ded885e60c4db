/*
 * Runs the manual backup command and the backup made before compaction. Each result's removed old
 * backups and problems go to standard error and its folder to standard output. A failed manual
 * backup becomes a runtime_error carrying the reason, while a failed compaction backup asks on the
 * terminal whether to go on without one.
 */
#include "tools/cmd_backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <iostream>

#include "tools/notebook_backup.h"
#include "tools/quortool.h"

namespace quor {
namespace {

constexpr std::size_t kMaxAnswerLength = 64;

// Asks a yes/no question on the controlling terminal; only "y" or "yes" is Yes. No without a
// terminal.
bool AskOnTerminal(const std::string& question) {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  (void)!::write(fd, question.data(), question.size());
  std::string answer;
  char c = 0;
  // The answer is read one byte at a time up to a line end and lowercased, with at most
  // kMaxAnswerLength characters kept, so long input cannot grow it.
  while (::read(fd, &c, 1) == 1 && c != '\n' && c != '\r') {
    if (answer.size() < kMaxAnswerLength) answer += static_cast<char>(std::tolower(c));
  }
  ::close(fd);
  return answer == "y" || answer == "yes";
}

void PrintNotes(const BackupResult& result) {
  for (const std::string& old : result.removed) std::cerr << "quortool: removed " << old << "\n";
  for (const std::string& problem : result.problems) std::cerr << "quortool: " << problem << "\n";
}

}  // namespace

int RunBackup(const std::vector<std::string>& args) {
  ExpectArgs(args, 1, 1);
  BackupResult result;
  try {
    result = BackupNotebookLocked(args[0], BackupKind::kManual, std::time(nullptr));
  } catch (const BackupError& e) {
    throw std::runtime_error("the backup could not be made (" + std::string(e.what()) + ")");
  }
  PrintNotes(result);
  std::cout << result.folder << std::endl;
  return kExitOk;
}

bool BackupBeforeCompaction(const std::string& dir) {
  try {
    const BackupResult result =
        MakeBackup(DirValue(dir), BackupKind::kCompaction, std::time(nullptr));
    PrintNotes(result);
    std::cout << "Backed up to " << result.folder << std::endl;
    return true;
  } catch (const BackupError& e) {
    std::cerr << "quortool: the backup before compaction could not be made (" << e.what()
              << ")" << std::endl;
  }
  // With no terminal the question counts as No, so an unattended compaction stops when its backup
  // fails.
  if (AskOnTerminal("Compact anyway, without a backup? [y/N] ")) return true;
  std::cerr << "quortool: nothing was compacted" << std::endl;
  return false;
}

}  // namespace quor
