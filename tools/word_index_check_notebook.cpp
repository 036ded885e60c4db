// CheckWordIndex: the word index check on a notebook's files. Apart from the byte checks because
// the page store's and the engine's layout constants share names.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "search/core/run_engine.h"
#include "store/file_set.h"
#include "store/quordb.h"
#include "tools/quortool.h"
#include "tools/word_index_check.h"

namespace quor {

namespace {

// The whole file, or std::nullopt when it cannot be read.
std::optional<std::string> ReadIndexFile(const std::string& path) {
  // The file is opened in binary mode so its bytes reach the layout check unchanged. A file that
  // cannot be opened gives std::nullopt.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  // A stream error while copying gives std::nullopt, so the caller reports the file as unreadable
  // instead of checking part of it.
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

// Maps each readable page key to its PageIndexWords. If the notebook cannot be opened, the map is
// empty, and the file check then reports every reference as naming a page that does not exist.
std::map<int32_t, std::vector<std::string>> PageWords(const std::string& dir) {
  std::map<int32_t, std::vector<std::string>> pages;
  QuorDB db;
  try {
    // The notebook is opened without its lock, so the check can run beside other work on the
    // notebook.
    db.OpenQuor(QuorBase(dir), /*DoLock=*/false);
  } catch (const QuorError&) {
    return pages;
  }
  // Keys run from 1 to db.Last(). Keys whose page does not exist get no entry, so a reference to
  // them is a fault.
  for (int32_t key = 1; key <= db.Last(); ++key) {
    if (!db.Exists(key)) continue;
    try {
      db.SeekQuor(key);
      pages[key] = PageIndexWords(key, db.Title(), db.Text(), db.Encrypted());
    } catch (const QuorError&) {
      // A page that cannot be read is a fault of the data file, listed by its own check.
    }
  }
  // This is reached whenever opening succeeded, because each page's QuorError is caught inside the
  // loop.
  db.CloseQuor();
  return pages;
}

}  // namespace

// The leftover checks come first and never stop the run. Only a missing or unreadable index file
// ends it early, and the leftover lines are already in the report by then.
WordIndexReport CheckWordIndex(const std::string& dir_arg) {
  const std::string dir = DirValue(dir_arg);
  WordIndexReport report;

  // Leftovers of runs that died.
  const std::string command_file = dir + "in.txt";
  // A command file that no engine is working on counts as a fault, not as harmless, because its
  // changes are not yet in the word index.
  if (FileExists(command_file) && !EngineAtWork(command_file)) {
    report.faults.push_back(
        "word index: in.txt holds changes that never reached the word index (its program ended "
        "before the engine ran); the next opening of the notebook carries them out");
  }
  // While the marker exists, the rebuild's new files belong to the rebuild being finished, so they
  // are listed only when there is no marker.
  if (FileExists(FileSetPath(dir, kWordIndexSet.marker))) {
    report.faults.push_back("word index: " + std::string(kWordIndexSet.marker) +
                            ": a rebuild of the word index stopped while its files were being "
                            "put in place; the next opening of the notebook finishes it");
  } else {
    for (const FileSetMember& m : kWordIndexSet.members) {
      if (FileExists(FileSetPath(dir, m.new_name))) {
        report.harmless.push_back(std::string(m.new_name) +
                                  ": left by a rebuild of the word index that did not finish; "
                                  "the old index is whole (removed at the next opening)");
      }
    }
  }
  // With ec, an unreadable directory does not throw; the loop then sees no entries.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // Scratch names match by prefix: in.txt.tmp*, quor-rebuild-*, and quor-rebuild.* ending in
    // ".tmp".
    if (name.rfind("in.txt.tmp", 0) == 0 || name.rfind("quor-rebuild-", 0) == 0 ||
        (name.rfind("quor-rebuild.", 0) == 0 && name.size() > 4 &&
         name.compare(name.size() - 4, 4, ".tmp") == 0)) {
      report.harmless.push_back(name +
                                ": a scratch file of a word index run that did not finish "
                                "(removed at the next opening)");
    }
  }

  const std::string base = QuorBase(dir);
  std::optional<std::string> a = ReadIndexFile(base + ".ixA");
  std::optional<std::string> b = ReadIndexFile(base + ".ixB");
  std::optional<std::string> c = ReadIndexFile(base + ".ixC");
  // Only the first missing file is named, in the order ixA, ixB, ixC.
  if (!a || !b || !c) {
    report.faults.push_back("word index: " +
                            std::string(!a   ? "quor.ixA"
                                        : !b ? "quor.ixB"
                                             : "quor.ixC") +
                            " is missing or cannot be read");
    return report;
  }
  // The pages are read only after all three index files were read.
  WordIndexReport files = CheckWordIndexFiles(*a, *b, *c, PageWords(dir));
  report.faults.insert(report.faults.end(), files.faults.begin(), files.faults.end());
  report.harmless.insert(report.harmless.end(), files.harmless.begin(), files.harmless.end());
  // The counts come only from the file check; leftovers do not change them.
  report.words = files.words;
  report.references = files.references;
  return report;
}

}  // namespace quor
