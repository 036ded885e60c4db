/*
 * Implements quortool's subcommands on top of the notebook store: create, check, compact, repair,
 * import, export, list and show. Each checks its argument count, does its work through shared
 * helpers and reports on stdout and stderr, returning an exit code. Export, list and show open the
 * notebook without its lock, and a Closer closes it on every path. Import takes the lock and keeps
 * it through the word index rebuild. Output files are written whole through a temporary file and a
 * rename, and per-page errors are counted so that one bad page does not stop the rest.
 */
#include "tools/tool_commands.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "mainwindow/core/list_pages.h"
#include "mainwindow/core/settings.h"
#include "pictures/core/picture_store.h"
#include "search/core/reindex.h"
#include "store/cp1252.h"
#include "store/quordb.h"
#include "store/record_format.h"
#include "tools/cmd_backup.h"
#include "tools/html_page.h"
#include "tools/import_links.h"
#include "tools/notebook_check.h"
#include "tools/notebook_compact.h"
#include "tools/notebook_create.h"
#include "tools/notebook_repair.h"
#include "tools/quortool.h"
#include "tools/site_export.h"
#include "tools/word_index_check.h"

namespace quor {

// Readers go without the lock, as the reminder scanner does, so they also work while the window
// has the notebook open; writers take it.
void OpenNotebook(QuorDB* db, const std::string& dir, bool lock) {
  // The data file is checked first, so a wrong directory gets a message that names the missing
  // file.
  const std::string base = QuorBase(dir);
  if (!FileExists(base + std::string(kDataExtension))) {
    throw std::runtime_error("no notebook in " + DirValue(dir) + " (" + base +
                             std::string(kDataExtension) + " does not exist)");
  }
  try {
    db->OpenQuor(base, lock);
  } catch (const QuorError& e) {
    std::string msg = e.what();
    // The store's in-use error is recognised by its text and turned into advice; every other store
    // error is flattened to one line.
    if (msg.find("Database currently in use") != std::string::npos) {
      throw std::runtime_error("the notebook in " + DirValue(dir) +
                               " is open in another program (Database currently in use); "
                               "close it first");
    }
    throw std::runtime_error(OneLine(msg));
  }
}

std::string PlainLines(std::string text) {
  // Erases the CR of each CRLF. p stays put because after the erase it points at the LF, where the
  // next find starts. "a\r\nb" becomes "a\nb", and a lone CR is kept.
  for (size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos;) text.erase(p, 1);
  return text;
}

namespace {

// Whether another program holds the notebook's lock (the store locks the lock file with flock).
// Only looks: the lock is given back at once, so the window can always open the notebook.
bool NotebookInUse(const std::string& lock_path) {
  int fd = open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  // A lock file that is missing or cannot be opened counts as not in use.
  if (fd < 0) return false;
  // A shared non-blocking request fails with EWOULDBLOCK while another process holds the exclusive
  // lock. Any other failure counts as not in use, and close drops the shared lock if it was
  // granted.
  bool in_use = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return in_use;
}

// Closes the notebook when the scope ends, including when an error is thrown out of the command.
struct Closer {
  QuorDB& db;
  ~Closer() { db.CloseQuor(); }
};

void WriteFileWhole(const std::string& path, std::string_view bytes) {
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot create " + tmp + ": " + std::strerror(errno));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // On disk before the rename, so a crash never leaves a short file under the real name.
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    // errno is saved first because std::remove may change it.
    int err = errno;
    // On any failure the temporary file is removed; a failed rename leaves whatever was under path
    // as it was.
    std::remove(tmp.c_str());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
  }
}

}  // namespace

