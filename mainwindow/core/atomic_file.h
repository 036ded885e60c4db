// Replacing a whole file so that readers never see half of it.
//
// The settings file, "reminder.kzd" and the reminder scanner's files are read by another program
// (or by the next start) as soon as they exist. They are therefore written under a temporary name
// in the same directory, flushed to disk, and only then renamed over the real name: a crash leaves
// either the old file or the new one, never a mixture.
#ifndef QUOR_MAINWINDOW_CORE_ATOMIC_FILE_H_
#define QUOR_MAINWINDOW_CORE_ATOMIC_FILE_H_

#include <stdexcept>
#include <string>
#include <string_view>

namespace quor {

// A file could not be written. what() is a full sentence naming the file and the system's reason,
// for example "Could not write /data/quor.ini: No space left on device".
class AtomicFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `contents` to `path`, replacing any earlier file there. The bytes go to a temporary file
// beside `path` (same directory, name `path` + ".tmp" + process id), are synced to disk, and the
// temporary file is renamed to `path`; the directory is synced afterwards. On failure the
// temporary file is removed, `path` is left as it was, and AtomicFileError is thrown.
// `FileSync::kNone` leaves out both syncs, for files made again from the notebook whenever they
// are shown: a crash may then lose the new file, never leave a part of it.
enum class FileSync { kToDisk, kNone };
void WriteFileAtomic(const std::string& path, std::string_view contents,
                     FileSync sync = FileSync::kToDisk);

// The temporary name WriteFileAtomic uses for `path` in this process.
std::string TemporaryNameFor(const std::string& path);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_ATOMIC_FILE_H_
