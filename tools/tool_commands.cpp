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
#include <stdexcept>

#include "search/core/reindex.h"
#include "store/cp1252.h"
#include "store/quordb.h"
#include "store/record_format.h"
#include "tools/cmd_backup.h"
#include "tools/html_page.h"
#include "tools/notebook_check.h"
#include "tools/notebook_compact.h"
#include "tools/notebook_create.h"
#include "tools/notebook_repair.h"
#include "tools/quortool.h"
#include "tools/word_index_check.h"

namespace quor {

namespace {

// Opens the notebook in dir. Readers go without the lock, as the reminder scanner does, so they
// also work while the window has the notebook open; writers take it.
void OpenNotebook(QuorDB* db, const std::string& dir, bool lock) {
  const std::string base = QuorBase(dir);
  if (!FileExists(base + std::string(kDataExtension))) {
    throw std::runtime_error("no notebook in " + DirValue(dir) + " (" + base +
                             std::string(kDataExtension) + " does not exist)");
  }
  try {
    db->OpenQuor(base, lock);
  } catch (const QuorError& e) {
    std::string msg = e.what();
    if (msg.find("Database currently in use") != std::string::npos) {
      throw std::runtime_error("the notebook in " + DirValue(dir) +
                               " is open in another program (Database currently in use); "
                               "close it first");
    }
    throw std::runtime_error(OneLine(msg));
  }
}

// CR LF line ends as a terminal shows them.
std::string PlainLines(std::string text) {
  for (size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos;) text.erase(p, 1);
  return text;
}

// Whether another program holds the notebook's lock (the store locks the lock file with flock).
// Only looks: the lock is given back at once, so the window can always open the notebook.
bool NotebookInUse(const std::string& lock_path) {
  int fd = open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool in_use = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return in_use;
}

struct Closer {
  QuorDB& db;
  ~Closer() { db.CloseQuor(); }
};

std::string FileBaseName(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss" from a stored date text, "none" for no date.
std::string ShowDate(double value, bool with_time) {
  if (value == kNoDate) return "none";
  std::string t;
  if (with_time ? !StampText(value, &t) : !DateText(value, &t)) return "(not a date)";
  std::string out = t.substr(4, 4) + "-" + t.substr(0, 2) + "-" + t.substr(2, 2);
  if (with_time) out += " " + t.substr(8, 2) + ":" + t.substr(10, 2) + ":" + t.substr(12, 2);
  return out;
}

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
    int err = errno;
    std::remove(tmp.c_str());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
  }
}

}  // namespace

int RunCreate(const std::vector<std::string>& args) {
  ExpectArgs(args, 1, 1);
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
        if (!progress) progress = std::make_unique<ProgressBar>("compact", total);
        progress->Update(done);
      },
      [&] {
        if (progress) progress->Clear();
        return BackupBeforeCompaction(args[0]);
      });
  progress.reset();
  if (r.cancelled) return kExitFailed;
  if (r.finished_interrupted) {
    std::cout << "Finished an interrupted compaction first." << std::endl;
  }
  std::cout << "Compacted " << DirValue(args[0]) << ": " << r.pages << " pages kept, " << r.dropped
            << " old copies dropped, " << r.old_size << " -> " << r.new_size << " bytes."
            << std::endl;
  return kExitOk;
}

int RunRepair(const std::vector<std::string>& args) {
  ExpectArgs(args, 1, 1);
  const std::string dir = DirValue(args[0]);
  RepairResult r = RepairNotebook(args[0]);
  const RepairReport& rep = r.report;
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
    const ReindexResult result = RebuildWordIndex(dir, ProgramDirectory(), {}, options);
    std::cout << "The word index was rebuilt: " << result.pages
              << (result.pages == 1 ? " page." : " pages.") << std::endl;
  } catch (const std::exception& e) {
    std::cout << "The word index could not be rebuilt (" << OneLine(e.what())
              << "); quortool reindex " << args[0] << " does it." << std::endl;
    return kExitFailed;
  }
  return lost == 0 ? kExitOk : kExitFailed;
}

