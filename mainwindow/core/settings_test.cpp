/*
 * Tests the settings file in a private temporary directory made for each test. The tests cover the
 * exact bytes written, write-then-read round trips, older versions read from fixture files,
 * damaged and truncated inputs, a failed write, and window placement. SetUp makes the directory
 * with mkdtemp and TearDown removes it, so each test starts with no settings file.
 */
#include "mainwindow/core/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quor {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The blanks in the directory name check that paths with spaces work. mkdtemp replaces the X's
    // in the string in place, so the edited string names the new directory.
    std::string tmpl = (fs::path(::testing::TempDir()) / "quor ini XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ini_ = (dir_ / "quor.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps CR LF exactly as given, so the bytes compared are the file's own.
  void WriteRaw(const std::string& bytes) { std::ofstream(ini_, std::ios::binary) << bytes; }
  std::string ReadRaw() const {
    std::ifstream in(ini_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Fixture files are read from the directory named by QUOR_TESTDATA_DIR.
  static std::string Fixture(const char* name) {
    std::ifstream in(std::string(QUOR_TESTDATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Joins each entry as page|title, oldest first, so two lists compare as one vector; a search
  // entry shows as its text and a bare bar.
  static std::vector<std::string> Pages(const MRUlist& list) {
    std::vector<std::string> out;
    for (int32_t k = 1; k <= list.FindLast(); ++k)
      out.push_back(list.Page(k) + "|" + list.Title(k));
    return out;
  }

  fs::path dir_;
  std::string ini_;
};

// This is the state ReadIni sets before reading. RecentList and SearchList are not checked because
// ReadIni leaves them as they are.
void ExpectDefaults(const Settings& s) {
  EXPECT_FALSE(s.Verbose);
  EXPECT_TRUE(s.TableLabels);
  EXPECT_EQ(s.PageFace, "verdana,arial");
  EXPECT_EQ(s.PageFontSize, "12");
  EXPECT_EQ(s.PageColor, "white");
  EXPECT_EQ(s.WinWidth, 0);
  EXPECT_EQ(s.WinHeight, 0);
  EXPECT_EQ(s.WinState, 2);
  EXPECT_EQ(s.WinLeft, 0);
  EXPECT_EQ(s.WinTop, 0);
  EXPECT_EQ(s.Marks.Count(), 0);
}

TEST_F(SettingsTest, MissingFileLeavesTheDefaultsWithoutMessage) {
  Settings s;
  // Changes made before the read show that the defaults are put back even when there is no file.
  s.Verbose = true;
  s.PageColor = "black";
  s.Marks.Add("quor:1", "x");
  EXPECT_EQ(ReadIni(ini_, s), "");
  ExpectDefaults(s);
}

TEST_F(SettingsTest, WrittenFileHasTheExactLayout) {
  Settings s;
  s.Verbose = true;
  // The quotes in this title are dropped when written, giving "The best page"; the negative
  // WinLeft below is written as it is.
  s.Marks.Add("quor:12", "The \"best\" page");
  s.WinWidth = 10000;
  s.WinHeight = 8000;
  s.WinState = 0;
  s.WinLeft = -15;
  s.WinTop = 200;
  s.TableLabels = false;
  s.RecentList.Add("quor:1", "Home");
  // An empty title is written as an empty quoted item, beside a link that is not empty, so it does
  // not end the list.
  s.RecentList.Add("file:///tmp/a%20b.htm", "");
  s.SearchList.Add("GROW?", "");
  ASSERT_EQ(WriteIni(ini_, s), "");
  EXPECT_EQ(ReadRaw(),
            "200\r\n#TRUE#\r\n1\r\n\"quor:12\",\"The best page\"\r\n"
            "\"verdana,arial\",\"12\",\"white\"\r\n10000,8000,0,-15,200\r\n#FALSE#\r\n"
            "\"quor:1\",\"Home\"\r\n\"file:///tmp/a%20b.htm\",\"\"\r\n\"\",\"\"\r\n"
            "\"GROW?\"\r\n\"\"\r\n");
  // IniText must give the very bytes that WriteIni wrote.
  EXPECT_EQ(IniText(s), ReadRaw());
}

TEST_F(SettingsTest, WriteAndReadBackGiveTheSameSettings) {
  Settings s;
  s.Verbose = true;
  s.TableLabels = false;
  s.PageFace = "Times New Roman, serif";
  s.PageFontSize = "16";
  s.PageColor = "#FFEECC";
  s.WinWidth = 12345;
  s.WinHeight = 6789;
  s.WinState = 1;
  s.WinLeft = -100;
  // The largest int32_t checks that numbers keep all their digits both ways.
  s.WinTop = 2147483647;
  for (int i = 1; i <= kMaxMarks; ++i)
    s.Marks.Add("quor:" + std::to_string(i), "Mark, " + std::to_string(i));
  for (int i = 1; i <= 25; ++i)
    s.RecentList.Add("quor:" + std::to_string(i), "Page " + std::to_string(i));
  // A repeated page and a repeated search text check that whatever the lists make of duplicates
  // survives the round trip.
  s.RecentList.Add("quor:10", "Page ten again");
  for (const char* t : {"A", "B AND C", "rose?", "A"}) s.SearchList.Add(t, "");
  ASSERT_EQ(WriteIni(ini_, s), "");

  Settings r;
  ASSERT_EQ(ReadIni(ini_, r), "");
  EXPECT_EQ(r.Verbose, s.Verbose);
  EXPECT_EQ(r.TableLabels, s.TableLabels);
  EXPECT_EQ(r.PageFace, s.PageFace);
  EXPECT_EQ(r.PageFontSize, s.PageFontSize);
  EXPECT_EQ(r.PageColor, s.PageColor);
  EXPECT_EQ(r.WinWidth, s.WinWidth);
  EXPECT_EQ(r.WinHeight, s.WinHeight);
  EXPECT_EQ(r.WinState, s.WinState);
  EXPECT_EQ(r.WinLeft, s.WinLeft);
  EXPECT_EQ(r.WinTop, s.WinTop);
  ASSERT_EQ(r.Marks.Count(), 20);
  for (int i = 1; i <= 20; ++i) {
    EXPECT_EQ(r.Marks.item(i), s.Marks.item(i));
    EXPECT_EQ(r.Marks.Title(i), s.Marks.Title(i));
  }
  EXPECT_EQ(Pages(r.RecentList), Pages(s.RecentList));
  EXPECT_EQ(Pages(r.SearchList), Pages(s.SearchList));
  // Read and written again, the file is byte for byte the same.
  EXPECT_EQ(IniText(r), ReadRaw());
}

// Titles come in their stored form, characters Windows-1252 lacks as references: the file keeps
// them byte for byte.
TEST_F(SettingsTest, TitlesKeepTheirCharacterReferences) {
  const std::string greek = "&#913;&#955;&#966;&#945; &#960;";
  // Character references, text that looks like a truth item, and a comma all stay inside their
  // quotes and come back unchanged.
  const std::string typed = "&#38;#960; & #TRUE#, 1";
  Settings s;
  s.Marks.Add("quor:3", greek);
  s.RecentList.Add("quor:3", greek);
  s.RecentList.Add("quor:4", typed);
  ASSERT_EQ(WriteIni(ini_, s), "");
  EXPECT_NE(ReadRaw().find("\"quor:3\",\"" + greek + "\"\r\n\"quor:4\",\"" + typed + "\""),
            std::string::npos)
      << ReadRaw();
  Settings r;
  ASSERT_EQ(ReadIni(ini_, r), "");
  EXPECT_EQ(r.Marks.Title(1), greek);
  EXPECT_EQ(Pages(r.RecentList), Pages(s.RecentList));
}

TEST_F(SettingsTest, OlderVersionsAreReadAndRewrittenAsCurrent) {
  WriteRaw(Fixture("quor_137.ini"));
  Settings s;
  // Setting TableLabels to false first shows that reading the 137 file restores the default.
  s.TableLabels = false;
  ASSERT_EQ(ReadIni(ini_, s), "");
  EXPECT_TRUE(s.Verbose);
  EXPECT_TRUE(s.TableLabels);  // 137 has none: the default stands
  ASSERT_EQ(s.Marks.Count(), 2);
  EXPECT_EQ(s.Marks.item(2), "http://example.org/");
  EXPECT_EQ(s.Marks.Title(2), "Example, Inc.");
  EXPECT_EQ(s.PageFace, "tahoma");
  EXPECT_EQ(s.PageColor, "#ffffee");
  EXPECT_EQ(s.WinTop, 240);
  // Versions before 200 have no list sections, so both lists stay empty.
  EXPECT_EQ(s.RecentList.FindLast(), 0);
  EXPECT_EQ(s.SearchList.FindLast(), 0);

  WriteRaw(Fixture("quor_138.ini"));
  Settings t;
  ASSERT_EQ(ReadIni(ini_, t), "");
  EXPECT_FALSE(t.TableLabels);
  EXPECT_EQ(t.WinState, 2);
  EXPECT_EQ(t.WinLeft, -60);
  EXPECT_EQ(t.RecentList.FindLast(), 0);

  ASSERT_EQ(WriteIni(ini_, t), "");
  // Rewritten as version 200, the 138 file gains the two empty list endings: a record of two empty
  // texts, then a record of one.
  EXPECT_EQ(ReadRaw(),
            "200\r\n#FALSE#\r\n0\r\n\"arial\",\"10\",\"silver\"\r\n12000,9000,2,-60,0\r\n"
            "#FALSE#\r\n\"\",\"\"\r\n\"\"\r\n");
}

TEST_F(SettingsTest, CurrentVersionFixture) {
  WriteRaw(Fixture("quor_200.ini"));
  Settings s;
  ASSERT_EQ(ReadIni(ini_, s), "");
  EXPECT_EQ(Pages(s.RecentList), (std::vector<std::string>{"quor:1|Home", "quor:12|Garden"}));
  EXPECT_EQ(Pages(s.SearchList), (std::vector<std::string>{"GROW?|", "ROSE AND TULIP|"}));
  // The fixture is itself laid out as IniText writes, so reading it and writing it again gives the
  // same bytes.
  EXPECT_EQ(IniText(s), Fixture("quor_200.ini"));
}

TEST_F(SettingsTest, DamagedFilesGiveTheirMessageAndKeepWhatWasRead) {
  const std::string style = "\"arial\",\"10\",\"silver\"\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
    int16_t marks;
    const char* face;
    int32_t width;
  } cases[] = {
      {"unknown version", "201\r\n#TRUE#\r\n0\r\n", "Bad magic number", 0, "verdana,arial", 0},
      {"not a number", "quor\r\n", "Bad magic number", 0, "verdana,arial", 0},
      {"empty file", "", "Input past end of file", 0, "verdana,arial", 0},
      {"ends after marks", "200\r\n#FALSE#\r\n1\r\n\"quor:2\",\"Two\"\r\n",
       "Input past end of file", 1, "verdana,arial", 0},
      {"21 marks",
       [] {
         // Version 138 with 21 marks: Add refuses the 21st and the read stops with its message.
         // The style after the marks is never read, so the default face stays.
         std::string b = "138\r\n#FALSE#\r\n21\r\n";
         for (int i = 1; i <= 21; ++i) b += "\"quor:" + std::to_string(i) + "\",\"T\"\r\n";
         return b + "\"arial\",\"10\",\"silver\"\r\n1,2,0,3,4\r\n#FALSE#\r\n";
       }(),
       "No room for additional marks.", 20, "verdana,arial", 0},
      {"mark twice", "200\r\n#FALSE#\r\n2\r\n\"quor:2\",\"A\"\r\n\"quor:2\",\"B\"\r\n" + style,
       "Already marked.", 1, "verdana,arial", 0},
      {"window item not a number", "137\r\n#FALSE#\r\n0\r\n" + style + "1000,wide,0,0,0\r\n", "", 0,
       "arial", 1000},
      {"no list sections", "200\r\n#FALSE#\r\n0\r\n" + style + "1,2,0,3,4\r\n#TRUE#\r\n",
       "Input past end of file", 0, "arial", 1},
  };
  // Each case checks the message and three values read in order: the mark count, the face from the
  // style record after the marks, and the width from the window record after that. Together they
  // show how far reading got before it stopped.
  for (auto& c : cases) {
    WriteRaw(c.bytes);
    Settings s;
    std::string message = ReadIni(ini_, s);
    if (c.message.empty()) {
      // The reader's own text names the line; only its start is fixed here.
      EXPECT_EQ(message.rfind("Error reading INI file\r\nExpected a whole number", 0), 0u)
          << c.name << ": " << message;
    } else {
      EXPECT_EQ(message, "Error reading INI file\r\n" + c.message) << c.name;
    }
    EXPECT_EQ(s.Marks.Count(), c.marks) << c.name;
    EXPECT_EQ(s.PageFace, c.face) << c.name;
    EXPECT_EQ(s.WinWidth, c.width) << c.name;
  }
}

TEST_F(SettingsTest, SearchTextOfOnlyAQuoteEndsTheSectionEarly) {
  Settings s;
  s.SearchList.Add("A", "");
  // The writer removes this quote, leaving an empty text that ReadSearch takes for the end, so "B"
  // is never read back.
  s.SearchList.Add("\"", "");
  s.SearchList.Add("B", "");
  ASSERT_EQ(WriteIni(ini_, s), "");
  Settings r;
  ASSERT_EQ(ReadIni(ini_, r), "");
  EXPECT_EQ(Pages(r.SearchList), (std::vector<std::string>{"A|"}));
}

TEST_F(SettingsTest, TruncatedAtEveryLengthNeverFails) {
  Settings s;
  s.Marks.Add("quor:3", "Three");
  s.RecentList.Add("quor:1", "Home");
  s.SearchList.Add("GROW", "");
  const std::string full = IniText(s);
  // Every prefix of a full file is read, from empty to one byte short; the only check is that any
  // message starts with the reading error.
  for (size_t n = 0; n < full.size(); ++n) {
    WriteRaw(full.substr(0, n));
    Settings r;
    std::string message = ReadIni(ini_, r);  // an error text or success, never a crash
    if (!message.empty()) {
      EXPECT_EQ(message.rfind("Error reading INI file\r\n", 0), 0u) << n;
    }
  }
}

TEST_F(SettingsTest, FailedWriteLeavesTheOldFile) {
  Settings s;
  ASSERT_EQ(WriteIni(ini_, s), "");
  const std::string before = ReadRaw();
  // The missing directory makes this write fail, and the earlier file in the test directory must
  // stay as it was.
  std::string message = WriteIni((dir_ / "missing dir" / "quor.ini").string(), s);
  EXPECT_EQ(message.rfind("Error writing INI file\r\n", 0), 0u) << message;
  EXPECT_EQ(ReadRaw(), before);
  // Nothing but the settings file is left in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Screen 19200 x 12000 twips (1280 x 800 pixels at 96 dots an inch), minimum side 5000.
TEST(WindowPlaceTest, PlacesTheWindowOnTheScreen) {
  constexpr int32_t kW = 19200, kH = 12000, kMin = 5000;
  struct Row {
    const char* name;
    int32_t width, height, left, top;
    int16_t state;
    WindowPlace place;
    int32_t saved_left, saved_top;
  } rows[] = {
      // No saved size: three quarters of the screen, centred, whatever the state.
      {"first start", 0, 0, 0, 0, 2, {2400, 1500, 14400, 9000, 2}, 0, 0},
      {"never closed normal", 0, 0, 0, 0, 0, {2400, 1500, 14400, 9000, 0}, 0, 0},
      {"minimized becomes maximized", 0, 0, 0, 0, 1, {2400, 1500, 14400, 9000, 2}, 0, 0},
      // A saved size is kept and its place moved onto the screen.
      {"saved", 9000, 6000, 300, 450, 0, {300, 450, 9000, 6000, 0}, 300, 450},
      {"negative place", 9000, 6000, -300, -10, 0, {0, 0, 9000, 6000, 0}, 0, 0},
      {"below and right", 9000, 6000, 15000, 999999, 0, {10200, 6000, 9000, 6000, 0}, 10200, 6000},
      {"smaller than the minimum", 1000, 1000, 100, 100, 0, {100, 100, 5000, 5000, 0}, 100, 100},
      {"only a width saved", 9000, 0, 0, 0, 0, {0, 0, 9000, 5000, 0}, 0, 0},
  };
  // Worked rows: a first start gives 14400 x 9000 centred at 2400, 1500. In "below and right",
  // left becomes 19200 - 9000 = 10200 and top becomes 12000 - 6000 = 6000. "Only a width saved"
  // counts as a saved size, so the height rises to the minimum 5000.
  for (const Row& r : rows) {
    Settings s;
    s.WinWidth = r.width;
    s.WinHeight = r.height;
    s.WinLeft = r.left;
    s.WinTop = r.top;
    s.WinState = r.state;
    const WindowPlace got = WindowPlaceFor(s, kW, kH, kMin);
    EXPECT_EQ(got.left, r.place.left) << r.name;
    EXPECT_EQ(got.top, r.place.top) << r.name;
    EXPECT_EQ(got.width, r.place.width) << r.name;
    EXPECT_EQ(got.height, r.place.height) << r.name;
    EXPECT_EQ(got.state, r.place.state) << r.name;
    // WindowPlaceFor writes WinState, WinLeft and WinTop back, so they are checked on the settings
    // too.
    EXPECT_EQ(s.WinState, r.place.state) << r.name;
    EXPECT_EQ(s.WinLeft, r.saved_left) << r.name;
    EXPECT_EQ(s.WinTop, r.saved_top) << r.name;
    EXPECT_EQ(s.WinWidth, r.width) << r.name;  // the saved size itself is not changed
  }
  // A screen smaller than the minimum: the window keeps the minimum at the corner.
  Settings s;
  // Default settings have no saved size: 4000 / 4 * 3 is 3000, below the minimum, so both sides
  // become 5000. The centring offset (4000 - 5000) / 2 is negative and is raised to 0.
  const WindowPlace tiny = WindowPlaceFor(s, 4000, 3000, kMin);
  EXPECT_EQ(tiny.left, 0);
  EXPECT_EQ(tiny.top, 0);
  EXPECT_EQ(tiny.width, kMin);
  EXPECT_EQ(tiny.height, kMin);
}

TEST(DefaultStyleTest, SetsTheThreeStyleTexts) {
  Settings s;
  s.PageFace = "x";
  s.PageFontSize = "99";
  s.PageColor = "red";
  s.Verbose = true;
  DefaultStyle(s);
  EXPECT_EQ(s.PageFace, "verdana,arial");
  EXPECT_EQ(s.PageFontSize, "12");
  EXPECT_EQ(s.PageColor, "white");
  // DefaultStyle sets only the three style texts, so Verbose stays true.
  EXPECT_TRUE(s.Verbose);
}

}  // namespace
}  // namespace quor
