// Repairing a damaged notebook (a data file cut short or overwritten, a damaged index): every page
// whose last good copy can be read is kept, and what was lost is said.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

struct RepairReport {
  int32_t kept = 0;  // pages in the repaired notebook
  // Pages kept with an older copy, because the newest one cannot be read; one line each.
  std::vector<std::string> older;
  // Pages of which no copy can be read; one line each.
  std::vector<std::string> lost;
  // Other changes: chain links cut, a new home page, a file header made anew; one line each.
  std::vector<std::string> changes;
  int64_t unreadable_bytes = 0;  // bytes of the data file that belong to no readable copy
  bool damaged = false;          // anything to repair at all
};

// Builds a repaired data file and index from damaged ones (the index may be missing). Pure and
// exception-free (beyond std::bad_alloc) for any input.
//
// Each page keeps the copy its index entry names when that copy can be read whole; otherwise the
// last readable copy of it that lies before (the version stored before the damaged one), stored
// again as an ordinary page. A page whose entry is 0 stays deleted. Where the index ends before a
// page's entry (or is missing), the last readable copy in state A or P of that page counts. Chain
// links to pages that are not kept, or that do not agree both ways, are cut. Last stays at least
// as high as every record number found, so numbers are never given out twice. False with *err
// when not a single page can be read.
bool BuildRepaired(std::string_view data, std::optional<std::string_view> index,
                   std::string* new_data, std::string* new_index, RepairReport* report,
                   std::string* err);

struct RepairResult {
  RepairReport report;
  std::string kept_data;   // where the damaged data file is kept ("" when nothing was repaired)
  std::string kept_index;  // where the damaged index is kept ("" when there was none)
};

// Repairs the notebook in `dir` under its lock: builds the repaired files, keeps the damaged ones
// beside them as quor.qdb.damaged and quor.ix0.damaged (or .damaged2, .damaged3, ...), and
// replaces the data file and the index as one set, as compaction does. A sound notebook is left
// alone (report.damaged false). Throws std::runtime_error with a clear message when the notebook
// is open elsewhere, nothing can be read, or a step fails (the notebook unchanged).
RepairResult RepairNotebook(const std::string& dir);

}  // namespace quor
