// The formatting commands of the toolbar and the Format and Insert menus, as a table the editor
// applies, and the texts they put into a page: colours, dates and times.
#ifndef QUOR_EDITOR_CORE_FORMAT_RULES_H_
#define QUOR_EDITOR_CORE_FORMAT_RULES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quor {

// What a formatting command does with the page's selection.
enum class FormatAction {
  kRun,              // run the document command with the value (none when empty)
  kTextColor,        // ask for a colour, then run "ForeColor" with its HtmlColor
  kRemoveHighlight,  // run "BackColor" with the page colour setting
  kWrap,             // when text is selected and not yet so: run the command
  kAbsolute,         // toggle absolute position of the selected element
  kInsert,           // put the value's HTML in place of the selection
  kInsertDate,       // put today's date in place of the selection
  kInsertDateTime,   // the same with the time
};

struct FormatCommand {
  std::string_view object_name;  // toolbar button ("tb" + key) or menu entry
  FormatAction action;
  std::string_view command;  // the document command run (kRun, kTextColor, kRemoveHighlight)
  std::string_view value;    // kRun: its value; kInsert: the HTML
};

inline constexpr std::string_view kHighlightColor = "#FFFF80";

inline constexpr std::array<FormatCommand, 20> kFormatCommands = {{
    {"tbBold", FormatAction::kRun, "Bold", ""},
    {"tbItalic", FormatAction::kRun, "Italic", ""},
    {"tbUnderline", FormatAction::kRun, "Underline", ""},
    {"tbColor", FormatAction::kTextColor, "ForeColor", ""},
    {"tbNumbers", FormatAction::kRun, "InsertOrderedList", ""},
    {"tbBullets", FormatAction::kRun, "InsertUnorderedList", ""},
    {"tbOutdent", FormatAction::kRun, "Outdent", ""},
    {"tbIndent", FormatAction::kRun, "Indent", ""},
    {"tbLeftJustify", FormatAction::kRun, "JustifyLeft", ""},
    {"tbCenter", FormatAction::kRun, "JustifyCenter", ""},
    {"tbRightJustify", FormatAction::kRun, "JustifyRight", ""},
    {"mnuFormatHighlight", FormatAction::kRun, "BackColor", kHighlightColor},
    {"mnuFormatRemoveHighlight", FormatAction::kRemoveHighlight, "BackColor", ""},
    {"mnuFormatSubscript", FormatAction::kWrap, "Subscript", ""},
    {"mnuFormatSuperscript", FormatAction::kWrap, "Superscript", ""},
    {"mnuFormatRemoveFormatting", FormatAction::kRun, "RemoveFormat", ""},
    {"mnuFormatAbsolute", FormatAction::kAbsolute, "AbsolutePosition", ""},
    {"mnuInsertLineBreak", FormatAction::kInsert, "", "<BR>"},
    {"mnuInsertDate", FormatAction::kInsertDate, "", ""},
    {"mnuInsertDateTime", FormatAction::kInsertDateTime, "", ""},
}};

// The command of a toolbar button or menu entry; nothing for any other name (the toolbar's
// other keys do nothing here).
std::optional<FormatCommand> FindFormatCommand(std::string_view object_name);

// An HTML colour text ("#RRGGBB") of a colour value in the Windows layout: red in the low byte,
// green in the middle one and blue in the high one (255 is pure red). Bits above 24 are ignored.
std::string HtmlColor(uint32_t value);
// The Windows-layout value of a colour given by its parts.
inline constexpr uint32_t ColorValue(int red, int green, int blue) {
  return static_cast<uint32_t>(red & 0xFF) | (static_cast<uint32_t>(green & 0xFF) << 8) |
         (static_cast<uint32_t>(blue & 0xFF) << 16);
}

// A moment as the clock gives it, and the names a locale gives months and days.
struct DateTimeParts {
  int year = 1970;
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int weekday = 4;  // 1 (Monday) to 7 (Sunday)
  int hour = 0;     // 0 to 23
  int minute = 0;
  int second = 0;
  std::string zone;  // abbreviation of the time zone ("UTC", "CET")
};
struct LocaleNames {
  std::array<std::string, 12> short_months, long_months;
  std::array<std::string, 7> short_days, long_days;  // Monday first
  std::string am = "AM", pm = "PM";
};

// `format` filled in with the moment, in the pattern letters of the desktop's locale settings:
// d dd ddd dddd, M MM MMM MMMM, yy yyyy, h hh (12-hour with AP, else 24-hour), H HH, m mm,
// s ss, AP ap A a, t; text in single quotes is kept as written ('' is one quote).
std::string FormatDateTime(const DateTimeParts& when, std::string_view format,
                           const LocaleNames& names);
// The texts of Insert > Date (the short date) and Insert > Date And Time (the short date, a
// space, the long time).
std::string DateText(const DateTimeParts& when, std::string_view short_date,
                     const LocaleNames& names);
std::string DateTimeText(const DateTimeParts& when, std::string_view short_date,
                         std::string_view long_time, const LocaleNames& names);

}  // namespace quor

#endif  // QUOR_EDITOR_CORE_FORMAT_RULES_H_
