/*
 * Implements quortool's word index commands and the recovery that runs before other commands.
 * RecoverBeforeCommand takes the notebook's lock through a QuorDB, lets RecoverWordIndex finish
 * what an interrupted run left, relays its notes and may rebuild the index under that same lock.
 * RunReindex rebuilds the index through the overload that opens and locks the notebook itself,
 * drawing a progress bar. RunSearch asks a WordEngine; when the engine stops on a damaged index,
 * it rebuilds the index once and searches again before listing each found page with its title.
 * Every note goes to standard error only after standard output has been flushed.
 */
#include "tools/cmd_reindex.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "search/core/reindex.h"
#include "search/core/run_engine.h"
#include "store/cp1252.h"
#include "store/quordb.h"
#include "tools/quortool.h"

namespace quor {

namespace {

// Messages of the core join their lines with CR LF; a terminal wants plain line ends.
std::string PlainLines(std::string_view text) {
  // Every CR is dropped, not only one before LF, so "a\r\nb" becomes "a\nb" and a lone CR
  // vanishes.
  std::string out;
  for (char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

void Note(const std::string& text) {
  // Flushing standard output first keeps a note after any result lines already printed when both
  // go to one terminal.
  std::fflush(stdout);
  std::cerr << "quortool: " << PlainLines(text) << std::endl;
}

// The engine's exit status after a fatal error in the index files (its message names the file).
constexpr int kEngineIndexDamaged = 1;

// Rebuilds a word index the engine found damaged, when the notebook is free; says what it does.
bool RebuildDamagedIndex(const std::string& dir) {
  QuorDB db;
  try {
    // With the lock asked for, the open fails when another program holds the notebook; the rebuild
    // is then left to that program's window.
    db.OpenQuor(QuorBase(dir), /*DoLock=*/true);
  } catch (const QuorError&) {
    Note(
        "the word index is damaged; File > Rebuild Word Index in the window that has the "
        "notebook open rebuilds it");
    return false;
  }
  // The lock is released on every way out, including an exception that is not a ReindexError.
  struct Closer {
    QuorDB& db;
    ~Closer() { db.CloseQuor(); }
  } closer{db};
  Note("the word index is damaged. Rebuilding it now.");
  try {
    // The already open and locked store is handed over, so the rebuild runs under this lock, with
    // no progress callback.
    ReindexResult result = RebuildWordIndex(db, dir, ProgramDirectory(), {}, ReindexOptions{});
    Note("rebuilt the word index: " + std::to_string(result.pages) +
         (result.pages == 1 ? " page" : " pages"));
    return true;
  } catch (const ReindexError& e) {
    Note(std::string(e.what()) + " (quortool reindex " + dir + " tries again)");
    return false;
  }
}

}  // namespace

void RecoverBeforeCommand(const std::string& dir_arg, bool rebuild) {
  const std::string dir = DirValue(dir_arg);
  // No data file means no notebook to recover, so nothing is opened.
  if (!FileExists(dir + "quor.qdb")) return;
  QuorDB db;
  try {
    db.OpenQuor(QuorBase(dir), /*DoLock=*/true);
  } catch (const QuorError&) {
    return;  // open elsewhere, or not ours to change; the command itself says what it must
  }
  struct Closer {
    QuorDB& db;
    ~Closer() { db.CloseQuor(); }
  } closer{db};
  WordIndexRecovery r;
  try {
    // Any failure here is fatal for the command; it is rethrown with a prefix and with its CR
    // characters removed.
    r = RecoverWordIndex(dir, ProgramDirectory());
  } catch (const std::exception& e) {
    throw std::runtime_error("an interrupted change of the notebook's files cannot be finished: " +
                             PlainLines(e.what()));
  }
  // The notes of the recovery are shown whether or not a rebuild follows.
  for (const std::string& note : r.notes) Note(note);
  if (!r.rebuild_needed || !rebuild) return;  // the command rebuilds the index itself
  Note(r.reason + " Rebuilding it now.");
  try {
    ReindexResult result = RebuildWordIndex(db, dir, ProgramDirectory(), {}, ReindexOptions{});
    Note("rebuilt the word index: " + std::to_string(result.pages) +
         (result.pages == 1 ? " page" : " pages"));
  } catch (const ReindexError& e) {
    // A failed rebuild is only noted and the command goes on; the hint names the directory as the
    // user typed it.
    Note(std::string(e.what()) + " (quortool reindex " + dir_arg + " tries again)");
  }
}

int RunReindex(const std::vector<std::string>& args) {
  ExpectArgs(args, 1, 1);
  const std::string dir = DirValue(args[0]);
  // The bar is made on the first callback, because only then is the total known.
  std::unique_ptr<ProgressBar> bar;
  auto progress = [&bar](int32_t done, int32_t total) {
    if (!bar) bar = std::make_unique<ProgressBar>("Reading pages", total);
    bar->Update(done);
  };
  const auto start = std::chrono::steady_clock::now();
  ReindexResult result;
  try {
    ReindexOptions options;
    options.lock_notebook = true;
    result = RebuildWordIndex(dir, ProgramDirectory(), progress, options);
  } catch (const ReindexError& e) {
    // The bar is ended before the error travels up, so the message does not land inside its line.
    bar.reset();
    throw std::runtime_error(PlainLines(e.what()));
  }
  bar.reset();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // For example: "Rebuilt the word index of nb/: 12 pages (2 encrypted: title words only), 345
  // words, 0.41 s."
  std::printf("Rebuilt the word index of %s: %d %s", dir.c_str(), result.pages,
              result.pages == 1 ? "page" : "pages");
  if (result.encrypted > 0) {
    std::printf(" (%d encrypted: title words only)", result.encrypted);
  }
  std::printf(", %zu words, %.2f s.\n", result.words, seconds);
  return kExitOk;
}

int RunSearch(const std::vector<std::string>& args) {
  ExpectArgs(args, 2, 2);
  const std::string dir = DirValue(args[0]);
  bool lost = false;
  const std::string words = Utf8ToCp1252Lossy(args[1], &lost);
  // A character with no Windows-1252 form could match no page, so the search is refused as a usage
  // error.
  if (lost) throw UsageError("the search words hold characters that no page can hold");

  WordEngine engine(ProgramDirectory(), dir);
  engine.SetWarning([](const std::string& text) {
    std::fflush(stdout);
    std::cerr << "quortool: " << PlainLines(text) << '\n';
  });
  SearchResult result = SearchWords(engine, words);
  // WaitForEngine is asked only after a failed search; an exit status of kEngineIndexDamaged is
  // the only one that leads to a rebuild.
  if (!result.ok && engine.WaitForEngine() == kEngineIndexDamaged) {
    // The engine found the word index damaged: it is rebuilt, and the search made again.
    if (!RebuildDamagedIndex(dir)) return kExitFailed;
    // The search is repeated once; a second failure ends the command with kExitFailed.
    result = SearchWords(engine, words);
  }
  if (!result.ok) return kExitFailed;

  std::cout << "Search Results: " << Cp1252ToUtf8(result.query) << '\n';
  if (!result.report.empty()) std::cout << Cp1252ToUtf8(result.report) << '\n';
  if (result.references.empty()) {
    std::cout << "No pages were found\n";
    return kExitOk;
  }
  std::cout << result.count << (result.count == 1 ? " page" : " pages") << " found\n";
  QuorDB db;
  // Opened without taking the lock, only to read titles.
  db.OpenQuor(QuorBase(dir), /*DoLock=*/false);
  int i = 0;
  for (int32_t ref : result.references) {
    std::string title;
    try {
      db.SeekTitle(ref);
      // A page with an empty title is shown under a name made from its number.
      title = db.Title().empty() ? "Quorvane page " + std::to_string(ref) : db.Title();
    } catch (const QuorError& e) {
      // A title that cannot be read is replaced by its error text, and the listing goes on.
      title = PlainLines(e.what());
    }
    std::cout << ++i << ". " << ref << "\t" << Cp1252TitleToUtf8(title) << '\n';
  }
  db.CloseQuor();
  return kExitOk;
}

}  // namespace quor
