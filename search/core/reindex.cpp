#include "search/core/reindex.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/index_files.h"
#include "search/core/words1.h"
#include "store/file_set.h"
#include "store/quordb.h"

namespace quor {

namespace {

constexpr std::array<const char*, 3> kIndexExtensions = {".ixA", ".ixB", ".ixC"};

// The new index is built beside the old one under this base name (the new names of the word
// index file set) and committed into place through the set's marker. Its engine run exchanges
// its own command and answer files, so a rebuild's commands never mix with the notebook's.
constexpr const char* kRebuildBase = "quor-rebuild";
constexpr const char* kRebuildCommandFile = "quor-rebuild-in.txt";
constexpr const char* kRebuildAnswerFile = "quor-rebuild-out.txt";

// Files a run that died can leave that hold nothing anyone needs.
std::vector<std::string> ScratchFiles(const std::string& data_dir) {
  std::vector<std::string> names = {data_dir + kRebuildCommandFile, data_dir + kRebuildAnswerFile};
  for (const char* ext : kIndexExtensions) {
    names.push_back(data_dir + kRebuildBase + ext + ".tmp");  // CreateEmptyIndex's temporaries
  }
  return names;
}

bool IsCommandFileTemporary(const std::string& name) {
  // WordEngine writes "in.txt.tmp" + its process id, and renames it.
  return name.rfind("in.txt.tmp", 0) == 0 ||
         name.rfind(std::string(kRebuildCommandFile) + ".tmp", 0) == 0;
}

// Opens the notebook or throws ReindexError with the store's message.
void OpenNotebook(QuorDB* db, const std::string& data_dir, bool lock) {
  try {
    db->OpenQuor(data_dir + "quor", lock);
  } catch (const QuorError& e) {
    throw ReindexError(e.what());
  }
}

// The commands of every page of the open notebook `db`.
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
    throw ReindexError(std::string("The word index was not rebuilt.\r\n") + e.what());
  }
  if (progress) progress(last, last);
  return commands;
}

// Finishes a rebuild that reached its marker, or drops the new files of one that did not. Only
// the word index set is looked at unless its marker is there: the notebook's own opening deals
// with the data file's set, which has cases of its own.
FileSetRecovery RecoverWordIndexSet(const std::string& data_dir) {
  if (std::filesystem::exists(FileSetPath(data_dir, kWordIndexSet.marker))) {
    return RecoverFileSets(data_dir);
  }
  FileSetRecovery r;
  for (const FileSetMember& m : kWordIndexSet.members) {
    if (std::filesystem::exists(FileSetPath(data_dir, m.new_name))) {
      r.removed.push_back("removed " + std::string(m.new_name) +
                          ", left by a rebuild of the word index that did not finish");
    }
  }
  DiscardFileSet(data_dir, kWordIndexSet);
  return r;
}

}  // namespace

std::string ReindexCommands(const std::string& data_dir, const ReindexProgress& progress,
                            ReindexResult* result) {
  QuorDB db;
  OpenNotebook(&db, data_dir, false);
  try {
    std::string commands = PageCommands(db, progress, result);
    db.CloseQuor();
    return commands;
  } catch (...) {
    db.CloseQuor();
    throw;
  }
}

ReindexResult RebuildWordIndex(const std::string& data_dir, const std::string& program_dir,
                               const ReindexProgress& progress, const ReindexOptions& options) {
  // With the lock asked for, the notebook stays open (and locked) until the new index is in place.
  QuorDB db;
  OpenNotebook(&db, data_dir, options.lock_notebook);
  struct Closer {
    QuorDB& db;
    ~Closer() { db.CloseQuor(); }
  } closer{db};
  if (options.lock_notebook) {
    try {
      RecoverWordIndexSet(data_dir);
    } catch (const FileSetError& e) {
      throw ReindexError(std::string("The word index was not rebuilt.\r\n") + e.what());
    }
  }
  return RebuildWordIndex(db, data_dir, program_dir, progress, options);
}

