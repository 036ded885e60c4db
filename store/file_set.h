// Replacing a set of a notebook's files as one change: the data file with its record index, or
// the three word index files. Standard library and POSIX only, so that every program of the
// notebook (the window, quortool, remind, quorwd) can use it.
//
// A replacement has one commit point, a small marker file:
//
//   1. the new files are written completely under their new names (FileSetMember::new_name),
//      in the order of the set's members;
//   2. CommitFileSet flushes them to disk, then writes the marker whole (under a temporary name,
//      flushed, renamed into place: it is complete or absent), then renames each new file over
//      the file it replaces, then removes the marker.
//
// Whoever opens the notebook next with its lock held calls RecoverFileSets first: a set whose
// marker exists is finished (its new files that are still there are renamed into place), and new
// files without a marker are removed (their replacement never reached its commit point, so the
// old files are whole). The old files are never removed before the marker is on disk, and a new
// file is never removed once it is.
//
// Marker layout (Windows-1252 text, CR LF line ends):
//   "QUORSET 1"
//   one line per member, in order: new name, one blank, target name (names without "/")
//   "END"
#ifndef QUOR_STORE_FILE_SET_H_
#define QUOR_STORE_FILE_SET_H_

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

// One file of a set: the name its new version is written under and the name it replaces, both
// in the notebook's data directory.
struct FileSetMember {
  std::string_view new_name;
  std::string_view target;
};

// A set of files that is only ever replaced as a whole.
struct FileSetKind {
  std::string_view what;    // for messages: "compaction"
  std::string_view marker;  // the marker's name in the data directory
  std::span<const FileSetMember> members;
};

// The data file and its record index (quortool compact, quortool repair, File > Compact).
inline constexpr FileSetMember kDataFileMembers[] = {{"quor.qdb.compact", "quor.qdb"},
                                                     {"quor.ix0.compact", "quor.ix0"}};
inline constexpr FileSetKind kDataFileSet{"compaction", "quor.qdb.set", kDataFileMembers};

// The three word index files (a rebuild of the word index).
inline constexpr FileSetMember kWordIndexMembers[] = {{"quor-rebuild.ixA", "quor.ixA"},
                                                      {"quor-rebuild.ixB", "quor.ixB"},
                                                      {"quor-rebuild.ixC", "quor.ixC"}};
inline constexpr FileSetKind kWordIndexSet{"word index rebuild", "quor.ixA.set",
                                           kWordIndexMembers};

// Every kind of set; RecoverFileSets looks after each.
inline constexpr FileSetKind kFileSets[] = {kDataFileSet, kWordIndexSet};

inline constexpr std::string_view kMarkerTempSuffix = ".tmp";

// A failed step. committed() tells whether the marker was already on disk: then the replacement
// is decided and the next RecoverFileSets finishes it, so the caller must not remove anything;
// otherwise the old files are untouched and the caller may DiscardFileSet.
class FileSetError : public std::runtime_error {
 public:
  FileSetError(const std::string& message, bool committed)
      : std::runtime_error(message), committed_(committed) {}
  bool committed() const { return committed_; }

 private:
  bool committed_;
};

// `dir` is the data directory, ending in "/" (or empty for the current directory).
std::string FileSetPath(const std::string& dir, std::string_view name);

// Before writing a set's new files: removes new files left by an earlier attempt that never
// reached its commit point. Throws FileSetError (not committed) when a marker of this kind is on
// disk (RecoverFileSets must run first) or a file cannot be removed.
void PrepareFileSet(const std::string& dir, const FileSetKind& kind);

// Commits a set whose new files are all written and closed: flushes them, writes the marker,
// renames them into place, removes the marker (each step flushed to disk before the next). The
// replaced files keep their permissions in the new ones. Throws FileSetError; see committed().
void CommitFileSet(const std::string& dir, const FileSetKind& kind);

// Removes the new files of a replacement given up before its commit point (never throws; does
// nothing while the kind's marker exists).
void DiscardFileSet(const std::string& dir, const FileSetKind& kind);

// What RecoverFileSets did, one line each ("finished an interrupted compaction: ...").
struct FileSetRecovery {
  std::vector<std::string> finished;  // sets rolled forward
  std::vector<std::string> removed;   // leftover new files removed
  bool changed() const { return !finished.empty() || !removed.empty(); }
};

// For the holder of the notebook's lock, before it reads or writes anything: finishes every set
// whose marker exists and removes new files without one. Throws FileSetError (committed) when a
// marker is damaged or a rename fails; nothing is removed then.
FileSetRecovery RecoverFileSets(const std::string& dir);

// Whether a set is committed but not yet finished (its marker exists): being put in place, or
// cut short, to be finished at the next open.
bool FileSetChangePending(const std::string& dir);

// Whether RecoverFileSets would find anything to do (a marker or a leftover new file).
bool FileSetLeftovers(const std::string& dir);

// The names of every leftover (markers, markers being written, new files), for reports.
std::vector<std::string> FileSetLeftoverNames(const std::string& dir);

// For readers without the lock. Opens the files `names` of `dir` read-only as one consistent
// set. A set whose marker is on disk is read as it will be once finished (its new files where
// they still wait), so a replacement cut short by a crash never keeps a reader out. Returns 0
// with the descriptors in *fds (in the order of names; the caller closes them), kFileSetBusy
// when the files changed while they were being opened (nothing open; try again a little later),
// or the errno of a file that cannot be opened (*failed_name says which).
inline constexpr int kFileSetBusy = -1;
int OpenFileSetConsistently(const std::string& dir, const std::vector<std::string>& names,
                            std::vector<int>* fds, std::string* failed_name);

// Parses a marker's text; false when it is not a whole marker.
bool ParseFileSetMarker(std::string_view text, std::vector<std::pair<std::string, std::string>>* out);
std::string FormatFileSetMarker(const FileSetKind& kind);

}  // namespace quor

#endif  // QUOR_STORE_FILE_SET_H_
