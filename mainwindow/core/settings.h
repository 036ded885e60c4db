// The settings file "quor.ini" in the data directory: the user's settings, the marks, the
// recently viewed pages and the recent search texts. Read once at start, written once at
// shutdown. Versions 137, 138 and 200 are read; 200 is written.
//
// Layout (delimited items, one record per line, CR LF; texts in double quotes):
//   record               items                                        versions
//   version              whole number                                 all
//   Verbose              #TRUE# / #FALSE#                             all
//   mark count m         whole number                                 all
//   m marks              link, title                                  all
//   page style           PageFace, PageFontSize, PageColor            all
//   window               WinWidth, WinHeight, WinState, WinLeft, WinTop  all
//   TableLabels          #TRUE# / #FALSE#                             138, 200
//   recent pages         link, title per record, oldest first;
//                        ended by a record of two empty texts         200
//   recent searches      one text per record, oldest first;
//                        ended by a record of one empty text          200
// Titles and search texts are written with every double quote removed (a quoted item
// cannot hold one); links are written as they are.
#ifndef QUOR_MAINWINDOW_CORE_SETTINGS_H_
#define QUOR_MAINWINDOW_CORE_SETTINGS_H_

#include <cstdint>
#include <string>

#include "mainwindow/core/markslist.h"
#include "mainwindow/core/mrulist.h"

namespace quor {

class DelimitedReader;
class DelimitedWriter;

constexpr int32_t kIniVersion137 = 137;
constexpr int32_t kIniVersion138 = 138;
constexpr int32_t kIniVersion = 200;  // the version written
constexpr char kIniFileName[] = "quor.ini";

// Everything the settings file keeps. A new object holds the defaults, the state of a
// first start: empty lists of the window's capacities, the default page style, a window
// that opens maximized.
struct Settings {
  Settings();

  bool Verbose = false;      // the word search shows the results for each word
  bool TableLabels = true;   // new table cells get row-column labels
  std::string PageFace;      // CSS font family list of pages
  std::string PageFontSize;  // font size of pages in pixels, as text
  std::string PageColor;     // CSS background colour of pages
  int32_t WinWidth = 0;      // window size and place in twips
  int32_t WinHeight = 0;
  int16_t WinState = 2;  // 0 normal, 1 minimized, 2 maximized
  int32_t WinLeft = 0;
  int32_t WinTop = 0;
  MarksList Marks;
  MRUlist RecentList;  // capacity kRecentListSize
  MRUlist SearchList;  // capacity kSearchListSize
};

// Where the main window opens, in twips from the screen's top left corner.
struct WindowPlace {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int16_t state = 0;  // 0 normal, 2 maximized
};

// The start's placement of the window on a screen of screen_width x screen_height twips; no
// side is smaller than min_size. A saved size (WinWidth, WinHeight) is kept, and its place moved
// onto the screen: a negative WinLeft or WinTop becomes 0, and one that would put the window past
// the right or bottom edge becomes the screen size less the window size. With no saved size
// (both 0: a first start, or a window only ever closed maximized) the window gets three quarters
// of the screen each way, centred. A WinState other than 0 becomes 2 (opens maximized; the place
// above is its normal place). s.WinLeft, s.WinTop and s.WinState take the values used for a
// saved size, so that a window closed maximized keeps them.
WindowPlace WindowPlaceFor(Settings& s, int32_t screen_width, int32_t screen_height,
                           int32_t min_size);

// Sets PageFace, PageFontSize and PageColor to "verdana,arial", "12" and "white".
void DefaultStyle(Settings& s);

// Reads the settings file IniPath into s. First sets the defaults (marks cleared, default
// style, Verbose off, window 0,0,2,0,0, TableLabels on; RecentList and SearchList are left
// as they are and read entries are added to them). No file: the defaults stand and the
// result is empty. Otherwise the result is empty on success or the warning for the window to
// show: "Error reading INI file" CR LF followed by "Bad magic number" (a version other than
// 137, 138, 200; all defaults) or the failure's own text (a damaged or short file, a mark
// refused by MarksList::Add); the values read before a failure stay. Never throws on file
// contents.
std::string ReadIni(const std::string& IniPath, Settings& s);

// ReadIni over the bytes of a settings file already in memory (the file exists).
std::string ReadIniText(std::string contents, Settings& s);

// The two list sections of a version 200 file, read from the open file. ReadRecent adds
// (link, title) pairs to s.RecentList until a record with an empty link; ReadSearch adds
// texts with empty titles to s.SearchList until an empty text. Throw the reader's error on
// a damaged or short file.
void ReadRecent(DelimitedReader& Fnum, Settings& s);
void ReadSearch(DelimitedReader& Fnum, Settings& s);

// Writes s to IniPath as version 200, through a temporary file that replaces the old one
// only when complete, so a crash never leaves half a settings file. Returns empty on
// success, otherwise "Error writing INI file" CR LF followed by the reason (the old file
// then stays as it was).
std::string WriteIni(const std::string& IniPath, const Settings& s);

// The two list sections, written to the open file (see the layout above).
void WriteRecent(DelimitedWriter& Fnum, const Settings& s);
void WriteSearch(DelimitedWriter& Fnum, const Settings& s);

// The settings file's bytes for s, as WriteIni writes them.
std::string IniText(const Settings& s);

}  // namespace quor

#endif  // QUOR_MAINWINDOW_CORE_SETTINGS_H_
