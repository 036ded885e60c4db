/*
 * Reads and writes the settings file as delimited records, and places the main window from the
 * saved size. ReadIni and ReadIniText both end in ReadFrom, which restores the defaults, checks
 * the version item, then reads the body in the order IniText writes it and turns any reader
 * exception into a message. WriteIni hands IniText's bytes to WriteFileAtomic. WindowPlaceFor
 * returns the placement and also writes the corrected place and state back into the settings.
 */
#include "mainwindow/core/settings.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "mainwindow/core/atomic_file.h"
#include "mainwindow/core/delimited.h"

namespace quor {

namespace {

constexpr char kReadError[] = "Error reading INI file\r\n";
constexpr char kWriteError[] = "Error writing INI file\r\n";
constexpr char kBadMagic[] = "Bad magic number";

// Only 137, 138 and 200 pass; any other number, such as 201, is reported as a bad magic number.
bool KnownVersion(int32_t version) {
  return version == kIniVersion137 || version == kIniVersion138 || version == kIniVersion;
}

// RecentList and SearchList are not touched here, so the entries read later are added to whatever
// they already hold.
void SetDefaults(Settings& s) {
  s.Marks.Clear();
  DefaultStyle(s);
  s.Verbose = false;
  s.WinWidth = 0;
  s.WinHeight = 0;
  s.WinState = 2;
  s.WinLeft = 0;
  s.WinTop = 0;
  s.TableLabels = true;
}

// Reads everything after the version. Each value is stored as soon as it is read, so a
// damaged file keeps what came before the damage.
void ReadBody(DelimitedReader& in, int32_t version, Settings& s) {
  s.Verbose = in.ReadTruth();
  const int32_t mark_count = in.ReadNumber();
  for (int32_t i = 0; i < mark_count; ++i) {
    std::string link = in.ReadText();
    std::string title = in.ReadText();
    s.Marks.Add(link, title);  // refuses a 21st or repeated mark
  }
  s.PageFace = in.ReadText();
  s.PageFontSize = in.ReadText();
  s.PageColor = in.ReadText();
  s.WinWidth = in.ReadNumber();
  s.WinHeight = in.ReadNumber();
  s.WinState = in.ReadShort();
  s.WinLeft = in.ReadNumber();
  s.WinTop = in.ReadNumber();
  // Version 137 has no TableLabels record, so the default true stands; only version 200 has the
  // two list sections.
  if (version > kIniVersion137) s.TableLabels = in.ReadTruth();
  if (version >= kIniVersion) {
    ReadRecent(in, s);
    ReadSearch(in, s);
  }
}

std::string ReadFrom(DelimitedReader in, Settings& s) {
  SetDefaults(s);
  try {
    int32_t version = 0;
    // A missing first item is reported as the reader says; one that is there but is not a
    // known version number means this is not a settings file.
    if (in.AtEnd()) in.ReadNumber();
    try {
      version = in.ReadNumber();
    } catch (const DelimitedError&) {
      return std::string(kReadError) + kBadMagic;
    }
    if (!KnownVersion(version)) return std::string(kReadError) + kBadMagic;
    ReadBody(in, version, s);
  } catch (const std::exception& e) {
    return std::string(kReadError) + e.what();
  }
  return std::string();
}

}  // namespace

Settings::Settings() : RecentList(kRecentListSize), SearchList(kSearchListSize) {
  DefaultStyle(*this);
}

WindowPlace WindowPlaceFor(Settings& s, int32_t screen_width, int32_t screen_height,
                           int32_t min_size) {
  // Minimized (1) or any other non-zero state becomes 2, so the window never opens minimized.
  if (s.WinState != 0) s.WinState = 2;
  WindowPlace place;
  place.state = s.WinState;
  if (s.WinWidth == 0 && s.WinHeight == 0) {
    // Divides before multiplying: 19200 / 4 * 3 is 14400 and 12000 gives 9000, so the window is
    // centred at 2400, 1500.
    place.width = std::max(screen_width / 4 * 3, min_size);
    place.height = std::max(screen_height / 4 * 3, min_size);
    place.left = std::max(0, (screen_width - place.width) / 2);
    place.top = std::max(0, (screen_height - place.height) / 2);
    return place;
  }
  place.width = std::max(s.WinWidth, min_size);
  place.height = std::max(s.WinHeight, min_size);
  if (s.WinTop < 0) s.WinTop = 0;
  // Example: WinTop 999999 with height 6000 on a 12000 screen becomes 12000 - 6000 = 6000.
  if (s.WinTop + place.height > screen_height) s.WinTop = screen_height - place.height;
  if (s.WinLeft < 0) s.WinLeft = 0;
  if (s.WinLeft + place.width > screen_width) s.WinLeft = screen_width - place.width;
  place.left = s.WinLeft;
  place.top = s.WinTop;
  return place;
}

void DefaultStyle(Settings& s) {
  s.PageFace = "verdana,arial";
  s.PageFontSize = "12";
  s.PageColor = "white";
}

// The title is read before the link is tested, so both texts of the ending record are consumed
// before returning.
void ReadRecent(DelimitedReader& Fnum, Settings& s) {
  while (true) {
    std::string link = Fnum.ReadText();
    std::string title = Fnum.ReadText();
    if (link.empty()) return;
    s.RecentList.Add(link, title);
  }
}

// Any empty text ends the list, so an entry written as empty, such as one that held only a double
// quote, ends it early and the entries after it stay unread.
void ReadSearch(DelimitedReader& Fnum, Settings& s) {
  while (true) {
    std::string text = Fnum.ReadText();
    if (text.empty()) return;
    s.SearchList.Add(text, "");
  }
}

std::string ReadIni(const std::string& IniPath, Settings& s) {
  SetDefaults(s);
  std::error_code ec;
  // A missing file, or one whose existence cannot be checked, leaves the defaults in place and
  // gives no message.
  if (!std::filesystem::exists(IniPath, ec)) return std::string();
  try {
    return ReadFrom(DelimitedReader::FromFile(IniPath), s);
  } catch (const std::exception& e) {
    return std::string(kReadError) + e.what();
  }
}

std::string ReadIniText(std::string contents, Settings& s) {
  return ReadFrom(DelimitedReader(std::move(contents)), s);
}

void WriteRecent(DelimitedWriter& Fnum, const Settings& s) {
  for (int32_t i = 1; i <= s.RecentList.FindLast(); ++i) {
    Fnum.Text(s.RecentList.Page(i)).Text(s.RecentList.Title(i)).EndRecord();
  }
  Fnum.Text("").Text("").EndRecord();
}

void WriteSearch(DelimitedWriter& Fnum, const Settings& s) {
  for (int32_t i = 1; i <= s.SearchList.FindLast(); ++i) {
    Fnum.Text(s.SearchList.Page(i)).EndRecord();
  }
  Fnum.Text("").EndRecord();
}

std::string IniText(const Settings& s) {
  // The writer drops double quotes from every text, links included: a quoted item cannot
  // hold one, and a link that kept it would break the records that follow.
  DelimitedWriter out;
  // The order of records here must match the order of reads in ReadBody, or a written file would
  // be read into the wrong fields.
  out.Number(kIniVersion).EndRecord();
  out.Truth(s.Verbose).EndRecord();
  out.Number(s.Marks.Count()).EndRecord();
  for (int32_t i = 1; i <= s.Marks.Count(); ++i) {
    out.Text(s.Marks.item(i)).Text(s.Marks.Title(i)).EndRecord();
  }
  out.Text(s.PageFace).Text(s.PageFontSize).Text(s.PageColor).EndRecord();
  out.Number(s.WinWidth)
      .Number(s.WinHeight)
      .Number(s.WinState)
      .Number(s.WinLeft)
      .Number(s.WinTop)
      .EndRecord();
  out.Truth(s.TableLabels).EndRecord();
  WriteRecent(out, s);
  WriteSearch(out, s);
  return out.Contents();
}

std::string WriteIni(const std::string& IniPath, const Settings& s) {
  try {
    // Any exception from the atomic write becomes the returned message; nothing is thrown to the
    // caller.
    WriteFileAtomic(IniPath, IniText(s));
  } catch (const std::exception& e) {
    return std::string(kWriteError) + e.what();
  }
  return std::string();
}

}  // namespace quor