ReindexResult RebuildWordIndex(QuorDB& db, const std::string& data_dir,
                               const std::string& program_dir, const ReindexProgress& progress,
                               const ReindexOptions& options) {
  ReindexResult result;
  const std::string commands = PageCommands(db, progress, &result);

  const std::string failed = "The word index was not rebuilt; the old index is unchanged.\r\n";
  try {
    PrepareFileSet(data_dir, kWordIndexSet);
  } catch (const FileSetError& e) {
    throw ReindexError(failed + e.what());
  }
  for (const std::string& name : ScratchFiles(data_dir)) KillFile(name);
  struct Discard {
    const std::string& dir;
    bool committed = false;
    ~Discard() {
      if (!committed) DiscardFileSet(dir, kWordIndexSet);
    }
  } discard{data_dir};

  const std::string temp_base = data_dir + kRebuildBase;
  if (CreateEmptyIndex(temp_base) != 0) {
    throw ReindexError(failed + "Could not create the index files " + temp_base +
                       ".ixA, .ixB and .ixC.");
  }

  std::string messages;
  WordEngine engine(program_dir, data_dir);
  engine.SetDictionary(temp_base);
  engine.SetCommandFiles(data_dir + kRebuildCommandFile, data_dir + kRebuildAnswerFile);
  engine.SetEvents(options.events);
  engine.SetWarning([&messages](const std::string& text) {
    if (!messages.empty()) messages += "\r\n";
    messages += text;
  });
  engine.SetTimeouts(kCommandFileWait, options.engine_wait);
  if (!engine.RunCommands(commands)) throw ReindexError(failed + messages);
  Answer answer = engine.ReadAnswer();
  KillFile(engine.AnswerFile());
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

  // An engine still at work on the old files would read a mix of old and new ones.
  WordEngine live(program_dir, data_dir);
  const auto deadline = std::chrono::steady_clock::now() + kCommandFileWait;
  while (EngineAtWork(live.CommandFile())) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw ReindexError(failed + "The word index engine is still at work on it.");
    }
    if (options.events) options.events();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  try {
    CommitFileSet(data_dir, kWordIndexSet);
    discard.committed = true;
  } catch (const FileSetError& e) {
    discard.committed = e.committed();
    if (e.committed()) {
      throw ReindexError(std::string("The new word index could not be put in place: ") + e.what() +
                         "\r\nIt is finished the next time the notebook is opened.");
    }
    throw ReindexError(failed + e.what());
  }
  // The new index holds every page: changes that a command file left over from an earlier run
  // still carries are in it already.
  if (!EngineAtWork(live.CommandFile())) KillFile(live.CommandFile());
  return result;
}

WordIndexRecovery RecoverWordIndex(const std::string& data_dir, const std::string& program_dir,
                                   const EventPump& events) {
  WordIndexRecovery r;
  FileSetRecovery sets = RecoverWordIndexSet(data_dir);
  r.notes = sets.finished;
  r.notes.insert(r.notes.end(), sets.removed.begin(), sets.removed.end());
  for (const std::string& name : ScratchFiles(data_dir)) KillFile(name);
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator(data_dir.empty() ? "." : data_dir, ec)) {
    const std::string name = entry.path().filename().string();
    // A temporary command file of a live program is renamed within moments; the lock holder
    // knows no other writer of the notebook is alive.
    if (IsCommandFileTemporary(name)) KillFile(entry.path().string());
  }

  WordEngine engine(program_dir, data_dir);
  engine.SetEvents(events);
  std::string message;
  switch (engine.FinishLeftoverCommands(&message)) {
    case WordEngine::Leftover::kNone:
    case WordEngine::Leftover::kBusy:
      break;
    case WordEngine::Leftover::kCarriedOut:
      r.notes.push_back("carried out the word index changes left over from an earlier run");
      break;
    case WordEngine::Leftover::kRefused:
      r.rebuild_needed = true;
      r.reason = message;
      return r;
  }
  std::string why;
  if (!WordIndexLooksWhole(data_dir + "quor", &why)) {
    r.rebuild_needed = true;
    r.reason = "The word index is damaged: " + why;
  }
  return r;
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