int RunImport(const std::vector<std::string>& args) {
  ExpectArgs(args, 2, SIZE_MAX);
  const int64_t files = static_cast<int64_t>(args.size()) - 1;
  int64_t failed = 0, imported = 0;
  std::string not_indexed;  // why the word index could not take the new pages
  {
    QuorDB db;
    OpenNotebook(&db, args[0], true);
    Closer closer{db};
    ProgressBar bar("import", files);
    for (size_t i = 1; i < args.size(); ++i) {
      bar.Update(static_cast<int64_t>(i) - 1);
      const std::string& file = args[i];
      try {
        ImportedPage page = ParseHtmlPage(ReadWholeFile(file), FileBaseName(file));
        db.AddNew();
        db.SetTitle(page.title);
        db.SetText(page.text);
        db.Update();
        ++imported;
        std::cout << db.Key() << "\t" << file << "\n";
        if (!page.notes.empty()) bar.Clear();
        for (const std::string& note : page.notes) {
          std::cerr << "quortool: " << file << ": " << note << "\n";
        }
      } catch (const std::exception& e) {
        bar.Clear();
        std::cout.flush();
        std::cerr << "quortool: " << file << ": " << OneLine(e.what()) << "\n";
        ++failed;
        // Without record numbers left every further page is refused the same way.
        if (std::string_view(e.what()) == kNoRecordNumbersLeft) {
          failed += files - static_cast<int64_t>(i);
          break;
        }
      }
    }
    std::cout.flush();
    // The new pages' words go into the word index, so that the search box finds them; the lock
    // is held until the new index is in place.
    if (imported > 0) {
      std::unique_ptr<ProgressBar> bar;
      try {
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
  if (failed > 0) {
    std::cerr << "quortool: " << failed << " of " << files << " files were not imported"
              << std::endl;
    return kExitFailed;
  }
  return not_indexed.empty() ? kExitOk : kExitNotIndexed;
}

int RunExport(const std::vector<std::string>& args) {
  ExpectArgs(args, 2, 2);
  QuorDB db;
  OpenNotebook(&db, args[0], false);
  Closer closer{db};
  const std::string out_dir = DirValue(args[1]);
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (ec) throw std::runtime_error("cannot create the directory " + out_dir + ": " + ec.message());
  int exported = 0, skipped = 0, failed = 0;
  ProgressBar bar("export", db.Last());
  for (int32_t k = 1; k <= db.Last(); ++k) {
    bar.Update(k);
    if (!db.Exists(k)) continue;
    try {
      db.SeekQuor(k);
      if (db.Encrypted()) {
        std::cerr << "quortool: page " << k << " is encrypted; skipped\n";
        ++skipped;
        continue;
      }
      WriteFileWhole(out_dir + std::to_string(k) + ".html", ExportDocument(db.Title(), db.Text()));
      ++exported;
    } catch (const std::exception& e) {
      std::cerr << "quortool: page " << k << ": " << OneLine(e.what()) << "\n";
      ++failed;
    }
  }
  std::cout << "Exported " << exported << " pages to " << out_dir;
  if (skipped > 0) std::cout << " (" << skipped << " encrypted pages skipped)";
  std::cout << "." << std::endl;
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
      std::cout << k << "\t" << db.Status() << "\t" << Cp1252TitleToUtf8(db.Title()) << "\n";
    } catch (const std::exception& e) {
      std::cout.flush();
      std::cerr << "quortool: " << OneLine(e.what()) << "\n";
      ++failed;
    }
  }
  std::cout.flush();
  return failed > 0 ? kExitFailed : kExitOk;
}

int RunShow(const std::vector<std::string>& args) {
  ExpectArgs(args, 2, 2);
  const int32_t key = ParseRecordNumber(args[1]);
  QuorDB db;
  OpenNotebook(&db, args[0], false);
  Closer closer{db};
  try {
    db.SeekQuor(key);
  } catch (const QuorError& e) {
    throw std::runtime_error(OneLine(e.what()));
  }
  if (db.Encrypted()) {
    std::optional<std::string> password =
        ReadPasswordFromTerminal("Password of page " + std::to_string(key) + ": ");
    if (!password) {
      throw std::runtime_error("page " + std::to_string(key) +
                               " is encrypted; its password can only be given on a terminal");
    }
    // The terminal gives UTF-8; the window's bytes of the same typed password open the page.
    std::string whole = Utf8ToCp1252Password(*password);
    std::string lossy = Utf8ToCp1252Lossy(*password, nullptr);
    auto wipe = [&] {
      sodium_memzero(password->data(), password->size());
      sodium_memzero(whole.data(), whole.size());
      sodium_memzero(lossy.data(), lossy.size());
    };
    try {
      db.Decrypt(whole, lossy);
    } catch (const QuorError& e) {
      wipe();
      throw std::runtime_error(OneLine(e.what()));
    }
    wipe();
  }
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
