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
  int64_t old_size = 0;  // bytes of the data file before and after
  int64_t new_size = 0;
  bool finished_interrupted = false;  // an interrupted earlier compaction was completed instead
};

// Builds the compacted data file and index from the old ones: the file header line unchanged,
// then the current copy of every page (the one its index entry names) byte for byte, in record
// number order, and an index of the same length naming the new positions. Pure; false with a
// reason in *err when an index entry does not name a readable copy of its page.
bool BuildCompacted(std::string_view data, std::string_view index, std::string* new_data,
                    std::string* new_index, int32_t* pages, std::string* err,
                    const std::function<void(int64_t done, int64_t total)>& progress = {});

// Compacts the notebook in `dir` under its lock: checks it (only stale copies may be found),
// builds the new files, checks them, writes them as quor.qdb.compact and quor.ix0.compact,
// flushes them to disk and renames them over quor.qdb and quor.ix0 (data file first). The word
// index needs no change: record numbers stay. A compaction interrupted between the two renames
// is finished by the next call. Throws std::runtime_error with a clear message (the notebook
// unchanged) when it is open in another program, has faults, or a step fails.
CompactResult CompactNotebook(
    const std::string& dir, const std::function<void(int64_t done, int64_t total)>& progress = {});

// The temporary files of a compaction, beside the notebook's files.
inline constexpr std::string_view kCompactSuffix = ".compact";

}  // namespace quor