TypedPassword::TypedPassword(int32_t key) {
  std::optional<std::string> typed =
      ReadPasswordFromTerminal("Password of page " + std::to_string(key) + ": ");
  // No value means the password could not be read from a terminal.
  if (!typed) {
    throw std::runtime_error("page " + std::to_string(key) +
                             " is encrypted; its password can only be given on a terminal");
  }
  // The terminal gives UTF-8; the window's bytes of the same typed password open the page.
  whole_ = Utf8ToCp1252Password(*typed);
  // lossy_ is a second conversion of the same input, and Decrypt is given both forms.
  lossy_ = Utf8ToCp1252Lossy(*typed, nullptr);
  // The UTF-8 copy is wiped as soon as both forms exist; the destructor wipes those two.
  sodium_memzero(typed->data(), typed->size());
}

TypedPassword::~TypedPassword() {
  sodium_memzero(whole_.data(), whole_.size());
  sodium_memzero(lossy_.data(), lossy_.size());
}

std::string ShowDate(double value, bool with_time) {
  // kNoDate shows as "none", and a value the date helpers reject shows as "(not a date)".
  if (value == kNoDate) return "none";
  std::string t;
  if (with_time ? !StampText(value, &t) : !DateText(value, &t)) return "(not a date)";
  // The helpers' text holds month, day and four-digit year, then hours, minutes and seconds from
  // position 8. "MMDDYYYYhhmmss" thus becomes "YYYY-MM-DD hh:mm:ss".
  std::string out = t.substr(4, 4) + "-" + t.substr(0, 2) + "-" + t.substr(2, 2);
  if (with_time) out += " " + t.substr(8, 2) + ":" + t.substr(10, 2) + ":" + t.substr(12, 2);
  return out;
}

int RunCreate(const std::vector<std::string>& args) {
  ExpectArgs(args, 1, 1);
  // An empty result means the welcome page was indexed. Otherwise it holds the reason, and the
  // notebook still exists.
  std::string not_indexed = CreateIndexedNotebook(args[0], ProgramDirectory());
  std::cout << "Created a notebook in " << DirValue(args[0]) << " with its welcome page (page 1)."
            << std::endl;
  if (!not_indexed.empty()) {
    std::cerr << "quortool: the welcome page's words are not in the word index yet (" << not_indexed
              << "); quortool reindex " << args[0] << " puts them there" << std::endl;
  }
  return kExitOk;
}

int RunCheck(const std::vector<std::string>& args) {
  ExpectArgs(args, 1, 1);
  const std::string base = QuorBase(args[0]);
  if (!FileExists(base + std::string(kDataExtension))) {
    throw std::runtime_error("no notebook in " + DirValue(args[0]) + " (" + base +
                             std::string(kDataExtension) + " does not exist)");
  }
  // Only a warning: check goes on reading while another program has the notebook open.
  if (NotebookInUse(base + std::string(kLockExtension))) {
    std::cerr << "quortool: the notebook is open in another program; a page it stores while "
                 "check reads may show as a fault\n";
  }
  CheckReport report = CheckNotebook(args[0]);
  for (const std::string& fault : report.faults) std::cout << fault << "\n";
  if (report.more_faults > 0) {
    std::cout << "... and " << report.more_faults << " more faults\n";
  }
  for (const std::string& note : report.harmless) std::cout << "harmless: " << note << "\n";
  const WordIndexReport words = CheckWordIndex(args[0]);
  for (const std::string& fault : words.faults) std::cout << fault << "\n";
  for (const std::string& note : words.harmless) std::cout << "harmless: " << note << "\n";
  if (!words.sound()) std::cout << "quortool reindex " << args[0] << " rebuilds the word index\n";
  // Faults beyond the listed ones count too, while harmless findings never make the check fail.
  const int64_t total = static_cast<int64_t>(report.faults.size()) + report.more_faults +
                        static_cast<int64_t>(words.faults.size());
  const std::size_t harmless = report.harmless.size() + words.harmless.size();
  std::cout << DirValue(args[0]) << ": " << report.pages << " pages, " << report.copies
            << " record copies, " << (total == 0 ? "sound" : std::to_string(total) + " faults");
  if (harmless > 0) {
    std::cout << ", " << harmless << " harmless " << (harmless == 1 ? "finding" : "findings");
  }
  std::cout << std::endl;
  return total == 0 ? kExitOk : kExitFailed;
}

