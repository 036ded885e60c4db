// Helpers shared by the quortool tests: temporary notebooks and running the quortool program.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "search/core/reindex.h"
#include "store/quordb.h"
#include "tools/notebook_create.h"

namespace quor::testing {

// A fresh directory (its path holds a space) removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quortool test XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl + "/" : "";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs bin/quortool with args, without a controlling terminal, and collects its output.
inline RunResult RunQuortool(const std::vector<std::string>& args, const std::string& scratch) {
  std::string cmd = "setsid -w " + ShellQuote(std::string(QUOR_BIN_DIR) + "/quortool");
  for (const std::string& a : args) cmd += " " + ShellQuote(a);
  const std::string out_path = scratch + "run.out", err_path = scratch + "run.err";
  cmd += " </dev/null >" + ShellQuote(out_path) + " 2>" + ShellQuote(err_path);
  RunResult r;
  int status = std::system(cmd.c_str());
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(out_path);
  r.err = ReadFile(err_path);
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return r;
}

// A page stored through the store; returns its number.
inline int32_t AddPage(QuorDB& db, std::string_view title, std::string_view text) {
  db.AddNew();
  db.SetTitle(title);
  db.SetText(text);
  db.Update();
  return db.Key();
}

// A notebook in dir with pages 1 (welcome, home), 2 -> 3 (a chain), 4 (stored three times) and
// 5 (deleted), so that the data file holds deleted copies too; its word index is filled.
inline void MakeSampleNotebook(const std::string& dir) {
  CreateNotebook(dir);
  QuorDB db;
  db.OpenQuor(dir + "quor", true);
  AddPage(db, "Two", "Page two\r\nsecond line");
  db.Attach();
  db.SetTitle("Three");
  db.SetText("Page three");
  db.Update();
  int32_t four = AddPage(db, "Four", "first");
  for (const char* text : {"second", "third"}) {
    db.SeekQuor(four);
    db.Edit();
    db.SetText(text);
    db.Update();
  }
  AddPage(db, "Five", "to be deleted");
  db.Delete();
  // Its word index holds every page, as quortool's own commands leave it.
  RebuildWordIndex(db, dir, std::string(QUOR_BIN_DIR) + "/", {}, ReindexOptions{});
  db.CloseQuor();
}

}  // namespace quor::testing
