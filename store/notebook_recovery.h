// Putting a notebook's files right after an interrupted replacement, before it is used: the
// store's open does this with the lock held, and so does every tool that takes the lock.
#ifndef QUOR_STORE_NOTEBOOK_RECOVERY_H_
#define QUOR_STORE_NOTEBOOK_RECOVERY_H_

#include <string>
#include <string_view>

#include "store/file_set.h"

namespace quor {

// For the holder of the notebook's lock. Finishes or removes every interrupted replacement of the
// notebook's files in `dir` (see file_set.h). A new record index that an earlier version of the
// tools left waiting beside the data file it was made for ("quor.ix0.compact" without
// "quor.qdb.compact" and without a marker) is put in place when it fits the data file and the
// index does not; one that fits neither is kept as kKeptIndexName for quortool repair, never
// removed. Throws FileSetError when a step fails.
FileSetRecovery RecoverNotebook(const std::string& dir);

// For a program without the lock: when no other program holds it, takes it for a moment (the
// lock file DataDir + "quor.lck" must exist) and runs RecoverNotebook. Does nothing while the
// lock is held: its holder is at work and recovers at its own next open.
FileSetRecovery RecoverNotebookUnlessLocked(const std::string& dir);

// How long a reader without the lock waits for a replacement under way: this many tries, this
// far apart (two seconds in all).
inline constexpr int kBusyAttempts = 20;
inline constexpr unsigned kBusyWaitMicroseconds = 100000;

// The data directory of a store base name (DataDir + "quor"), or false when the base name is not
// the notebook's usual one.
bool NotebookDirOf(const std::string& quor_name, std::string* dir);

// Whether every entry of `index` that is not 0 names the start of a copy of its own page in state
// A or P in `data` (the header line only is looked at).
bool IndexFitsData(std::string_view data, std::string_view index);

inline constexpr std::string_view kKeptIndexName = "quor.ix0.kept";

// What to add to a message of the store that says the notebook's files are damaged (an open
// refused for the data file's content, a page that cannot be read): the way to repair it, with
// the data directory `data_dir`. Empty for every other failure (in use, no right to the files,
// a missing file, no such page).
std::string RepairAdvice(std::string_view message, std::string_view data_dir);

}  // namespace quor

#endif  // QUOR_STORE_NOTEBOOK_RECOVERY_H_
