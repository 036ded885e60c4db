// Timing of the excerpts of a results page, run by hand (not a test):
//
//   excerpt_bench DIR SEARCH [PAGES]
//
// Reads the first PAGES (default 1000) pages of the notebook in DIR as the results page does
// (titles only, as without excerpts; then whole pages) and makes the excerpt of each for the
// upper-case search text SEARCH. Prints the processor time of each step (best of five rounds),
// which a busy machine disturbs less than the time on the clock.
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/core/excerpt.h"
#include "store/quordb.h"

namespace {

template <typename Work>
double BestMs(Work work) {
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    const std::clock_t start = std::clock();
    work();
    best = std::min(best, 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: excerpt_bench DIR SEARCH [PAGES]\n", stderr);
    return 2;
  }
  std::string dir = argv[1];
  if (dir.back() != '/') dir += '/';
  const int wanted = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1000;
  try {
    quor::QuorDB db;
    db.OpenQuor(dir + "quor", false);
    std::vector<int32_t> keys;
    for (int32_t key = 1; key <= db.Last() && static_cast<int>(keys.size()) < wanted; ++key) {
      if (db.Exists(key)) keys.push_back(key);
    }
    const std::vector<quor::SearchTerm> terms = quor::MarkedSearchTerms(argv[2]);
    std::vector<std::string> texts(keys.size());
    size_t bytes = 0;
    const double titles = BestMs([&] {
      for (int32_t key : keys) db.SeekTitle(key);
    });
    const double pages = BestMs([&] {
      bytes = 0;
      for (size_t i = 0; i < keys.size(); ++i) {
        db.SeekTitle(keys[i]);
        db.SeekQuor(keys[i]);
        texts[i] = db.Text();
        bytes += texts[i].size();
      }
    });
    size_t excerpt_bytes = 0;
    const double excerpts = BestMs([&] {
      excerpt_bytes = 0;
      for (const std::string& text : texts) excerpt_bytes += quor::PageExcerpt(text, terms).size();
    });
    std::printf("%zu pages (%zu bytes of text): titles %.1f ms, title and text %.1f ms, "
                "excerpts %.1f ms (%zu bytes)\n",
                keys.size(), bytes, titles, pages, excerpts, excerpt_bytes);
    db.CloseQuor();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "excerpt_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
