// Helper of the word index benchmark (search/core/bench/run_bench.sh); run by hand, not a test.
//
//   index_bench commands DIR OUT      the rebuild's command file for the notebook in DIR
//   index_bench fts DIR OUT           "record<TAB>words" per page (UTF-8) for an FTS5 table
//   index_bench update DIR KEY OUT    the command file of saving page KEY with one word added
//
// Prints the time its own work took (reading pages and extracting words) on standard error.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "search/core/reindex.h"
#include "search/core/words1.h"
#include "store/cp1252.h"
#include "store/quordb.h"

namespace {

std::string Dir(std::string d) {
  if (d.empty() || d.back() != '/') d += '/';
  return d;
}

int Usage() {
  std::cerr << "usage: index_bench commands DIR OUT | fts DIR OUT | update DIR KEY OUT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string mode = argv[1];
  const std::string dir = Dir(argv[2]);
  const auto start = std::chrono::steady_clock::now();
  std::string out_text;
  std::string out_name;
  try {
    if (mode == "commands" && argc == 4) {
      quor::ReindexResult r;
      out_text = quor::ReindexCommands(dir, {}, &r);
      out_name = argv[3];
      std::cerr << r.pages << " pages, " << r.words << " words\n";
    } else if (mode == "fts" && argc == 4) {
      quor::QuorDB db;
      db.OpenQuor(dir + "quor", false);
      for (int32_t key = 1; key <= db.Last(); ++key) {
        if (!db.Exists(key)) continue;
        db.SeekQuor(key);
        std::string words = quor::TitleWords(db.Title() + quor::EndMark);
        if (!db.Encrypted()) words += quor::TextWords(db.Text() + quor::EndMark);
        std::string line;
        for (const std::string& w : quor::WordListLines(words)) line += w + " ";
        out_text += std::to_string(key) + "\t" + quor::Cp1252ToUtf8(line) + "\n";
      }
      db.CloseQuor();
      out_name = argv[3];
    } else if (mode == "update" && argc == 5) {
      quor::QuorDB db;
      db.OpenQuor(dir + "quor", false);
      const int32_t key = std::stoi(argv[3]);
      db.SeekQuor(key);
      out_text = quor::SaveCommandText(db.Title(), db.Text(), db.Title(),
                                       db.Text() + " benchmarkword", db.Encrypted(), key) +
                 "\r\n";
      db.CloseQuor();
      out_name = argv[4];
    } else {
      return Usage();
    }
  } catch (const std::exception& e) {
    std::cerr << "index_bench: " << e.what() << "\n";
    return 1;
  }
  // The rebuild's file is what SendCommands writes: the text and one more line end.
  if (mode == "commands") out_text += "\r\n";
  std::ofstream(out_name, std::ios::binary) << out_text;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::cerr << mode << ": " << ms << " ms\n";
  return 0;
}
