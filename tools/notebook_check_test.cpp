/*
 * Tests CheckNotebookFiles on the bytes of a sample notebook made in a temporary directory. The
 * fixture reads the data and index files into a Files pair once. Each case copies that pair,
 * damages it with helpers that find a page's current copy through its index entry, and looks for
 * an expected substring among the faults or the harmless findings. Other tests feed every prefix
 * and every one-byte change of the sound files to check that the checker always returns a report,
 * and one test checks that the fault list stays within its cap.
 */
#include "tools/notebook_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "store/record_format.h"
#include "tools/tools_test_util.h"

namespace quor {
namespace {

using testing::MakeSampleNotebook;
using testing::ReadFile;
using testing::TempDir;

// Both files as byte strings; when index_missing is set, Check passes std::nullopt and the index
// bytes are ignored.
struct Files {
  std::string data;
  std::string index;
  bool index_missing = false;
};

// 0-based offset of the current copy of page n.
size_t CurrentOffset(const Files& f, int32_t n) {
  // Entries are 3 bytes each, so page n's entry starts at byte 3n; the decoded position is
  // 1-based, hence the minus 1. This assumes n's entry lies inside the index and is not 0.
  const auto* b = reinterpret_cast<const unsigned char*>(f.index.data() + 3 * n);
  return static_cast<size_t>(DecodeIndexEntry(b) - 1);
}

void SetEntry(Files& f, int32_t n, int64_t position) {
  unsigned char b[3];
  EncodeIndexEntry(position, b);
  // An entry past the end first grows the index with zero entries, which mean unused. For example,
  // SetEntry(f, 9, 28) on an 18-byte index grows it to 30 bytes, with entries 6 to 8 left 0.
  if (f.index.size() < 3u * n + 3) f.index.resize(3u * n + 3, '\0');
  f.index.replace(3 * n, 3, reinterpret_cast<char*>(b), 3);
}

// Overwrites `text` at column `col` (1-based) of the header line of page n's current copy.
void PutInHeader(Files& f, int32_t n, size_t col, std::string_view text) {
  // Replaces exactly text.size() bytes, so the file keeps its length and the positions of later
  // copies stay valid.
  f.data.replace(CurrentOffset(f, n) + col - 1, text.size(), text);
}

// Appends a copy of a new page n as the store writes it, before its index entry; its position.
int64_t AppendNewPage(Files& f, int32_t n) {
  // Only the data file grows; the index is left alone, as the store leaves it when a write stops
  // between the copy and its entry.
  RecordHeader h;
  h.key = n;
  h.created = "12132026";
  h.modified = "12132026101500";
  // Positions are 1-based, so a copy appended to a 100-byte file starts at position 101.
  const int64_t position = static_cast<int64_t>(f.data.size()) + 1;
  f.data += FormatRecordCopy(h, "New", "text");
  return position;
}

class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This notebook gives 4 pages, 7 copies, Last 5 and HomeKey 1, as SampleNotebookIsSound shows.
    MakeSampleNotebook(dir_.path());
    sound_.data = ReadFile(dir_.path() + "quor.qdb");
    sound_.index = ReadFile(dir_.path() + "quor.ix0");
  }
  CheckReport Check(const Files& f) {
    return CheckNotebookFiles(
        f.data, f.index_missing ? std::nullopt : std::optional<std::string_view>(f.index));
  }
  TempDir dir_;
  Files sound_;
};

TEST_F(CheckTest, SampleNotebookIsSound) {
  CheckReport r = Check(sound_);
  EXPECT_TRUE(r.sound()) << (r.faults.empty() ? "" : r.faults.front());
  EXPECT_EQ(r.pages, 4);
  EXPECT_EQ(r.copies, 7);  // 1, 2, 3, three of 4, 5
  EXPECT_EQ(r.last, 5);
  EXPECT_EQ(r.home_key, 1);
}

struct Damage {
  const char* name;
  std::function<void(Files&)> damage;
  const char* fault;  // text that one of the faults contains
};

