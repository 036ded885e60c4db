/*
 * Builds and runs the reminder date dialog: a None/Date choice, a date picker and buttons that
 * step the picker. The constructor reads the incoming reminder text to choose the starting state.
 * The step buttons go through MoveOn, which uses AddMonths and AddWeek by way of the Day and
 * FromDay conversions. Reminder() turns the closing state back into the hand-over text. An event
 * filter on the choice buttons and the picker steers the Enter key and commits half-typed dates.
 */
#include "pagecommands/frmdate.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mainwindow/quorw.h"
#include "pagecommands/core/reminder_commands.h"

namespace quor {
namespace {

constexpr char kDateForm[] = "yyyy-MM-dd";
constexpr int kMonthsInYear = 12;
constexpr int kDaysInWeek = 7;

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  // The dialog has no default button: Enter moves the focus as the controls decide.
  button->setAutoDefault(false);
  return button;
}

// Converts field by field; a QDate's month and day are 1-based, matching chrono's month and day.
std::chrono::year_month_day Day(const QDate& date) {
  return std::chrono::year_month_day(std::chrono::year(date.year()),
                                     std::chrono::month(static_cast<unsigned>(date.month())),
                                     std::chrono::day(static_cast<unsigned>(date.day())));
}

QDate FromDay(const std::chrono::year_month_day& day) {
  return QDate(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
               static_cast<int>(static_cast<unsigned>(day.day())));
}

}  // namespace

frmDate::frmDate(const QString& reminder, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmDate"));
  setWindowTitle(QStringLiteral("Enter A Reminder Date"));
  SetHelpContext(this, kHelpDate);

  fraDate = new QGroupBox(QStringLiteral("Reminder Date"), this);
  fraDate->setObjectName(QStringLiteral("fraDate"));
  optNone = new QRadioButton(QStringLiteral("&None"), fraDate);
  optNone->setObjectName(QStringLiteral("optNone"));
  optDate = new QRadioButton(QStringLiteral("&Date:"), fraDate);
  optDate->setObjectName(QStringLiteral("optDate"));
  dtDate = new QDateEdit(fraDate);
  dtDate->setObjectName(QStringLiteral("dtDate"));
  dtDate->setCalendarPopup(true);
  // The picker shows the system's short date format, while the hand-over text always uses
  // kDateForm.
  dtDate->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
  auto* frame = new QGridLayout(fraDate);
  frame->addWidget(optNone, 0, 0);
  frame->addWidget(optDate, 1, 0);
  frame->addWidget(dtDate, 1, 1);

  cmdToday = Button(this, "cmdToday", "&Today");
  cmdWeek = Button(this, "cmdWeek", "Add &Week");
  cmdMonth = Button(this, "cmdMonth", "Add &Month");
  cmdYear = Button(this, "cmdYear", "Add &Year");
  cmdSearch = Button(this, "cmdSearch", "&OK");
  cmdCancel = Button(this, "cmdCancel", "&Cancel");
  cmdHelp = Button(this, "cmdHelp", "&Help");

  auto* moves = new QVBoxLayout;
  for (QPushButton* b : {cmdToday, cmdWeek, cmdMonth, cmdYear}) moves->addWidget(b);
  moves->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(fraDate, 1);
  top->addLayout(moves);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {cmdSearch, cmdCancel, cmdHelp}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);

  // The picker is editable only while Date is chosen; choosing None disables it but keeps its
  // date.
  connect(optDate, &QRadioButton::toggled, dtDate, &QWidget::setEnabled);
  connect(cmdToday, &QPushButton::clicked, this, [this] {
    optDate->setChecked(true);
    dtDate->setDate(QDate::currentDate());
  });
  connect(cmdWeek, &QPushButton::clicked, this, [this] { MoveOn(0, kDaysInWeek); });
  // Add Month and Add Year both go through AddMonths, so 29 February 2024 plus a year gives 28
  // February 2025.
  connect(cmdMonth, &QPushButton::clicked, this, [this] { MoveOn(1, 0); });
  connect(cmdYear, &QPushButton::clicked, this, [this] { MoveOn(kMonthsInYear, 0); });
  connect(cmdSearch, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowFormHelp(this); });
  for (QWidget* w : {static_cast<QWidget*>(optNone), static_cast<QWidget*>(optDate),
                     static_cast<QWidget*>(dtDate)}) {
    w->installEventFilter(this);
  }

  // ParseDate gives an invalid QDate for empty or malformed text, so those fall to None, as does
  // kNoneText itself. The picker still starts on today so the step buttons have a date to move.
  const QDate date = ParseDate(reminder);
  if (reminder != QLatin1String(kNoneText) && date.isValid()) {
    optDate->setChecked(true);
    dtDate->setDate(date);
  } else {
    optNone->setChecked(true);
    dtDate->setDate(QDate::currentDate());
    dtDate->setEnabled(false);
  }
}

QString frmDate::DateText(const QDate& date) { return date.toString(QLatin1String(kDateForm)); }

QDate frmDate::ParseDate(const QString& text) {
  return QDate::fromString(text, QLatin1String(kDateForm));
}

QString frmDate::Reminder() const {
  // Cancel, Escape and closing the window all leave the result not Accepted, so the caller gets
  // empty text.
  if (result() != Accepted) return {};
  if (optNone->isChecked()) return QString::fromLatin1(kNoneText);
  return DateText(dtDate->date());
}

void frmDate::MoveOn(int months, int days) {
  // Every step selects Date first, so stepping from None starts at the picker's date, which is
  // today unless it was changed.
  optDate->setChecked(true);
  auto day = Day(dtDate->date());
  if (months != 0) day = AddMonths(day, months);
  // A nonzero days value adds one week through AddWeek; the months step runs first when both are
  // given.
  if (days != 0) day = AddWeek(day);
  dtDate->setDate(FromDay(day));
}

bool frmDate::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter on Date moves to the picker; on None or the picker it moves to OK rather than
      // accepting, and the key is consumed.
      if (watched == optDate) {
        dtDate->setFocus();
      } else {
        cmdSearch->setFocus();
      }
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && watched == dtDate) {
    // A half-typed date is read and set again, so what is shown is what OK gives.
    dtDate->setDate(dtDate->date());
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quor
