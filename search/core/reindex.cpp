#include "search/core/reindex.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/index_files.h"
#include "search/core/words1.h"
#include "store/quordb.h"

namespace quor {

namespace {

constexpr std::array<const char*, 3> kIndexExtensions = {".ixA", ".ixB", ".ixC"};

// The new index is built beside the old one under this base name and renamed into place.
constexpr const char* kRebuildBase = "quor-rebuild";

void RemoveFiles(const std::string& base) {
  for (const char* ext : kIndexExtensions) KillFile(base + ext);
}

bool SyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Holds the new index files until they are renamed into place; removes them otherwise.
class TempIndex {
 public:
  explicit TempIndex(std::string base) : base_(std::move(base)) { RemoveFiles(base_); }
  ~TempIndex() {
    if (!kept_) RemoveFiles(base_);
  }
  const std::string& base() const { return base_; }
  void Keep() { kept_ = true; }

 private:
  std::string base_;
  bool kept_ = false;
};

// Opens the notebook or throws ReindexError with the store's message.
void OpenNotebook(QuorDB* db, const std::string& data_dir, bool lock) {
  try {
    db->OpenQuor(data_dir + "quor", lock);
  } catch (const QuorError& e) {
    throw ReindexError(e.what());
  }
}

// The commands of every page of the open notebook `db` (closed on a failure).
std::string PageCommands(QuorDB& db, const ReindexProgress& progress, ReindexResult* result) {
  std::string commands;
  const int32_t last = db.Last();
  try {
    for (int32_t key = 1; key <= last; ++key) {
      if (progress && (key % 256 == 0)) progress(key, last);
      if (!db.Exists(key)) continue;
      db.SeekQuor(key);
      std::string words = TitleWords(db.Title() + EndMark);
      if (db.Encrypted()) {
        ++result->encrypted;
      } else {
        words += TextWords(db.Text() + EndMark);
      }
      std::vector<std::string> lines = WordListLines(words);
      result->words += lines.size();
      commands += UpdateCommandText({}, lines, key);
      ++result->pages;
    }
  } catch (const QuorError& e) {
    db.CloseQuor();
    throw ReindexError(std::string("The word index was not rebuilt.\r\n") + e.what());
  }
  if (progress) progress(last, last);
  return commands;
}

}  // namespace

std::string ReindexCommands(const std::string& data_dir, const ReindexProgress& progress,
                            ReindexResult* result) {
  QuorDB db;
  OpenNotebook(&db, data_dir, false);
  std::string commands = PageCommands(db, progress, result);
  db.CloseQuor();
  return commands;
}

ReindexResult RebuildWordIndex(const std::string& data_dir, const std::string& program_dir,
                               const ReindexProgress& progress, const ReindexOptions& options) {
  ReindexResult result;
  const std::string base = data_dir + "quor";
  // With the lock asked for, the notebook stays open (and locked) until the new index is in place.
  QuorDB db;
  OpenNotebook(&db, data_dir, options.lock_notebook);
  const std::string commands = PageCommands(db, progress, &result);
  struct Closer {
    QuorDB& db;
    ~Closer() { db.CloseQuor(); }
  } closer{db};
  if (!options.lock_notebook) db.CloseQuor();

  TempIndex temp(data_dir + kRebuildBase);
  if (CreateEmptyIndex(temp.base()) != 0) {
    throw ReindexError("The word index was not rebuilt.\r\nCould not create the index files " +
                       temp.base() + ".ixA, .ixB and .ixC.");
  }

  std::string messages;
  WordEngine engine(program_dir, data_dir);
  engine.SetDictionary(temp.base());
  engine.SetEvents(options.events);
  engine.SetWarning([&messages](const std::string& text) {
    if (!messages.empty()) messages += "\r\n";
    messages += text;
  });
  engine.SetTimeouts(kCommandFileWait, options.engine_wait);
  const std::string failed = "The word index was not rebuilt; the old index is unchanged.\r\n";
  if (!engine.RunCommands(commands)) throw ReindexError(failed + messages);
  Answer answer = engine.ReadAnswer();
  if (!answer.ok) throw ReindexError(failed + messages);
  if (answer.count < 0) {
    throw ReindexError(failed + "Error code " + std::to_string(answer.count) + "\r\n" +
                       answer.error);
  }
  int status = engine.WaitForEngine();
  if (status != 0) {
    throw ReindexError(failed + "The word index engine ended with exit status " +
                       std::to_string(status) + ".");
  }

  // The engine has closed the files; make them durable before they replace the old index.
  for (const char* ext : kIndexExtensions) {
    if (!SyncPath(temp.base() + ext, O_RDONLY)) {
      throw ReindexError(failed + "Could not write " + temp.base() + ext + " to disk.");
    }
  }
  temp.Keep();
  for (const char* ext : kIndexExtensions) {
    std::error_code ec;
    std::filesystem::rename(temp.base() + ext, base + ext, ec);
    if (ec) {
      throw ReindexError("The word index could not be put in place: " + base + ext + ": " +
                         ec.message() + "\r\nRun the rebuild again.");
    }
  }
  SyncPath(data_dir.empty() ? "." : data_dir, O_RDONLY | O_DIRECTORY);
  return result;
}

SearchResult SearchWords(WordEngine& engine, std::string_view text) {
  SearchResult result;
  result.query = UpperCase1252(text);
  engine.WordSearch(result.query, &result.report);
  result.count = engine.ResultCount;
  result.references = engine.ResultList;
  result.ok = engine.ResultCount >= 0;
  return result;
}

std::string ProgramDirectory() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  std::string dir = exe.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace quor