TEST_F(CheckTest, EachDamageIsReported) {
  // Byte offsets 6 and 19 of the file header hold Last and HomeKey. PutInHeader columns follow the
  // expected messages: 2 is the state, 3 the record number, 9 a flag that makes the text encrypted
  // when set to "2", 10 Form, 13 Created, 21 Reminder, 37 Modified, 43 next page and 49 previous
  // page.
  const Damage kDamages[] = {
      {"header mark", [](Files& f) { f.data[0] = 'X'; }, "position 1: file header"},
      {"header length", [](Files& f) { f.data.erase(3, 1); }, "Invalid database format"},
      {"Last not digits", [](Files& f) { f.data.replace(6, 6, " 00005"); },
       "file header field Last \" 00005\" is not 6 digits"},
      {"Last not a number", [](Files& f) { f.data.replace(6, 6, "00x005"); }, "Type mismatch"},
      {"Last too low", [](Files& f) { f.data.replace(6, 6, "000003"); },
       "page 4: number above Last 3"},
      {"no home page", [](Files& f) { f.data.replace(19, 6, "000000"); }, "no home page"},
      {"home page missing", [](Files& f) { f.data.replace(19, 6, "000005"); },
       "the home page 5 does not exist"},
      {"header line cut", [](Files& f) { f.data.erase(CurrentOffset(f, 2) + 10, 1); },
       "not a record header"},
      {"state letter", [](Files& f) { PutInHeader(f, 2, 2, "X"); }, "is not A, P or D"},
      {"record number", [](Files& f) { PutInHeader(f, 2, 3, "00A002"); }, "(Type mismatch)"},
      {"record number signed", [](Files& f) { PutInHeader(f, 2, 3, "-00002"); },
       "record number \"-00002\" is not 6 digits"},
      {"created date", [](Files& f) { PutInHeader(f, 2, 13, "13402026"); }, "Created"},
      {"reminder date", [](Files& f) { PutInHeader(f, 2, 21, "02302026"); }, "Reminder"},
      {"modified time", [](Files& f) { PutInHeader(f, 2, 37, "25"); }, "Modified"},
      {"form", [](Files& f) { PutInHeader(f, 2, 10, " 00"); }, "Form \" 00\" is not 3 digits"},
      {"body marker",
       [](Files& f) {
         // p + 1 is the "B", so the marker becomes "<XODY>".
         size_t p = f.data.find("<BODY>", CurrentOffset(f, 3));
         f.data[p + 1] = 'X';
       },
       "Expected <BODY> in record 3"},
      {"body not closed",
       [](Files& f) {
         size_t p = f.data.find("</BODY>", CurrentOffset(f, 2));
         f.data.replace(p, 7, "</BODX>");
       },
       "body is not ended"},
      {"text holds body tag",
       [](Files& f) {
         size_t p = f.data.find("second line", CurrentOffset(f, 2));
         f.data.replace(p, 6, "<BODY>");
       },
       "the text holds \"<BODY>\""},
      {"cut short", [](Files& f) { f.data.resize(f.data.size() - 5); }, "cut short"},
      {"garbage at the end", [](Files& f) { f.data += "garbage\r\n"; }, "belong to no record copy"},
      {"CR without LF",
       [](Files& f) { f.data[f.data.find("\r\n", CurrentOffset(f, 3)) + 1] = 'x'; },
       "ends with CR without LF"},
      {"encrypted text not hexadecimal", [](Files& f) { PutInHeader(f, 3, 9, "2"); },
       "hexadecimal"},
      {"sealed text too short",
       [](Files& f) {
         // The text is marked encrypted, then replaced by six hex digits. This passes the
         // hexadecimal rule but is too short.
         PutInHeader(f, 3, 9, "2");
         size_t p = f.data.find("Page three", CurrentOffset(f, 3));
         f.data.replace(p, 10, "ABCDEF");
       },
       "too short"},
      {"index missing", [](Files& f) { f.index_missing = true; }, "quor.ix0 is missing"},
      {"index length", [](Files& f) { f.index += '\0'; }, "not a whole number"},
      {"index entry 0 used", [](Files& f) { SetEntry(f, 0, 28); }, "never used"},
      {"index into a record", [](Files& f) { SetEntry(f, 2, CurrentOffset(f, 2) + 2); },
       "is not the start of a record copy"},
      {"index names another page",
       [](Files& f) { SetEntry(f, 2, static_cast<int64_t>(CurrentOffset(f, 3)) + 1); },
       "is page 3"},
      {"index names a deleted copy",
       [](Files& f) { SetEntry(f, 4, static_cast<int64_t>(f.data.find("RD000004")) + 1); },
       "is in state \"D\""},
      {"index entry above Last", [](Files& f) { SetEntry(f, 9, 28); }, "above Last"},
      {"index cut short before a page's entry", [](Files& f) { f.index.resize(3 * 4); },
       "page 4: copy in state A that no index entry names (the index file ends before its "
       "entry)"},
      {"next page missing", [](Files& f) { PutInHeader(f, 3, 43, "000009"); },
       "page 3: its next page 9 does not exist"},
      {"links disagree", [](Files& f) { PutInHeader(f, 3, 49, "000000"); },
       "page 2: its next page 3 has previous page 0"},
      {"chain loop",
       [](Files& f) {
         // Page 3's next is 2 and page 2's previous is 3, so the links agree in both directions.
         // Only the loop check can catch this chain.
         PutInHeader(f, 3, 43, "000002");
         PutInHeader(f, 2, 49, "000003");
       },
       "is a loop"},
      {"page its own next",
       [](Files& f) {
         // A page that is its own next and previous page is the shortest loop.
         PutInHeader(f, 4, 43, "000004");
         PutInHeader(f, 4, 49, "000004");
       },
       "the chain through pages 4 -> 4 is a loop"},
      {"empty data file", [](Files& f) { f.data.clear(); }, "the data file is empty"},
  };
  // ASSERT_FALSE returns from the whole test, so the first damage that checks sound hides the
  // cases after it.
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    Files f = sound_;
    d.damage(f);
    CheckReport r = Check(f);
    ASSERT_FALSE(r.sound());
    bool found = false;
    for (const std::string& fault : r.faults)
      found = found || fault.find(d.fault) != std::string::npos;
    // On a miss, every fault is listed so that the wording can be compared.
    EXPECT_TRUE(found) << "faults:\n"
                       << [&] {
                            std::string all;
                            for (const std::string& fault : r.faults) all += fault + "\n";
                            return all;
                          }();
  }
}

