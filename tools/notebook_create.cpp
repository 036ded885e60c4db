/*
 * Creates a new notebook. It refuses when any data, index or word index file already exists, then
 * makes the directory and writes the empty word index, the empty record index and a data file
 * holding only its header line. It then stores the welcome page through the store and makes it the
 * home page. A Cleanup object records each path before its file is made and unlinks them all if
 * anything throws, until Keep is called. CreateIndexedNotebook then rebuilds the word index and
 * returns a failure there as a reason, not an exception.
 */
#include "tools/notebook_create.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/index_files.h"
#include "search/core/reindex.h"
#include "store/quordb.h"
#include "store/record_format.h"
#include "tools/quortool.h"
#include "tools/welcome_page.h"

namespace quor {

namespace {

constexpr const char* kWordIndexExtensions[] = {".ixA", ".ixB", ".ixC"};

// Writes a new file that must not exist yet, flushed to disk.
void WriteNewFile(const std::string& path, std::string_view bytes) {
  // O_EXCL makes the open fail when the file exists, so a file made since the existence check is
  // never overwritten.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried. A write of zero bytes counts as failure, so the loop cannot
    // spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = errno;
      close(fd);
      throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
    }
    done += static_cast<size_t>(n);
  }
  // fsync puts the bytes on disk before the next file is made.
  if (fsync(fd) != 0) {
    int err = errno;
    close(fd);
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
  }
  close(fd);
}

// Removes the files a failed creation made, so that it can be tried again.
class Cleanup {
 public:
  void Add(std::string path) { paths_.push_back(std::move(path)); }
  void Keep() { paths_.clear(); }
  // Unlinks every recorded path and ignores errors, so a path whose file was never made is passed
  // over.
  ~Cleanup() {
    for (const std::string& p : paths_) unlink(p.c_str());
  }

 private:
  std::vector<std::string> paths_;
};

}  // namespace

void CreateNotebook(const std::string& dir) {
  const std::string dir_value = DirValue(dir);
  const std::string base = dir_value + "quor";
  const std::string data_path = base + std::string(kDataExtension);
  const std::string index_path = base + std::string(kIndexExtension);
  // A lock file alone is harmless (every open replaces it); any of these means a notebook.
  std::vector<std::string> all = {data_path, index_path};
  for (const char* ext : kWordIndexExtensions) all.push_back(base + ext);
  for (const std::string& path : all) {
    if (FileExists(path)) {
      throw std::runtime_error(dir_value + " already holds a notebook (" + path +
                               " exists); nothing was changed");
    }
  }
  std::error_code ec;
  // This succeeds when the directory already exists. It fails, for example, when a part of the
  // path is a plain file.
  std::filesystem::create_directories(dir_value, ec);
  if (ec)
    throw std::runtime_error("cannot create the directory " + dir_value + ": " + ec.message());

  Cleanup cleanup;
  // The word index first and the data file last: a data file means the notebook is complete
  // or being completed here.
  for (const char* ext : kWordIndexExtensions) cleanup.Add(base + ext);
  if (CreateEmptyIndex(base) != 0) {
    throw std::runtime_error("cannot create the word index files " + base + ".ixA, .ixB, .ixC");
  }
  // Each path is recorded before its file is written, so a partly written file is removed as well.
  cleanup.Add(index_path);
  WriteNewFile(index_path, "");
  cleanup.Add(data_path);
  WriteNewFile(data_path, FormatFileHeader(FileHeader{}) + std::string(kLineEnd));

  QuorDB db;
  try {
    db.OpenQuor(base, true);
    db.AddNew();
    db.SetTitle(kWelcomeTitle);
    db.SetText(kWelcomeText);
    db.Update();
    db.SetHomePage();
    db.CloseQuor();
  } catch (const QuorError& e) {
    // The store is closed before the exception leaves, and Cleanup's destructor then removes the
    // files.
    db.CloseQuor();
    std::string msg = e.what();
    // Each CRLF in the store's message becomes ": ", which puts it on one line; "a\r\nb" becomes
    // "a: b".
    for (size_t p; (p = msg.find("\r\n")) != std::string::npos;) msg.replace(p, 2, ": ");
    throw std::runtime_error("cannot store the welcome page: " + msg);
  }
  // Syncs the directory so that the new file names are on disk before the files are kept.
  SyncDirectory(dir_value);
  cleanup.Keep();
}

std::string CreateIndexedNotebook(const std::string& dir, const std::string& program_dir) {
  CreateNotebook(dir);
  try {
    // By now the notebook exists and stays in place; a failure here only means its words are not
    // indexed yet.
    RebuildWordIndex(DirValue(dir), program_dir);
  } catch (const std::exception& e) {
    std::string msg = e.what();
    for (size_t p; (p = msg.find("\r\n")) != std::string::npos;) msg.replace(p, 2, ": ");
    // An empty message is replaced by a general reason, because "" tells the caller that the
    // rebuild succeeded.
    return msg.empty() ? "the word index could not be rebuilt" : msg;
  }
  return "";
}

}  // namespace quor
