/*
 * Checks a word index held in three files against the words its pages should yield: quor.ixA holds
 * a hash table of 4-byte offsets followed by word records, quor.ixB a header and fixed-size
 * reference blocks, and quor.ixC a prefix table of 4-byte record offsets. Checker::Run first
 * checks the sizes with Layout and stops there if the hash table cannot be read. Otherwise
 * HashChains loads every reachable word record into records_, which PrefixChains and References
 * then walk. References gathers each word's page numbers into index_, and AgainstPages compares
 * them in both directions with the expected words, which PageIndexWords derives per page. Only the
 * first 20 faults are listed; the rest are counted.
 */
#include "tools/word_index_check.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/dictio.h"
#include "engine/index_format.h"
#include "engine/quorwd.h"
#include "search/core/words1.h"

namespace quor {

namespace {

// A damaged index can give thousands of faults; the first ones say enough.
constexpr size_t kMaxListed = 20;

// Reads a big-endian 32-bit value with no bounds check, so offset + 4 must lie inside f; bytes 00
// 00 01 2C give 300.
int32_t Get4(std::string_view f, int64_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(f.data() + offset);
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) |
                              (uint32_t{p[2]} << 8) | uint32_t{p[3]});
}

// One word record of quor.ixA. hashnext and prefnext are offsets of the next record in its chains,
// with 0 ending a chain. firstblock is the quor.ixB offset of the first reference block, and
// firstref is one page number kept in the record itself.
struct Record {
  char status = 0;
  int32_t hashnext = 0, prefnext = 0, firstblock = 0, firstref = 0;
  std::string word;
};

class Checker {
 public:
  // Holds only views, so the three buffers must outlive the Checker.
  Checker(std::string_view a, std::string_view b, std::string_view c) : a_(a), b_(b), c_(c) {}

  // The passes run in this order because each one uses the state the previous one filled.
  WordIndexReport Run(const std::map<int32_t, std::vector<std::string>>& pages) {
    if (Layout()) {
      HashChains();
      PrefixChains();
      References();
      AgainstPages(pages);
    }
    if (more_ > 0) {
      report_.faults.push_back("word index: ... and " + std::to_string(more_) + " more faults");
    }
    // The report is moved out, so a second Run would return an emptied report.
    return std::move(report_);
  }

 private:
  void Fault(std::string text) {
    if (report_.faults.size() < kMaxListed) {
      report_.faults.push_back("word index: " + std::move(text));
    } else {
      ++more_;
    }
  }

  // Returns false only when the hash table cannot be located. A partial last block or a bad prefix
  // table size is reported, and checking goes on.
  bool Layout() {
    if (b_.size() < static_cast<size_t>(kReferenceFileHeader)) {
      Fault("quor.ixB is " + std::to_string(b_.size()) + " bytes long: it has no header");
      return false;
    }
    n_ = Get4(b_, 0);
    // The table takes 4 bytes per bucket at the start of quor.ixA, so n_ = 1000 needs at least
    // 4000 bytes.
    if (n_ < 1 || 4 * n_ > static_cast<int64_t>(a_.size())) {
      Fault("the hash table size " + std::to_string(n_) + " in quor.ixB does not fit quor.ixA (" +
            std::to_string(a_.size()) + " bytes)");
      return false;
    }
    if ((b_.size() - kReferenceFileHeader) % kBlockSize != 0) {
      Fault("quor.ixB is " + std::to_string(b_.size()) +
            " bytes long: its last reference block is cut short");
    }
    if (c_.size() % 4 != 0 || c_.size() < 4 * static_cast<size_t>(kMinPrefixEntries)) {
      Fault("quor.ixC is " + std::to_string(c_.size()) + " bytes long, not a whole prefix table");
    }
    return true;
  }

