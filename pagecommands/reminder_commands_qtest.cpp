// Page > Set Reminder Date (frmDate), Clear Reminder Date and Information in the window,
// offscreen with the real browser engine: the stored header, the reminders list kept current
// at once, and the information lines of new, stored and other pages.

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include "mainwindow/browser.h"
#include "mainwindow/window_qtest_util.h"
#include "pagecommands/core/reminder_commands.h"
#include "pagecommands/frmdate.h"
#include "store/record_format.h"

using quor::MessageKind;
using quor::testing::WhenModal;

namespace {

constexpr int32_t kHome = 2;            // "Contents"
constexpr int32_t kErrand = 3;          // "Errand", no reminder
constexpr int32_t kJanuary = 4;         // "Rent", reminder 31 January 2025
constexpr size_t kReminderColumn = 20;  // columns 21-28 of the header, counted from 0 here

enum class Choice { kToday, kTomorrow, kNone, kCancel };

}  // namespace

// Lets QTest::addColumn and QFETCH hold Choice values.
Q_DECLARE_METATYPE(Choice)

class ReminderCommandsTest : public QObject, public quor::testing::WindowFixture {
  Q_OBJECT

 private slots:
  // Qt Test runs init before every test function, so each test starts with Errand and Rent stored
  // under the numbers checked here. SetReminder follows the Rent store, and the tests expect
  // kJanuary to carry 31 January 2025.
  void init() {
    SetUp([](quor::QuorDB& db) {
      QCOMPARE(quor::testing::StorePage(db, "Errand", "<P>Buy milk</P>"), kErrand);
      QCOMPARE(quor::testing::StorePage(db, "Rent", "<P>Pay</P>"), kJanuary);
      db.SetReminder(quor::DayValue(2025, 1, 31));
    });
  }
  void cleanup() { TearDown(); }

  void SetReminderDateKeepsTheListCurrent_data();
  void SetReminderDateKeepsTheListCurrent();
  void DialogStartsFromTheReminderAndAddsMonths();
  void ClearReminderDateWritesNoDate();
  void InformationLines();

 private:
  // QVERIFY2 records a failure naming the action and returns from this helper only; the calling
  // test goes on.
  void Trigger(const char* name) {
    QAction* action = form->Action(QString::fromUtf8(name));
    QVERIFY2(action && action->isEnabled(), name);
    action->trigger();
  }
  void Show(int32_t rn) { form->rdrec(rn, true); }
  // quor.ix0 holds 3 bytes per record number, high byte first, giving a position counted from 1.
  // For the bytes 00 01 00, that is 256 - 1 = 255 in quor.qdb. The 8 bytes at that position plus
  // kReminderColumn are the reminder.
  QByteArray StoredReminder(int32_t rn) {
    const QByteArray index = quor::testing::ReadBytes(DataDir() + "quor.ix0");
    const auto* b = reinterpret_cast<const unsigned char*>(index.constData() + 3 * rn);
    const qint64 position = ((qint64(b[0]) << 16) | (qint64(b[1]) << 8) | b[2]) - 1;
    return quor::testing::ReadBytes(DataDir() + "quor.qdb").mid(position + kReminderColumn, 8);
  }
  // ReminderList is indexed from 1 to FindLast(), and pages are kept as decimal strings.
  bool Listed(int32_t rn) {
    const quor::MRUlist& list = form->ReminderList;
    for (int i = 1; i <= list.FindLast(); ++i) {
      if (list.Page(i) == std::to_string(rn)) return true;
    }
    return false;
  }
};

// Errand is listed before the command. Today keeps it listed, tomorrow and None take it off, and
// Cancel leaves the list untouched.
void ReminderCommandsTest::SetReminderDateKeepsTheListCurrent_data() {
  QTest::addColumn<Choice>("choice");
  QTest::addColumn<bool>("listed");
  QTest::newRow("today") << Choice::kToday << true;
  QTest::newRow("tomorrow") << Choice::kTomorrow << false;
  QTest::newRow("none") << Choice::kNone << false;
  QTest::newRow("cancelled") << Choice::kCancel << true;
}

