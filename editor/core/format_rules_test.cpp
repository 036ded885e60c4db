#include "editor/core/format_rules.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

TEST(FormatRulesTest, EachEntryRunsItsCommand) {
  struct Row {
    const char* object_name;
    FormatAction action;
    const char* command;
    const char* value;
  };
  const Row kRows[] = {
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
      {"mnuFormatHighlight", FormatAction::kRun, "BackColor", "#FFFF80"},
      {"mnuFormatRemoveHighlight", FormatAction::kRemoveHighlight, "BackColor", ""},
      {"mnuFormatSubscript", FormatAction::kWrap, "Subscript", ""},
      {"mnuFormatSuperscript", FormatAction::kWrap, "Superscript", ""},
      {"mnuFormatRemoveFormatting", FormatAction::kRun, "RemoveFormat", ""},
      {"mnuFormatAbsolute", FormatAction::kAbsolute, "AbsolutePosition", ""},
      {"mnuInsertLineBreak", FormatAction::kInsert, "", "<BR>"},
      {"mnuInsertDate", FormatAction::kInsertDate, "", ""},
      {"mnuInsertDateTime", FormatAction::kInsertDateTime, "", ""},
  };
  EXPECT_EQ(std::size(kRows), kFormatCommands.size());
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.object_name);
    const std::optional<FormatCommand> c = FindFormatCommand(row.object_name);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->action, row.action);
    EXPECT_EQ(c->command, row.command);
    EXPECT_EQ(c->value, row.value);
  }
}

TEST(FormatRulesTest, OtherKeysDoNothingHere) {
  for (const char* name : {"tbEdit", "tbSearch", "tbLink", "tbUnlink", "tbTarget", "", "Bold"}) {
    EXPECT_FALSE(FindFormatCommand(name).has_value()) << name;
  }
}

TEST(FormatRulesTest, HtmlColorPutsRedFirst) {
  const std::pair<uint32_t, const char*> kRows[] = {
      {255, "#FF0000"},        {0xFF0000, "#0000FF"},
      {0, "#000000"},          {0xFFFFFF, "#FFFFFF"},
      {0x00FF00, "#00FF00"},   {0x80FFFF, "#FFFF80"},
      {0x123456, "#563412"},   {0x0A0B0C, "#0C0B0A"},
      {0xFF000001, "#010000"}, {ColorValue(1, 2, 3), "#010203"},
  };
  for (const auto& [value, text] : kRows) EXPECT_EQ(HtmlColor(value), text) << value;
}

LocaleNames English() {
  LocaleNames n;
  n.short_months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  n.long_months = {"January", "February", "March",     "April",   "May",      "June",
                   "July",    "August",   "September", "October", "November", "December"};
  n.short_days = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  n.long_days = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  return n;
}

TEST(FormatRulesTest, DatesInTheLocalesForms) {
  DateTimeParts when;
  when.year = 2026;
  when.month = 3;
  when.day = 7;
  when.weekday = 6;
  when.hour = 14;
  when.minute = 5;
  when.second = 9;
  when.zone = "CET";
  DateTimeParts midnight = when;
  midnight.hour = 0;
  const LocaleNames names = English();
  struct Row {
    const DateTimeParts* when;
    const char* format;
    const char* expected;
  };
  const Row kRows[] = {
      {&when, "M/d/yy", "3/7/26"},
      {&when, "dd/MM/yyyy", "07/03/2026"},
      {&when, "dd.MM.yy", "07.03.26"},
      {&when, "yyyy-MM-dd", "2026-03-07"},
      {&when, "dddd, MMMM d, yyyy", "Saturday, March 7, 2026"},
      {&when, "ddd d MMM", "Sat 7 Mar"},
      {&when, "h:mm:ss AP t", "2:05:09 PM CET"},
      {&when, "h:mm ap", "2:05 pm"},
      {&midnight, "h:mm AP", "12:05 AM"},
      {&when, "HH:mm:ss", "14:05:09"},
      {&when, "h:mm", "14:05"},
      {&when, "d 'de' MMMM", "7 de March"},
      {&when, "'o''clock' h''", "o'clock 14'"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(FormatDateTime(*row.when, row.format, names), row.expected);
  }
  EXPECT_EQ(DateText(when, "M/d/yy", names), "3/7/26");
  EXPECT_EQ(DateTimeText(when, "dd/MM/yyyy", "HH:mm:ss t", names), "07/03/2026 14:05:09 CET");
}

}  // namespace
}  // namespace quor
