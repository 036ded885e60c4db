#include "mainwindow/core/list_pages.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "mainwindow/core/atomic_file.h"
#include "store/cp1252.h"

namespace quor {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kQuorScheme = "quor:";
constexpr std::string_view kFileScheme = "file:///";

// A link goes between double quotes in an HREF; its own double quotes would end the
// attribute early, so they are written as the entity.
std::string HrefText(std::string_view link) {
  std::string out;
  out.reserve(link.size());
  for (char c : link) {
    if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

// A caption is the text of the link itself; only "<" and ">" are written as
// entities, so that a link holding markup stays text. "&" is kept as it stands: it cannot
// start markup, and a web address's query ("?a=1&b=2") keeps its bytes.
std::string CaptionText(std::string_view caption) {
  std::string out;
  out.reserve(caption.size());
  for (char c : caption) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text, pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out.append(text, pos);
  return out;
}

// The page number of a list entry's text, read like a number at the start of a text:
// leading blanks, an optional sign, digits; anything else ends it. Out-of-range values are
// clamped, so the page store refuses them as no such page.
int32_t LeadingNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    if (value > INT32_MAX) value = INT32_MAX;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::string QuorLink(int32_t rn) { return std::string(kQuorScheme) + std::to_string(rn); }

}  // namespace

std::string StyleBlock(std::string_view PageFace, std::string_view PageFontSize,
                       std::string_view PageColor) {
  std::string out = "<STYLE type=\"text/css\"> BODY {font-family:";
  out += PageFace;
  out += "; font-size:";
  out += PageFontSize;
  out += "px; background-color:";
  out += PageColor;
  out += "}</STYLE>";
  return out;
}

std::string StyleBlock(const Settings& s) {
  return StyleBlock(s.PageFace, s.PageFontSize, s.PageColor);
}

std::string CleanLine(std::string_view Ln) {
  std::string out;
  out.reserve(Ln.size());
  for (char c : Ln) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string LinkCaption(std::string_view TheLink) {
  if (TheLink.substr(0, kFileScheme.size()) == kFileScheme) {
    // The path of a local file begins with the last "/" of "file:///".
    return ReplaceAll(TheLink.substr(kFileScheme.size() - 1), "%20", " ");
  }
  if (TheLink.substr(0, kQuorScheme.size()) == kQuorScheme) {
    return "Quorvane page " + std::string(TheLink.substr(kQuorScheme.size()));
  }
  return std::string(TheLink);
}

ListPage::ListPage(std::string_view title, std::string_view style_block) {
  text_ = "<HTML><HEAD><TITLE>";
  text_ += CleanLine(title);
  text_ += "</TITLE>";
  text_ += style_block;
  text_ += "</HEAD><BODY><P>";
  text_ += kCrLf;
}

void ListPage::AddEntry(std::string_view link, std::string_view title) {
  ++count_;
  text_ += std::to_string(count_);
  text_ += ". <A HREF=\"";
  text_ += HrefText(link);
  text_ += "\">";
  text_ += title.empty() ? CaptionText(LinkCaption(link)) : Cp1252TitleToHtml(title);
  text_ += "</A><BR>";
  text_ += kCrLf;
}

void ListPage::AddLine(std::string_view text) { AddHtmlLine(CleanLine(text)); }

void ListPage::AddHtmlLine(std::string_view html) {
  text_ += html;
  text_ += kCrLf;
}

std::string ListPage::Finish(ListPageEnd end) const {
  std::string out = text_;
  if (end == ListPageEnd::kFormA) {
    out += "</P></BODY></HTML>";
  } else {
    out += "</P>\r\n</BODY>\r\n</HTML>";
  }
  out += kCrLf;
  return out;
}

std::string RecentPageText(const MRUlist& RecentList, std::string_view style_block) {
  ListPage page("Recently-Viewed Pages", style_block);
  for (int32_t k = RecentList.FindLast(); k >= 1; --k) {
    page.AddEntry(RecentList.Page(k), RecentList.Title(k));
  }
  return page.Finish(ListPageEnd::kFormA);
}

std::string MarkedPageText(const MarksList& Marks, std::string_view style_block,
                           const TitleLookup& rdrec2) {
  ListPage page("Marked Pages", style_block);
  if (Marks.Count() == 0) page.AddLine("No marked pages");
  for (int32_t i = 1; i <= Marks.Count(); ++i) {
    std::string link = Marks.item(i);
    std::string title = Marks.Title(i);
    // A notebook page is listed under its present title, which may have changed since it
    // was marked. When it cannot be read the stored title is the best we have.
    if (link.compare(0, kQuorScheme.size(), kQuorScheme) == 0) {
      TitleRecord rec = rdrec2(LeadingNumber(std::string_view(link).substr(kQuorScheme.size())));
      if (rec.ok) title = rec.Title;
    }
    page.AddEntry(link, title);
  }
  return page.Finish(ListPageEnd::kFormB);
}

std::string AttachedPageText(int32_t first_key, std::string_view style_block,
                             const TitleLookup& rdrec2) {
  ListPage page("Attached Pages", style_block);
  // A chain of next pages can lead back to an earlier page; it ends before the first page
  // already listed.
  std::unordered_set<int32_t> listed;
  for (int32_t rn = first_key; rn != 0 && listed.insert(rn).second;) {
    TitleRecord rec = rdrec2(rn);
    if (!rec.ok) break;
    page.AddEntry(QuorLink(rn), rec.Title);
    rn = rec.NextRecord;
  }
  return page.Finish(ListPageEnd::kFormA);
}

std::string ReminderPageText(const MRUlist& ReminderList, std::string_view style_block,
                             const TitleLookup& rdrec2) {
  ListPage page("Reminders", style_block);
  int32_t n = ReminderList.FindLast();
  if (n == 0) page.AddLine("No reminders");
  for (int32_t i = 1; i <= n; ++i) {
    int32_t rn = LeadingNumber(ReminderList.Page(i));
    TitleRecord rec = rdrec2(rn);
    // A page that cannot be read is shown under its number, never under the title of
    // whichever page the store happened to be on.
    page.AddEntry(QuorLink(rn), rec.ok ? rec.Title : std::string());
  }
  return page.Finish(ListPageEnd::kFormB);
}

std::string PrintPageText(int32_t Key, std::string_view Title, std::string_view Text,
                          std::string_view style_block) {
  std::string out = "<HTML><HEAD><TITLE>Quorvane Page " + std::to_string(Key) + "</TITLE>";
  out += style_block;
  out += "</HEAD><BODY>";
  out += kCrLf;
  if (!Title.empty()) {
    out += "<P><B>";
    out += Cp1252TitleToHtml(Title);
    out += "</B></P>";
    out += kCrLf;
  }
  out += Text;
  out += kCrLf;
  out += "</BODY></HTML>";
  out += kCrLf;
  return out;
}

// Generated pages are made again each time they are shown: they are not waited for on the disk.
void WritePageFile(const std::string& path, std::string_view text) {
  WriteFileAtomic(path, text, FileSync::kNone);
}

}  // namespace quor