void ReminderCommandsTest::SetReminderDateKeepsTheListCurrent() {
  QFETCH(Choice, choice);
  QFETCH(bool, listed);
  QVERIFY(Start());
  Show(kErrand);
  // Listed already (a reminder of earlier today), so that each choice shows what it does.
  form->ReminderList.Add(std::to_string(kErrand), "");
  const QDate today = QDate::currentDate();
  // Registered before Trigger, which opens the dialog; the callback drives the dialog to one
  // Choice and closes it.
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmDate*>(modal);
    QVERIFY(dialog);
    switch (choice) {
      case Choice::kToday:
        dialog->cmdToday->click();
        break;
      case Choice::kTomorrow:
        // optDate is clicked first, so the picker is enabled before its date is set.
        dialog->optDate->click();
        dialog->dtDate->setDate(today.addDays(1));
        break;
      case Choice::kNone:
        dialog->optNone->click();
        break;
      case Choice::kCancel:
        // Today is chosen before Cancel, so a cancel that still applied the choice would show up
        // as a stored date or a message.
        dialog->cmdToday->click();
        dialog->cmdCancel->click();
        return;
    }
    // cmdSearch closes the dialog with the chosen date, as Cancel does not.
    dialog->cmdSearch->click();
  });
  // Cleared so that Texts holds only the messages of this command.
  shown.clear();
  Trigger("mnuPageSetReminder");
  QCOMPARE(Listed(kErrand), listed);
  // The message uses the system locale's short date format, so the expected text is built the same
  // way.
  const QString short_date = [&](const QDate& d) {
    return QLocale::system().toString(d, QLocale::ShortFormat);
  }(choice == Choice::kTomorrow ? today.addDays(1) : today);
  switch (choice) {
    case Choice::kToday:
    case Choice::kTomorrow:
      QCOMPARE(Texts(MessageKind::kInfo), QStringList{"Reminder date is " + short_date});
      QCOMPARE(
          StoredReminder(kErrand),
          (choice == Choice::kToday ? today : today.addDays(1)).toString("MMddyyyy").toLatin1());
      break;
    case Choice::kNone:
      QCOMPARE(Texts(MessageKind::kInfo), QStringList{"No reminder date for this page"});
      QCOMPARE(StoredReminder(kErrand), QByteArray("00000000"));
      break;
    case Choice::kCancel:
      QVERIFY(shown.isEmpty());
      QVERIFY(form->DialogText.isEmpty());
      QCOMPARE(StoredReminder(kErrand), QByteArray("00000000"));
      return;
  }
  // The reminders page shows the list as it is now.
  Trigger("mnuViewReminders");
  QTRY_COMPARE(form->txtTitle->text(), QString("Reminders"));
  QTRY_COMPARE(form->Web1->BodyHtml().contains("Errand"), listed);
}