  // Accepts only a record after the hash table, at least kMinWordRecordSize long, whose word is
  // non-empty and ends in a NUL within kMaxWordLength + 1 bytes. On false, r is left untouched.
  bool ReadRecord(int64_t offset, Record* r) {
    const auto size = static_cast<int64_t>(a_.size());
    if (offset < 4 * n_ || offset + kMinWordRecordSize > size) return false;
    const int64_t avail = std::min<int64_t>(kMaxWordLength + 1, size - offset - kWordOffset);
    std::string_view rest =
        a_.substr(static_cast<size_t>(offset + kWordOffset), static_cast<size_t>(avail));
    const size_t nul = rest.find('\0');
    if (nul == std::string_view::npos || nul == 0) return false;
    r->status = a_[static_cast<size_t>(offset + kStatusOffset)];
    r->hashnext = Get4(a_, offset + kHashNextOffset);
    r->prefnext = Get4(a_, offset + kPrefNextOffset);
    r->firstblock = Get4(a_, offset + kFirstBlockOffset);
    r->firstref = Get4(a_, offset + kFirstRefOffset);
    r->word.assign(rest.substr(0, nul));
    return true;
  }

  // Follows each bucket's hashnext links. records_ is keyed by offset, so a record reached again,
  // whether through a cycle or from another bucket, ends that chain with a fault.
  void HashChains() {
    for (int64_t chain = 0; chain < n_; ++chain) {
      int32_t offset = Get4(a_, 4 * chain);
      while (offset != 0) {
        if (records_.count(offset) != 0) {
          Fault("hash chain " + std::to_string(chain) + " reaches the word record at offset " +
                std::to_string(offset) + " a second time");
          break;
        }
        Record r;
        if (!ReadRecord(offset, &r)) {
          Fault("hash chain " + std::to_string(chain) + " names offset " + std::to_string(offset) +
                ", where quor.ixA holds no word record");
          break;
        }
        const auto own = static_cast<int64_t>(hash2(r.word.c_str()) % static_cast<uint32_t>(n_));
        if (own != chain) {
          Fault("the word " + r.word + " is in hash chain " + std::to_string(chain) +
                ", its hash gives " + std::to_string(own));
        }
        // A record with an unknown status is still stored and followed.
        if (r.status != kStatusInUse && r.status != kStatusIgnored) {
          Fault("the word " + r.word + " has the status byte " +
                std::to_string(static_cast<unsigned char>(r.status)));
        }
        const int32_t next = r.hashnext;
        records_.emplace(offset, std::move(r));
        offset = next;
      }
    }
  }

  // Every record named here must already have been read through a hash chain. seen spans all
  // prefix chains, so a word in two chains is reported as well as a loop.
  void PrefixChains() {
    const int64_t entries = static_cast<int64_t>(c_.size() / 4);
    std::unordered_set<int32_t> seen;
    for (int64_t chain = 0; chain < entries; ++chain) {
      int32_t offset = Get4(c_, 4 * chain);
      while (offset != 0) {
        auto it = records_.find(offset);
        if (it == records_.end()) {
          Fault("prefix chain " + std::to_string(chain) + " names offset " +
                std::to_string(offset) + ", which no hash chain names");
          break;
        }
        if (!seen.insert(offset).second) {
          Fault("prefix chain " + std::to_string(chain) + " reaches the word " + it->second.word +
                " a second time");
          break;
        }
        if (prefix(it->second.word.c_str()) != chain) {
          Fault("the word " + it->second.word + " is in prefix chain " + std::to_string(chain) +
                ", its first letters give " + std::to_string(prefix(it->second.word.c_str())));
        }
        offset = it->second.prefnext;
      }
    }
  }

  // Ignored words must carry no references and are only collected. Each other word's page numbers
  // come from firstref and from its block chain, where each block begins with the next block's
  // offset, followed by kBlockSlots page numbers, with 0 marking an empty slot.
  void References() {
    std::unordered_set<int32_t> blocks;
    const auto size = static_cast<int64_t>(b_.size());
    for (const auto& [offset, r] : records_) {
      if (r.status == kStatusIgnored) {
        if (r.firstblock != 0 || r.firstref != 0) {
          Fault("the ignored word " + r.word + " still has references");
        }
        ignored_.insert(r.word);
        continue;
      }
      ++report_.words;
      // Creates the entry even when no references follow, and merges the lists of two records
      // holding the same word.
      std::vector<int32_t>& refs = index_[r.word];
      if (r.firstref != 0) refs.push_back(r.firstref);
      for (int32_t block = r.firstblock; block != 0;) {
        // A block must start on a block boundary after the header and lie wholly inside quor.ixB.
        // blocks spans all words, so a block shared by two words is also reported.
        if (block < kReferenceFileHeader || (block - kReferenceFileHeader) % kBlockSize != 0 ||
            int64_t{block} + kBlockSize > size) {
          Fault("the word " + r.word + " names the reference block at offset " +
                std::to_string(block) + ", which quor.ixB does not hold");
          break;
        }
        if (!blocks.insert(block).second) {
          Fault("the reference block at offset " + std::to_string(block) + " of the word " +
                r.word + " is reached a second time");
          break;
        }
        for (int slot = 0; slot < kBlockSlots; ++slot) {
          const int32_t ref = Get4(b_, int64_t{block} + 4 + 4 * slot);
          if (ref != 0) refs.push_back(ref);
        }
        block = Get4(b_, block);
      }
    }
  }