int RunCompact(const std::vector<std::string>& args) {
  ExpectArgs(args, 1, 1);
  std::unique_ptr<ProgressBar> progress;
  CompactResult r = CompactNotebook(
      args[0],
      [&](int64_t done, int64_t total) {
        // The bar is made on the first callback, when the total is first known.
        if (!progress) progress = std::make_unique<ProgressBar>("compact", total);
        progress->Update(done);
      },
      [&] {
        // The bar is cleared before the backup writes its own output.
        if (progress) progress->Clear();
        return BackupBeforeCompaction(args[0]);
      });
  progress.reset();
  // A cancelled compaction prints no summary and fails.
  if (r.cancelled) return kExitFailed;
  if (r.finished_interrupted) {
    std::cout << "Finished an interrupted compaction first." << std::endl;
  }
  std::cout << "Compacted " << DirValue(args[0]) << ": " << r.pages << " pages kept, " << r.dropped
            << " old copies dropped, " << r.old_size << " -> " << r.new_size << " bytes."
            << std::endl;
  // The earlier versions of pages that Page > History and quortool history showed are gone.
  if (r.earlier_versions == 0) {
    std::cout << "None of them was an earlier version of a page." << std::endl;
  } else {
    std::cout << r.earlier_versions
              << (r.earlier_versions == 1
                      ? " of them was an earlier version of a page (history lists it no more)."
                      : " of them were earlier versions of pages (history lists them no more).")
              << std::endl;
  }
  return kExitOk;
}

int RunRepair(const std::vector<std::string>& args) {
  ExpectArgs(args, 1, 1);
  const std::string dir = DirValue(args[0]);
  RepairResult r = RepairNotebook(args[0]);
  const RepairReport& rep = r.report;
  // An undamaged notebook is left alone and nothing is reindexed.
  if (!rep.damaged) {
    std::cout << dir << ": the notebook is not damaged; nothing was changed." << std::endl;
    return kExitOk;
  }
  const size_t lost = rep.lost.size();
  std::cout << "Repaired " << dir << ": " << rep.kept << (rep.kept == 1 ? " page" : " pages")
            << " kept (" << rep.older.size() << " from an older copy), " << lost
            << (lost == 1 ? " page lost." : " pages lost.") << "\n";
  for (const std::string& line : rep.older) std::cout << "  kept:    " << line << "\n";
  for (const std::string& line : rep.lost) std::cout << "  lost:    " << line << "\n";
  for (const std::string& line : rep.changes) std::cout << "  changed: " << line << "\n";
  if (rep.unreadable_bytes > 0) {
    std::cout << rep.unreadable_bytes << " bytes of the data file belonged to no readable copy.\n";
  }
  std::cout << "The damaged data file is kept as " << r.kept_data;
  if (!r.kept_index.empty()) std::cout << ", its index as " << r.kept_index;
  std::cout << "." << std::endl;
  // Lost pages and older copies change what the word index must hold.
  try {
    ReindexOptions options;
    options.lock_notebook = true;
    // The word index is rebuilt with the notebook locked, after the repair has made its changes.
    const ReindexResult result = RebuildWordIndex(dir, ProgramDirectory(), {}, options);
    std::cout << "The word index was rebuilt: " << result.pages
              << (result.pages == 1 ? " page." : " pages.") << std::endl;
  } catch (const std::exception& e) {
    std::cout << "The word index could not be rebuilt (" << OneLine(e.what())
              << "); quortool reindex " << args[0] << " does it." << std::endl;
    // A failed rebuild fails the command even when no page was lost.
    return kExitFailed;
  }
  // Lost pages make the exit code a failure even though the notebook is readable again.
  return lost == 0 ? kExitOk : kExitFailed;
}

