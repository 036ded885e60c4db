// Compacting a notebook: dropping every copy of a page that is no longer current.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quor {

struct CompactResult {
  int32_t pages = 0;     // current pages kept
  int64_t dropped = 0;   // record copies dropped (deleted, older and stale copies)
  int64_t earlier_versions = 0;  // of them, earlier versions of pages kept (Page > History)
  int64_t old_size = 0;  // bytes of the data file before and after
  int64_t new_size = 0;
  bool finished_interrupted = false;  // an interrupted earlier compaction was completed instead
  bool cancelled = false;  // before_change said no: nothing was changed
};

// Builds the compacted data file and index from the old ones: the file header line unchanged,
// then the current copy of every page (the one its index entry names) byte for byte, in record
// number order, and an index of the same length naming the new positions. Pure; false with a
// reason in *err when an index entry does not name a readable copy of its page.
bool BuildCompacted(std::string_view data, std::string_view index, std::string* new_data,
                    std::string* new_index, int32_t* pages, std::string* err,
                    const std::function<void(int64_t done, int64_t total)>& progress = {});

// Compacts the notebook in `dir` under its lock: checks it (only harmless findings may be made),
// builds the new files, checks them, and replaces quor.qdb and quor.ix0 with them as one set
// (ReplaceDataFiles). The word index needs no change: record numbers stay. Throws
// std::runtime_error with a clear message when it is open in another program, has faults, or a
// step fails; the notebook is then unchanged, or (a failure after the commit point) complete on
// disk and put in place at its next open. `before_change` runs once the notebook has checked
// sound, with the lock held, just before anything is written (the backup before a compaction);
// when it returns false nothing is changed and the result says cancelled.
CompactResult CompactNotebook(
    const std::string& dir, const std::function<void(int64_t done, int64_t total)>& progress = {},
    const std::function<bool()>& before_change = {});

class QuorDB;

// Opens the notebook in `dir` with its lock (finishing or undoing an interrupted replacement
// first). Throws std::runtime_error with the tools' messages ("no notebook in", "is open in
// another program").
void OpenNotebookLocked(QuorDB* db, const std::string& dir);

// Replaces the data file and the record index of the notebook in `dir` (whose lock the caller
// holds) with these bytes, as one set: the new files quor.qdb.compact and quor.ix0.compact, the
// marker, the renames. Throws std::runtime_error; see CompactNotebook.
void ReplaceDataFiles(const std::string& dir, std::string_view new_data,
                      std::string_view new_index);

}  // namespace quor
