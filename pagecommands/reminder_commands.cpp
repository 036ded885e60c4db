/*
 * Carries out the Page menu's reminder and information commands against the notebook record the
 * host has open, and shows each outcome as a message. Each command first asks for a refusal, which
 * becomes a warning and stops the command before anything is changed. Setting or clearing a date
 * writes the record and updates the host's reminders list in the same step, keyed by the page's
 * key as decimal text. Dates are stored as numbers and shown in the system locale's short format,
 * with kNoDate shown as the none text.
 */
#include "pagecommands/reminder_commands.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <string>

#include "mainwindow/core/list_pages.h"
#include "mainwindow/core/mrulist.h"
#include "mainwindow/core/reminder_files.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "pagecommands/core/reminder_commands.h"
#include "pagecommands/frmdate.h"
#include "store/quordb.h"

namespace quor {
namespace {

constexpr int kPageDatabase = 2;

// Turns a refusal into a warning; true means the caller must stop, false means there was nothing
// to refuse.
bool Refused(const std::optional<CommandMessage>& refusal) {
  if (!refusal) return false;
  ShowWarning(FromCp1252(refusal->text));
  return true;
}

// Month and day are unsigned in std::chrono, so each goes through unsigned before it becomes the
// int that QDate takes.
QDate ToQDate(std::chrono::year_month_day day) {
  return QDate(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
               static_cast<int>(static_cast<unsigned>(day.day())));
}

std::chrono::year_month_day FromQDate(const QDate& date) {
  return std::chrono::year_month_day(std::chrono::year(date.year()),
                                     std::chrono::month(static_cast<unsigned>(date.month())),
                                     std::chrono::day(static_cast<unsigned>(date.day())));
}

// Dates and times in the user's own short format.
QString DateInUserFormat(double value) {
  // kNoDate is compared exactly, so only that value counts as "no date"; everything else is
  // converted through DayOfValue.
  if (value == kNoDate) return QString::fromLatin1(kNoneText);
  return QLocale::system().toString(ToQDate(DayOfValue(value)), QLocale::ShortFormat);
}

QString DateTimeInUserFormat(double value) {
  if (value == kNoDate) return QString::fromLatin1(kNoneText);
  // The whole part is cut off toward zero and the fraction is read as part of a day, rounded to
  // the nearest second: a fraction of .25 gives 21600.5, which becomes 21600 seconds, or 06:00.
  const double whole = static_cast<double>(static_cast<int64_t>(value));
  const int seconds = static_cast<int>((value - whole) * 86400.0 + 0.5);
  const QDateTime when(ToQDate(DayOfValue(value)), QTime(0, 0).addSecs(seconds));
  return QLocale::system().toString(when, QLocale::ShortFormat);
}

// A menu entry the host does not have is skipped without complaint; a connected one is reported to
// the host through MarkBuilt.
void Hook(PageCommandsHost& host, QObject* owner, const char* name, std::function<void()> run) {
  QAction* action = host.Action(QString::fromLatin1(name));
  if (!action) return;
  QObject::connect(action, &QAction::triggered, owner, [run = std::move(run)] { run(); });
  host.MarkBuilt(action);
}

}  // namespace

ReminderCommands::ReminderCommands(PageCommandsHost& host, QObject* parent)
    : QObject(parent), host_(host) {
  Hook(host_, this, "mnuPageSetReminder", [this] { SetReminderDate(); });
  Hook(host_, this, "mnuPageClearReminder", [this] { ClearReminderDate(); });
  // The action is looked up before it is hooked, so it can be enabled whatever page is shown.
  QAction* info = host_.Action(QStringLiteral("mnuPageInformation"));
  Hook(host_, this, "mnuPageInformation", [this] { Information(); });
  // Information is there for every page the window shows.
  if (info) info->setEnabled(true);
}

QString ReminderCommands::ReminderText() const {
  const QuorDB* db = host_.Notebook();
  return db ? DateInUserFormat(db->Reminder()) : QString::fromLatin1(kNoneText);
}

void ReminderCommands::SetReminderDate() {
  QuorDB* db = host_.Notebook();
  // The key is read from the record the host has open, so the refusal is judged on both where the
  // shown page comes from and which record it is.
  if (!db || Refused(SetReminderRefusal(host_.ShownPageSource(), db->Key()))) return;
  const QString current = db->Reminder() == kNoDate
                              ? QString::fromLatin1(kNoneText)
                              : frmDate::DateText(ToQDate(DayOfValue(db->Reminder())));
  frmDate dialog(current, host_.HostWindow());
  dialog.exec();
  const QString answer = dialog.Reminder();
  // The dialog's answer is handed to the host first, even when it is empty. An empty answer means
  // nothing was chosen, and the record is left as it was.
  host_.SetDialogText(answer, QString());
  if (answer.isEmpty()) return;
  // The reminders list is keyed by the page key as text: key 3 becomes "3".
  const std::string link = std::to_string(db->Key());
  try {
    // Choosing the none text clears the date and drops the page from the reminders list.
    if (answer == QLatin1String(kNoneText)) {
      db->SetReminder(kNoDate);
      host_.Reminders().Delete(link);
      ShowInfo(QString::fromLatin1(kNoReminderSet));
      return;
    }
    const std::chrono::year_month_day day = FromQDate(frmDate::ParseDate(answer));
    db->SetReminder(ValueOfDay(day));
    // A date that ReminderDue judges due as of today is put on the list. Any other date removes
    // the page, so moving a date into the future also takes it off the list.
    if (ReminderDue(day, LocalToday())) {
      host_.Reminders().Add(link, "");
    } else {
      host_.Reminders().Delete(link);
    }
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    return;
  }
  ShowInfo(QString::fromLatin1(kReminderDateIs) + ReminderText());
}

void ReminderCommands::ClearReminderDate() {
  QuorDB* db = host_.Notebook();
  if (!db || Refused(ClearReminderRefusal(host_.ShownPageSource(), db->Key()))) return;
  try {
    db->SetReminder(kNoDate);
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    return;
  }
  // The list entry is removed only once the record has taken the cleared date; a failed write
  // returns before this.
  host_.Reminders().Delete(std::to_string(db->Key()));
  ShowInfo(QString::fromLatin1(kNoReminderCleared));
}

void ReminderCommands::Information() {
  PageInformation info;
  info.page_source = host_.ShownPageSource();
  const QuorDB* db = host_.Notebook();
  // The record's fields are read only when the page source equals kPageDatabase and a notebook is
  // open; for any other page only a caption built from the shown location is given.
  if (info.page_source == kPageDatabase && db) {
    info.key = db->Key();
    info.created = DateInUserFormat(db->Created()).toStdString();
    info.modified = DateTimeInUserFormat(db->Modified()).toStdString();
    info.reminder = ReminderText().toStdString();
    info.is_protected = db->Protected();
    info.encrypted = db->Encrypted();
  } else {
    // The address as the browser gives it (UTF-8); the caption only looks at its ASCII parts.
    info.url = LinkCaption(host_.ShownLocation().toStdString());
  }
  ShowInfo(QString::fromStdString(InformationText(info)));
}

}  // namespace quor
