// quortool's word index subcommands: rebuilding the word index and searching it.
#pragma once

#include <string>
#include <vector>

namespace quor {

// Before a command reads or writes the notebook in `dir`: when the notebook's lock is free, holds
// it while RecoverWordIndex deals with what a run that died left behind (an interrupted file set
// replacement, a command file of the word index engine), noting on standard error what it did.
// A word index that must be rebuilt is rebuilt then, with a note, unless `rebuild` is false (the
// command rebuilds it itself). Does nothing when there is no notebook in `dir` or another program
// has it open (that program has done the same). Throws std::runtime_error when an interrupted
// replacement cannot be finished.
void RecoverBeforeCommand(const std::string& dir, bool rebuild);

int RunReindex(const std::vector<std::string>& args);  // reindex DIR
int RunSearch(const std::vector<std::string>& args);   // search DIR "words"

}  // namespace quor