void ReminderCommandsTest::DialogStartsFromTheReminderAndAddsMonths() {
  QVERIFY(Start());
  Show(kJanuary);
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmDate*>(modal);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("Enter A Reminder Date"));
    QVERIFY(dialog->optDate->isChecked());
    QVERIFY(dialog->dtDate->calendarPopup());
    QCOMPARE(dialog->dtDate->date(), QDate(2025, 1, 31));
    // Add Month on 31 January 2025 clamps to 28 February 2025, since 2025 is not a leap year. Add
    // Year keeps day 28, giving 28 February 2026, and Add Week gives 7 March 2026.
    dialog->cmdMonth->click();
    QCOMPARE(dialog->dtDate->date(), QDate(2025, 2, 28));
    dialog->cmdYear->click();
    QCOMPARE(dialog->dtDate->date(), QDate(2026, 2, 28));
    dialog->cmdWeek->click();
    QCOMPARE(dialog->dtDate->date(), QDate(2026, 3, 7));
    dialog->cmdSearch->click();
  });
  Trigger("mnuPageSetReminder");
  QCOMPARE(form->DialogText, QString("2026-03-07"));
  QCOMPARE(StoredReminder(kJanuary), QByteArray("03072026"));

  // A page without reminder: None, the picker off at today; Add Month selects Date.
  Show(kErrand);
  const QDate today = QDate::currentDate();
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmDate*>(modal);
    QVERIFY(dialog->optNone->isChecked());
    QVERIFY(!dialog->dtDate->isEnabled());
    QCOMPARE(dialog->dtDate->date(), today);
    // Adding a month from None switches the dialog to Date and enables the picker.
    dialog->cmdMonth->click();
    QVERIFY(dialog->optDate->isChecked());
    QVERIFY(dialog->dtDate->isEnabled());
    QCOMPARE(dialog->dtDate->date(), today.addMonths(1));
    dialog->cmdCancel->click();
  });
  Trigger("mnuPageSetReminder");
  QVERIFY(form->DialogText.isEmpty());
}

// Clear removes the page from the list and writes eight zeros. On a page that now has no date, it
// gives the same message; this message ends with a period, unlike the None choice of Set Reminder.
void ReminderCommandsTest::ClearReminderDateWritesNoDate() {
  QVERIFY(Start());
  Show(kJanuary);
  form->ReminderList.Add(std::to_string(kJanuary), "");
  shown.clear();
  Trigger("mnuPageClearReminder");
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{"No reminder date for this page."});
  QCOMPARE(StoredReminder(kJanuary), QByteArray("00000000"));
  QVERIFY(!Listed(kJanuary));
  // A page without reminder says the same.
  shown.clear();
  Trigger("mnuPageClearReminder");
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{"No reminder date for this page."});
}

void ReminderCommandsTest::InformationLines() {
  QVERIFY(Start());
  Show(kJanuary);
  shown.clear();
  Trigger("mnuPageInformation");
  const QLocale locale = QLocale::system();
  // Rent was stored in init on this day, so Created shows today's short date, and Modified begins
  // with it.
  const QString created = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
  QCOMPARE(Texts(MessageKind::kInfo).size(), 1);
  const QStringList lines = Texts(MessageKind::kInfo).at(0).split("\r\n");
  // The seven lines are Source, Page number, Created, Modified, Reminder, Protected and Encrypted,
  // joined by CRLF.
  QCOMPARE(lines.size(), 7);
  QCOMPARE(lines.mid(0, 3),
           QStringList({"Source: Quorvane", "Page number: 4", "Created: " + created}));
  QVERIFY2(lines.at(3).startsWith("Modified: " + created + " "), qPrintable(lines.at(3)));
  QCOMPARE(lines.mid(4),
           QStringList({"Reminder: " + locale.toString(QDate(2025, 1, 31), QLocale::ShortFormat),
                        "Protected: No", "Encrypted: No"}));

  // A page not yet stored gives only the Source line and "Not assigned yet" for its number.
  form->db->AddNew();  // a new page not stored yet
  shown.clear();
  Trigger("mnuPageInformation");
  QCOMPARE(Texts(MessageKind::kInfo),
           QStringList{"Source: Quorvane\r\nPage number: Not assigned yet"});

  // The Recently-Viewed view is a file in the data directory, so Information reports it as
  // External, with its path as the URL.
  Trigger("mnuViewRecent");
  QTRY_COMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
  shown.clear();
  Trigger("mnuPageInformation");
  QCOMPARE(Texts(MessageKind::kInfo),
           QStringList{"Source: External\r\nURL: " + DataDir() + "recent.htm"});
}

QTEST_MAIN(ReminderCommandsTest)
#include "reminder_commands_qtest.moc"