int RunImport(const std::vector<std::string>& args) {
  // args[0] is the notebook, and every later argument is a file to import.
  ExpectArgs(args, 2, SIZE_MAX);
  const int64_t files = static_cast<int64_t>(args.size()) - 1;
  int64_t failed = 0, imported = 0, unlinked = 0;
  std::string not_indexed;  // why the word index could not take the new pages
  {
    QuorDB db;
    OpenNotebook(&db, args[0], true);
    // Closing the notebook at the end of this scope releases its lock before the closing messages.
    Closer closer{db};
    ProgressBar bar("import", files);
    // Each page is stored as it is read; the links between the pages are rewritten once all of
    // them have their numbers.
    struct Store : ImportStore {
      QuorDB& db;
      explicit Store(QuorDB& d) : db(d) {}
      // Returns the new page's key, which the import needs when it rewrites the links between the
      // files.
      int32_t AddPage(const ImportedPage& page) override {
        db.AddNew();
        db.SetTitle(page.title);
        db.SetText(page.text);
        db.Update();
        return db.Key();
      }
      // Replaces only the text of a page already stored; the imported page itself is not used.
      void ReplaceText(int32_t key, const ImportedPage&, const std::string& text) override {
        db.SeekQuor(key);
        db.Edit();
        db.SetText(text);
        db.Update();
      }
    } store(db);
    ImportRunOptions options;
    options.read = [](const std::string& path) { return ReadWholeFile(path); };
    options.progress = [&bar](size_t done) { bar.Update(static_cast<int64_t>(done)); };
    options.stop_message = std::string(kNoRecordNumbersLeft);
    options.stored = [&](const ImportedFile& r) {
      // A positive page number means the file was stored; its notes are warnings, not failures.
      if (r.page > 0) {
        ++imported;
        std::cout << r.page << "\t" << r.file << "\n";
        // The bar is cleared before anything goes to stderr, so the two do not mix on a terminal.
        if (!r.notes.empty()) bar.Clear();
        for (const std::string& note : r.notes) {
          std::cerr << "quortool: " << r.file << ": " << note << "\n";
        }
      } else {
        bar.Clear();
        // stdout is flushed before stderr, so the page lines already printed come out before the
        // error.
        std::cout.flush();
        std::cerr << "quortool: " << r.file << ": " << OneLine(r.error) << "\n";
        ++failed;
      }
    };
    std::vector<std::string> paths(args.begin() + 1, args.end());
    for (const ImportedFile& r : ImportFiles(paths, store, options)) {
      // A stored page that still carries an error after the whole run counts as unlinked: it stays
      // in the notebook, but the command fails.
      if (r.page > 0 && !r.error.empty()) {
        bar.Clear();
        std::cout.flush();
        std::cerr << "quortool: " << r.file << ": " << OneLine(r.error) << "\n";
        ++unlinked;
      }
    }
    std::cout.flush();
    // The new pages' words go into the word index, so that the search box finds them; the lock
    // is held until the new index is in place.
    if (imported > 0) {
      // A second bar, separate from the import bar, made on the first reindex callback.
      std::unique_ptr<ProgressBar> bar;
      try {
        // This overload takes the open db, so the rebuild runs under the import's lock.
        RebuildWordIndex(
            db, DirValue(args[0]), ProgramDirectory(),
            [&bar](int32_t done, int32_t total) {
              if (!bar) bar = std::make_unique<ProgressBar>("reindex", total);
              bar->Update(done);
            },
            ReindexOptions{});
        bar.reset();
      } catch (const std::exception& e) {
        bar.reset();
        // The pages stay stored; the reason is reported after the notebook is closed.
        not_indexed = OneLine(e.what());
      }
    }
  }
  if (!not_indexed.empty()) {
    std::cerr << "quortool: the imported pages are stored, but their words are not in the word "
                 "index ("
              << not_indexed << "); quortool reindex " << args[0] << " puts them there"
              << std::endl;
  }
  // Failures rank in this order: files not imported, then unlinked pages, then a missing word
  // index, which has its own exit code.
  if (failed > 0) {
    std::cerr << "quortool: " << failed << " of " << files << " files were not imported"
              << std::endl;
    return kExitFailed;
  }
  if (unlinked > 0) return kExitFailed;
  return not_indexed.empty() ? kExitOk : kExitNotIndexed;
}