// What a write cut short by a crash leaves, which readers never see: reported, but no fault.
TEST_F(CheckTest, LeftoversOfInterruptedWritesAreHarmless) {
  // Each leftover must give no fault and exactly one harmless finding. The cases are a second A
  // copy of page 4 made by turning a deleted copy back to state A, an entry set to 0, a new page 6
  // with no entry, and page 6 with an entry while Last is still 5.
  const Damage kLeftovers[] = {
      {"stale second copy (an edit cut short)",
       [](Files& f) { f.data[f.data.find("RD000004") + 1] = 'A'; },
       "page 4: stale copy in state A besides the current copy at position"},
      {"entry cleared (a delete cut short)", [](Files& f) { SetEntry(f, 4, 0); },
       "page 4: copy in state A whose index entry is 0 (left by an interrupted write; quortool "
       "compact drops it)"},
      {"copy above Last without entry (a new page cut short)",
       [](Files& f) { AppendNewPage(f, 6); },
       "page 6: copy in state A with a number above Last 5 and no index entry"},
      {"entry above Last (a new page cut short before the file header)",
       [](Files& f) { SetEntry(f, 6, AppendNewPage(f, 6)); },
       "index entry of page 6: the page number is above Last 5 (left by an interrupted store; "
       "quortool compact raises it)"},
  };
  for (const Damage& d : kLeftovers) {
    SCOPED_TRACE(d.name);
    Files f = sound_;
    d.damage(f);
    CheckReport r = Check(f);
    EXPECT_TRUE(r.sound()) << (r.faults.empty() ? "" : r.faults.front());
    ASSERT_EQ(r.harmless.size(), 1u);
    EXPECT_NE(r.harmless.front().find(d.fault), std::string::npos) << r.harmless.front();
  }
}

// Any prefix and any single changed byte of a sound notebook gives a report, never a crash.
// A prefix is sound only where it drops nothing but whole deleted copies at the end.
TEST_F(CheckTest, TruncatedOrFlippedFilesNeverCrash) {
  // n runs up to the full size, which includes the empty prefix and the whole file. A prefix
  // ending just after "</BODY>\r\n" can be sound when it drops only deleted copies, so only the
  // other prefixes must give a fault.
  for (size_t n = 0; n <= sound_.data.size(); ++n) {
    std::string_view prefix = std::string_view(sound_.data).substr(0, n);
    CheckReport r = CheckNotebookFiles(prefix, sound_.index);
    bool copy_boundary = prefix.size() >= 9 && prefix.substr(prefix.size() - 9) == "</BODY>\r\n";
    if (!copy_boundary) {
      EXPECT_FALSE(r.sound()) << n;
    }
  }
  // Index prefixes, byte flips and 0xFF index bytes only need to return; their reports are not
  // checked.
  for (size_t n = 0; n <= sound_.index.size(); ++n) {
    CheckNotebookFiles(sound_.data, std::string_view(sound_.index).substr(0, n));
  }
  for (size_t i = 0; i < sound_.data.size(); ++i) {
    std::string d = sound_.data;
    // XOR with 0x41 changes every byte, for example '0' (0x30) into 'q' (0x71).
    d[i] = static_cast<char>(d[i] ^ 0x41);
    CheckNotebookFiles(d, sound_.index);
  }
  for (size_t i = 0; i < sound_.index.size(); ++i) {
    std::string ix = sound_.index;
    ix[i] = static_cast<char>(0xFF);
    CheckNotebookFiles(sound_.data, ix);
  }
}

TEST(CheckLimitsTest, FaultListIsCapped) {
  // A 25-character header whose Last and HomeKey fields, at offsets 6 and 19, are both 1. It is
  // followed by 20000 lines ending in CR CR LF, which is enough to pass kMaxFaults.
  std::string data = "H00000000001000000 000001\r\n";
  for (int i = 0; i < 20000; ++i) data += "x\r\r\n";
  CheckReport r = CheckNotebookFiles(data, std::string(6, '\0'));
  EXPECT_LE(r.faults.size(), CheckReport::kMaxFaults);
  EXPECT_FALSE(r.sound());
}

}  // namespace
}  // namespace quor