  // Sorting and deduplicating each list lets references count distinct pages and lets the second
  // loop binary_search it. Each page's word list must already be sorted.
  void AgainstPages(const std::map<int32_t, std::vector<std::string>>& pages) {
    for (auto& [word, refs] : index_) {
      std::sort(refs.begin(), refs.end());
      refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
      report_.references += static_cast<int64_t>(refs.size());
      for (int32_t ref : refs) {
        auto page = pages.find(ref);
        if (page == pages.end()) {
          Fault("the word " + word + " names page " + std::to_string(ref) +
                ", which does not exist");
        } else if (!std::binary_search(page->second.begin(), page->second.end(), word)) {
          Fault("the word " + word + " names page " + std::to_string(ref) +
                ", which does not hold it");
        }
      }
    }
    // Each expected word must list its page unless the word has no regular record and is ignored.
    // Only the first missing word is named; 3 missing out of 10 on page 7 gives "page 7: 3 of its
    // 10 words ... (first, ...)".
    for (const auto& [key, words] : pages) {
      int64_t missing = 0;
      std::string first;
      for (const std::string& word : words) {
        auto it = index_.find(word);
        if (it != index_.end() && std::binary_search(it->second.begin(), it->second.end(), key)) {
          continue;
        }
        if (it == index_.end() && ignored_.count(word) != 0) continue;
        if (missing++ == 0) first = word;
      }
      if (missing > 0) {
        Fault("page " + std::to_string(key) + ": " + std::to_string(missing) + " of its " +
              std::to_string(words.size()) + " words are not in the word index (" + first +
              (missing > 1 ? ", ..." : "") + ")");
      }
    }
  }

  std::string_view a_, b_, c_;
  int64_t n_ = 0;
  std::map<int32_t, Record> records_;
  std::unordered_map<std::string, std::vector<int32_t>> index_;
  std::unordered_set<std::string> ignored_;
  WordIndexReport report_;
  int64_t more_ = 0;
};

}  // namespace

// Title words are always taken, and text words only for unencrypted pages. The result comes from a
// std::set, so it is sorted and unique, as AgainstPages requires.
std::vector<std::string> PageIndexWords(int32_t key, std::string_view title, std::string_view text,
                                        bool encrypted) {
  std::string list = TitleWords(std::string(title) + EndMark);
  if (!encrypted) list += TextWords(std::string(text) + EndMark);
  // The words as the engine takes them from the rebuild's command text: in its line pieces,
  // one-character lines skipped, each cut to 25 characters.
  const std::string commands = UpdateCommandText({}, WordListLines(list), key);
  std::set<std::string> words;
  CommandReader reader(commands);
  std::string_view line;
  bool adding = false;
  while (reader.Next(&line)) {
    // A line starting with $ switches mode: "$+" starts adding words, and any other $ line stops.
    if (!line.empty() && line[0] == '$') {
      adding = line.size() > 1 && line[1] == '+';
      continue;
    }
    if (!adding || line.size() <= 1) continue;
    // Cutting to kMaxWordLength makes words that share their first kMaxWordLength characters
    // collapse into one entry.
    words.insert(std::string(line.substr(0, kMaxWordLength)));
  }
  return {words.begin(), words.end()};
}

// pages maps each page number to its sorted word list, as PageIndexWords gives it.
WordIndexReport CheckWordIndexFiles(std::string_view word_file, std::string_view reference_file,
                                    std::string_view prefix_file,
                                    const std::map<int32_t, std::vector<std::string>>& pages) {
  return Checker(word_file, reference_file, prefix_file).Run(pages);
}

}  // namespace quor