int RunExport(const std::vector<std::string>& given) {
  // "--site" anywhere among the arguments asks for the browsable site.
  std::vector<std::string> args;
  bool site = false;
  // --site is taken out wherever it stands, so ExpectArgs sees only the two directories.
  for (const std::string& a : given) {
    if (a == "--site") {
      site = true;
    } else {
      args.push_back(a);
    }
  }
  ExpectArgs(args, 2, 2);
  QuorDB db;
  OpenNotebook(&db, args[0], false);
  Closer closer{db};
  const std::string data_dir = DirValue(args[0]);
  const std::string out_dir = DirValue(args[1]);
  std::error_code ec;
  // A directory that already exists is accepted; only a real failure is reported.
  std::filesystem::create_directories(out_dir, ec);
  if (ec) throw std::runtime_error("cannot create the directory " + out_dir + ": " + ec.message());
  // The site's pages get the page style the window gives every page.
  Settings settings;
  if (site) {
    // Only a site reads quor.ini, and a plain export keeps the default Settings. A warning from
    // reading the file is shown and the export goes on.
    const std::string warning = ReadIni(data_dir + "quor.ini", settings);
    if (!warning.empty()) std::cerr << "quortool: quor.ini: " << OneLine(warning) << "\n";
  }
  const std::string style = StyleBlock(settings);
  // Which pages get a file, known before the first is written so links can point at them.
  std::set<int32_t> files;
  std::vector<SiteIndexEntry> index;
  // The pre-pass runs only for a site. Encrypted pages enter the index without a title but are
  // kept out of files.
  for (int32_t k = 1; site && k <= db.Last(); ++k) {
    if (!db.Exists(k)) continue;
    try {
      db.SeekTitle(k);
      if (!db.Encrypted()) files.insert(k);
      index.push_back({k, db.Encrypted() ? std::string() : db.Title(), db.Encrypted()});
    } catch (const std::exception&) {
      // The page's own turn below says what is wrong with it.
    }
  }
  // Captures files by reference; the set is complete before any page is written.
  const ExportedPage exported = [&files](int32_t key) { return files.count(key) > 0; };
  int exported_count = 0, skipped = 0, failed = 0;
  std::vector<std::pair<int32_t, std::string>> pictures;  // page, picture name
  ProgressBar bar("export", db.Last());
  for (int32_t k = 1; k <= db.Last(); ++k) {
    bar.Update(k);
    if (!db.Exists(k)) continue;
    try {
      db.SeekQuor(k);
      // Encrypted pages count as skipped, not failed, so they leave the exit code alone.
      if (db.Encrypted()) {
        std::cerr << "quortool: page " << k << " is encrypted; skipped\n";
        ++skipped;
        continue;
      }
      const std::string document =
          site ? SitePageDocument({k, db.Title(), db.Text(), db.PreviousRecord(), db.NextRecord()},
                                  style, exported)
               : ExportDocument(db.Title(), db.Text());
      WriteFileWhole(out_dir + std::to_string(k) + ".html", document);
      // Pictures are collected only from pages whose file was written.
      for (std::string& name : PictureReferences(db.Text())) pictures.emplace_back(k, name);
      ++exported_count;
    } catch (const std::exception& e) {
      std::cerr << "quortool: page " << k << ": " << OneLine(e.what()) << "\n";
      ++failed;
    }
  }
  // The pictures kept in the notebook go along, under the same relative links.
  std::set<std::string> copied;
  for (const auto& [k, name] : pictures) {
    // Each picture is copied once. The first page that refers to it is the one named if it is
    // missing.
    if (!copied.insert(name).second) continue;
    const std::string from = data_dir + kPicturesFolder + name;
    // A missing picture is only a warning and does not fail the export.
    if (!FileExists(from)) {
      std::cerr << "quortool: page " << k << ": its picture " << kPicturesFolder << name
                << " is not in the notebook\n";
      continue;
    }
    try {
      std::filesystem::create_directories(out_dir + kPicturesFolder);
      WriteFileWhole(out_dir + kPicturesFolder + name, ReadWholeFile(from));
    } catch (const std::exception& e) {
      std::cerr << "quortool: " << OneLine(e.what()) << "\n";
      ++failed;
    }
  }
  // The index is written last, after every page and picture.
  if (site) WriteFileWhole(out_dir + kSiteIndexFile, SiteIndexDocument(index, style));
  std::cout << "Exported " << exported_count << " pages to " << out_dir;
  if (site) std::cout << " with " << kSiteIndexFile;
  if (skipped > 0) std::cout << " (" << skipped << " encrypted pages skipped)";
  std::cout << "." << std::endl;
  // Any page or picture that could not be written fails the export.
  return failed > 0 ? kExitFailed : kExitOk;
}

