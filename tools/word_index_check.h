// Checking a notebook's word index (quor.ixA, quor.ixB, quor.ixC) against its layout and against
// the pages, and the leftovers of word index runs that died.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

struct WordIndexReport {
  std::vector<std::string> faults;    // one line each; searches may go wrong until mended
  std::vector<std::string> harmless;  // leftovers that the next opening of the notebook removes
  int64_t words = 0;                  // word records in use
  int64_t references = 0;             // references found in them
  bool sound() const { return faults.empty(); }
};

// The words of the word index that a page gives, as the engine stores them: title words, and
// text words unless the page is encrypted, cut to 25 characters, one-character words left out,
// sorted, without repeats.
std::vector<std::string> PageIndexWords(int32_t key, std::string_view title, std::string_view text,
                                        bool encrypted);

// Checks the bytes of the three index files against their layout: the reference file's header
// (a hash table size N of at least 1) and size (the header and whole 32-byte blocks), a word
// file holding the N-entry hash table, a whole prefix table; every hash chain (records inside
// the file, a NUL-ended word of 1 to 25 bytes, the status "A" or "I", the word in the chain its
// hash gives, no loops, no record in two chains), every prefix chain (records of the hash
// chains, in the chain their first letters give, no loops), every block chain (whole blocks
// inside the file, no loops, no block of two words), ignored words without references; and,
// against `pages` (every page of the notebook and its PageIndexWords): every reference names a
// page that exists and has that word, and every word of every page is there. Pure; never throws
// on any bytes (beyond std::bad_alloc), with a limit on the lines it lists.
WordIndexReport CheckWordIndexFiles(std::string_view word_file, std::string_view reference_file,
                                    std::string_view prefix_file,
                                    const std::map<int32_t, std::vector<std::string>>& pages);

// Checks the word index of the notebook in `dir` (without its lock): reads the index files and
// every page (pages that cannot be read are the data file check's business and left out), and
// looks for leftovers: a command file no engine is at work on (its changes were never made), an
// interrupted rebuild (its marker; its new files without one), scratch files.
WordIndexReport CheckWordIndex(const std::string& dir);

}  // namespace quor
