/*
 * Binds each entry of the kFormatCommands table to an action and, when one fires, turns it into
 * editing calls on the page in the browser view. Run is the single dispatcher. It does nothing
 * unless the edit state is editing. Otherwise it picks, by the entry's action kind, a direct
 * engine command, the colour dialog, the page colour as a background, a guarded subscript or
 * superscript, the absolute-position toggle, or an HTML insert. DateInsertText builds the date
 * text from the current locale's names and patterns. It is static, so tests can call it without an
 * editor.
 */
#include "editor/format_commands.h"

#include <QAction>
#include <QColorDialog>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include "editor/core/edit_state.h"
#include "editor/editor.h"
#include "mainwindow/browser.h"

namespace quor {
namespace {

// Table entries are string_views with no terminating zero, so the length is passed explicitly.
QString Text(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string Utf8(const QString& s) { return s.toStdString(); }

}  // namespace

FormatCommands::FormatCommands(Editor& editor) : editor_(editor) {
  for (const FormatCommand& command : kFormatCommands) {
    // The command is captured by value, so each lambda keeps its own copy of its table entry.
    QAction* action = editor_.Connect(Text(command.object_name), [this, command] { Run(command); });
    // The toolbar's buttons follow the edit state; the menu entries are switched with their
    // menus, which are only open while editing.
    if (!command.object_name.starts_with("tb")) editor_.Host().EnableCommand(action, true);
  }
}

void FormatCommands::Run(const FormatCommand& command) {
  // A shortcut (Ctrl+D) reaches its entry even while its menu is switched off.
  if (editor_.Host().Variables().EditState != kEditEditing) return;
  Browser& web = editor_.Web();
  switch (command.action) {
    case FormatAction::kRun:
      web.ExecCommand(Text(command.command), Text(command.value));
      break;
    case FormatAction::kTextColor:
      TextColor();
      break;
    case FormatAction::kRemoveHighlight:
      // Removing a highlight paints the selection's background with the host's page colour. It
      // does not clear the style.
      web.ExecCommand(Text(command.command), editor_.Host().PageColor());
      break;
    case FormatAction::kWrap: {
      // The engine's own SUB and SUP (its "insertHTML" may turn them into styled spans, which
      // keep the full font size). Text already so stays as it is: the command would undo it.
      const QString name = Text(command.command);
      if (!web.SelectedHtml().isEmpty() && !web.QueryCommandState(name)) web.ExecCommand(name);
      break;
    }
    case FormatAction::kAbsolute:
      AbsolutePosition();
      break;
    case FormatAction::kInsert:
      web.InsertHTML(Text(command.value));
      break;
    case FormatAction::kInsertDate:
    // Both date entries share one path, and only the with_time flag differs. The text is escaped
    // because InsertHTML would otherwise read any < or & in locale names as markup.
    case FormatAction::kInsertDateTime:
      web.InsertHTML(DateInsertText(QDateTime::currentDateTime(),
                                    command.action == FormatAction::kInsertDateTime)
                         .toHtmlEscaped());
      break;
  }
}

void FormatCommands::TextColor() {
  const QColor color = QColorDialog::getColor(QColor(Qt::black), editor_.Host().Controls().window);
  if (!color.isValid()) return;  // cancelled: no message
  // The three channels are packed by ColorValue and written out by HtmlColor as the ForeColor
  // argument. Red arrives in the page as #ff0000.
  const uint32_t value = ColorValue(color.red(), color.green(), color.blue());
  editor_.Web().ExecCommand(QStringLiteral("ForeColor"), QString::fromStdString(HtmlColor(value)));
}

void FormatCommands::AbsolutePosition() {
  Browser& web = editor_.Web();
  const QString command = QStringLiteral("AbsolutePosition");
  if (!web.QueryCommandEnabled(command)) return;  // nothing suitable selected
  // The command toggles. An already positioned selection gets "false", which returns it to the
  // flow, and anything else gets "true". 2D-Position is sent the same value, so the two settings
  // always switch together.
  const QString on =
      web.QueryCommandState(command) ? QStringLiteral("false") : QStringLiteral("true");
  web.ExecCommand(command, on);
  web.ExecCommand(QStringLiteral("2D-Position"), on);
}

QString FormatCommands::DateInsertText(const QDateTime& now, bool with_time) {
  const QLocale locale;
  LocaleNames names;
  // QLocale numbers months from 1 to 12 and days from 1 (Monday) to 7. Index m - 1 therefore puts
  // January in slot 0, and d - 1 puts Monday in slot 0.
  for (int m = 1; m <= 12; ++m) {
    names.short_months[static_cast<size_t>(m - 1)] =
        Utf8(locale.monthName(m, QLocale::ShortFormat));
    names.long_months[static_cast<size_t>(m - 1)] = Utf8(locale.monthName(m));
  }
  for (int d = 1; d <= 7; ++d) {
    names.short_days[static_cast<size_t>(d - 1)] = Utf8(locale.dayName(d, QLocale::ShortFormat));
    names.long_days[static_cast<size_t>(d - 1)] = Utf8(locale.dayName(d));
  }
  // A locale with empty AM or PM text keeps whatever LocaleNames already holds for it.
  if (!locale.amText().isEmpty()) names.am = Utf8(locale.amText());
  if (!locale.pmText().isEmpty()) names.pm = Utf8(locale.pmText());

  DateTimeParts when;
  const QDate date = now.date();
  const QTime time = now.time();
  when.year = date.year();
  when.month = date.month();
  when.day = date.day();
  // dayOfWeek runs from 1 for Monday to 7 for Sunday, which matches the order of the day names
  // filled above.
  when.weekday = date.dayOfWeek();
  when.hour = time.hour();
  when.minute = time.minute();
  when.second = time.second();
  when.zone = Utf8(now.timeZoneAbbreviation());

  // Both forms use the locale's short date pattern. When a time is wanted, it follows in the
  // locale's long time pattern.
  const std::string short_date = Utf8(locale.dateFormat(QLocale::ShortFormat));
  const std::string text =
      with_time
          ? DateTimeText(when, short_date, Utf8(locale.timeFormat(QLocale::LongFormat)), names)
          : DateText(when, short_date, names);
  return QString::fromStdString(text);
}

}  // namespace quor
