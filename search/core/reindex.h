// Rebuilding a notebook's word index from its pages, and the word search of the search box,
// for quortool and the window (File > Rebuild Word Index, the search box).

#ifndef QUOR_SEARCH_CORE_REINDEX_H_
#define QUOR_SEARCH_CORE_REINDEX_H_

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "search/core/index_state.h"
#include "search/core/run_engine.h"
#include "store/quordb.h"

namespace quor {

// A rebuild that could not be done; what() is the message to show. The old index is unchanged.
class ReindexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Called while the pages are read (pages_done of pages_total) and once more with
// pages_done == pages_total when the engine starts building.
using ReindexProgress = std::function<void(int32_t pages_done, int32_t pages_total)>;

struct ReindexOptions {
  EventPump events;                               // lets window events run during the engine run
  WarningSink warn = DefaultWarning;              // the engine client's messages
  std::chrono::milliseconds engine_wait{600000};  // the engine run's time limit
  // Hold the notebook's lock for the whole rebuild (quortool: the window must not change pages
  // or the index meanwhile). The window, which holds the lock itself, leaves it off.
  bool lock_notebook = false;
};

struct ReindexResult {
  int32_t pages = 0;      // pages indexed
  int32_t encrypted = 0;  // of them encrypted (title words only)
  std::size_t words = 0;  // word lines sent
};

// The command file of a rebuild: for every current page of the notebook in `data_dir`, in
// record number order, "$-", "$+", its words and "$U" with its number. Counts into *result.
// Throws ReindexError when the notebook cannot be read.
std::string ReindexCommands(const std::string& data_dir, const ReindexProgress& progress,
                            ReindexResult* result);

// Rebuilds the word index of the notebook in `data_dir` (ends with "/"), with the engine in
// `program_dir`: makes fresh empty index files under the new names of the word index file set
// ("quor-rebuild.ixA/.ixB/.ixC"), sends the words of every current page (title words; text
// words unless the page is encrypted) to ONE engine run on them (with its own command and
// answer files), and only when that run succeeded commits the set over data_dir +
// "quor.ixA/.ixB/.ixC" through its marker (see store/file_set.h); a command file left over from
// an earlier run is dropped then, as the new index holds every page. Throws ReindexError with a
// clear message on any failure; the old index stays then (or, once the marker is on disk, the
// next opening of the notebook finishes putting the new one in place).
// The notebook is read without its lock unless options.lock_notebook is set; with it, leftovers
// of interrupted file set replacements are dealt with first.
ReindexResult RebuildWordIndex(const std::string& data_dir, const std::string& program_dir,
                               const ReindexProgress& progress = {},
                               const ReindexOptions& options = {});

// The same with the notebook already open in `db` (with its lock: the window, quortool import).
ReindexResult RebuildWordIndex(QuorDB& db, const std::string& data_dir,
                               const std::string& program_dir, const ReindexProgress& progress,
                               const ReindexOptions& options);

// What RecoverWordIndex found.
struct WordIndexRecovery {
  std::vector<std::string> notes;  // what was finished or removed, one line each
  bool rebuild_needed = false;     // the word index must be rebuilt; `reason` says why
  std::string reason;
};

// For the holder of the notebook's lock, when it opens the notebook and before anything else:
// finishes or drops an interrupted rebuild of the word index (when its marker is there,
// RecoverFileSets finishes every set that has one), removes scratch files of runs that died,
// hands a command file left by a program that died to the engine (FinishLeftoverCommands), and
// looks at the word index files (WordIndexLooksWhole). Throws FileSetError when an interrupted
// replacement cannot be finished.
WordIndexRecovery RecoverWordIndex(const std::string& data_dir, const std::string& program_dir,
                                   const EventPump& events = {});

// The search of the search box: `text` as typed is converted to upper case and sent as one
// expression ("$X", the text, "$L"). ok is false when the search failed (the message went to
// the engine's warning sink).
struct SearchResult {
  bool ok = false;
  std::string query;                // the upper-case text sent
  int32_t count = -1;               // the engine's count (can exceed the references listed)
  std::vector<int32_t> references;  // at most kMaxResults, ascending
  std::string report;               // the per-word report, lines joined by ", "
};
SearchResult SearchWords(WordEngine& engine, std::string_view text);

// The directory of the running program, ending with "/" (where quorwd sits beside it).
std::string ProgramDirectory();

}  // namespace quor

#endif  // QUOR_SEARCH_CORE_REINDEX_H_