int RunList(const std::vector<std::string>& args) {
  ExpectArgs(args, 1, 1);
  QuorDB db;
  OpenNotebook(&db, args[0], false);
  Closer closer{db};
  int failed = 0;
  for (int32_t k = 1; k <= db.Last(); ++k) {
    if (!db.Exists(k)) continue;
    try {
      db.SeekTitle(k);
      // One tab-separated line per page: number, state and the title converted to UTF-8.
      std::cout << k << "\t" << db.Status() << "\t" << Cp1252TitleToUtf8(db.Title()) << "\n";
    } catch (const std::exception& e) {
      std::cout.flush();
      // A page that cannot be read is reported, and the listing goes on.
      std::cerr << "quortool: " << OneLine(e.what()) << "\n";
      ++failed;
    }
  }
  std::cout.flush();
  return failed > 0 ? kExitFailed : kExitOk;
}

int RunShow(const std::vector<std::string>& args) {
  ExpectArgs(args, 2, 4);
  const int32_t key = ParseRecordNumber(args[1]);
  // Beyond two arguments, the third must be --version and a fourth gives the version number. That
  // case goes to RunShowVersion before any notebook is opened here.
  if (args.size() > 2) {
    if (args[2] != "--version") throw UsageError("unknown option: " + args[2]);
    if (args.size() < 4) throw UsageError("missing argument");
    return RunShowVersion(args[0], key, ParseVersionNumber(args[3]));
  }
  QuorDB db;
  OpenNotebook(&db, args[0], false);
  Closer closer{db};
  try {
    db.SeekQuor(key);
  } catch (const QuorError& e) {
    throw std::runtime_error(OneLine(e.what()));
  }
  if (db.Encrypted()) {
    // Asks on the terminal; the destructor wipes both forms when the block ends.
    TypedPassword password(key);
    try {
      // Both conversions of the typed password are offered to Decrypt.
      db.Decrypt(password.whole(), password.lossy());
    } catch (const QuorError& e) {
      throw std::runtime_error(OneLine(e.what()));
    }
  }
  // The fields are printed in UTF-8, and PlainLines turns the text's CRLF pairs into LF.
  std::cout << "Page:      " << db.Key() << "\n"
            << "State:     " << db.Status() << "\n"
            << "Title:     " << Cp1252TitleToUtf8(db.Title()) << "\n"
            << "Created:   " << ShowDate(db.Created(), false) << "\n"
            << "Modified:  " << ShowDate(db.Modified(), true) << "\n"
            << "Reminder:  " << ShowDate(db.Reminder(), false) << "\n"
            << "Next:      " << db.NextRecord() << "\n"
            << "Previous:  " << db.PreviousRecord() << "\n"
            << "Form:      " << db.Form() << "\n"
            << "Encrypted: " << (db.Encrypted() ? "yes" : "no") << "\n"
            << "Home page: " << (db.HomePage() ? "yes" : "no") << "\n\n"
            << PlainLines(Cp1252ToUtf8(db.Text())) << std::endl;
  return kExitOk;
}

}  // namespace quor
