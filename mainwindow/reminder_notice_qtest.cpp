// Due reminders told unasked: the status bar count, the desktop notification through a fake
// notification service on a private session bus, its click, and the dates on the reminders page.
// The window runs offscreen with the real browser engine and the reminder scanner of the build.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>
#include <memory>

#include "mainwindow/browser.h"
#include "mainwindow/core/list_pages.h"
#include "mainwindow/core/reminder_files.h"
#include "mainwindow/reminder_notice.h"
#include "mainwindow/window_qtest_util.h"
#include "store/record_format.h"

using quor::ReminderNotice;
using quor::testing::WindowFixture;

namespace {

// The notice calls this name and path, so the fake registers under both.
constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
// The upper bound for a Notify call that must not wait.
constexpr int kNoDelayMs = 100;
// The first id handed out. New notifications get kFirstId + calls.size() - 1, so after the first
// append the id is 42 and the next new one is 43.
constexpr uint kFirstId = 42;

// The desktop's notification service as far as the window uses it: Notify records each call
// and answers a new id.
class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // Only the arguments the tests check are kept; the icon, hints and timeout are dropped.
  struct Call {
    QString app_name, summary, body;
    uint replaces_id;
    QStringList actions;
  };
  QList<Call> calls;

 public slots:
  // The slot has the D-Bus Notify signature, so ExportAllSlots exposes it as that method.
  uint Notify(const QString& app_name, uint replaces_id, const QString& /*app_icon*/,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& /*hints*/, int /*expire_timeout*/) {
    calls.append({app_name, summary, body, replaces_id, actions});
    // A replacing call keeps its id: replacing 42 answers 42.
    return replaces_id != 0 ? replaces_id : kFirstId + calls.size() - 1;
  }
};

// Both days lie before today, so both pages are due, while the page 30 days ahead is not. That
// makes the count 2.
QDate FirstDueDay() { return QDate::currentDate().addDays(-40); }
QDate SecondDueDay() { return QDate::currentDate().addDays(-3); }

double DayValue(const QDate& date) { return quor::DayValue(date.year(), date.month(), date.day()); }

// The same format the notice uses, so the compared strings match.
QString UserDate(const QDate& date) {
  return QLocale::system().toString(date, QLocale::ShortFormat);
}

}  // namespace

class ReminderNoticeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void cleanup();
  void StartUpScanWithDuePagesNotifiesOnce();
  void ClickOnTheNotificationShowsTheReminders();
  void StatusLabelOpensTheRemindersPageWithDates();
  void NoBusOrNoServiceSaysNothingAtOnce();

 private:
  // A notebook whose last scan was yesterday, with pages due on two earlier days and one due
  // next year; the window started on it runs the scanner.
  ReminderNotice* StartWithDuePages();
  // Found by the object names the notice and its label are given.
  ReminderNotice* Notice() { return fixture_.form->findChild<ReminderNotice*>("ReminderNotice"); }
  QLabel* DueLabel() { return fixture_.form->findChild<QLabel*>("lblDue"); }
  QString Location() { return fixture_.form->Web1->LocationURL(); }
  void SendSignal(const QString& name, const QVariantList& arguments);

  // A private dbus-daemon that runs for the whole test case.
  QProcess bus_daemon_;
  QString address_;
  // The original XDG_RUNTIME_DIR, restored after a test changes it.
  QByteArray runtime_dir_;
  FakeNotifications fake_;
  // The connection that owns the fake service name; it also sends the fake signals.
  std::unique_ptr<QDBusConnection> service_bus_;
  WindowFixture fixture_;
  // The keys of the two due pages, used in the link selectors.
  int32_t first_due_ = 0, second_due_ = 0;
};

void ReminderNoticeTest::initTestCase() {
  if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) {
    QSKIP("dbus-daemon is not installed (scripts/setup-deps.sh installs it)");
  }
  // --nofork keeps the daemon a child so kill ends it, and --print-address=1 writes its address to
  // standard output.
  bus_daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
  QVERIFY(bus_daemon_.waitForStarted());
  while (!bus_daemon_.canReadLine()) QVERIFY(bus_daemon_.waitForReadyRead(10000));
  address_ = QString::fromUtf8(bus_daemon_.readLine()).trimmed();
  QVERIFY(!address_.isEmpty());
  service_bus_ = std::make_unique<QDBusConnection>(
      QDBusConnection::connectToBus(address_, "fake-notifications"));
  QVERIFY(service_bus_->isConnected());
  QVERIFY(service_bus_->registerObject(kPath, &fake_, QDBusConnection::ExportAllSlots));
  QVERIFY(service_bus_->registerService(kService));
  // Notify reads this variable, so the notice's calls reach the fake on the private bus.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  runtime_dir_ = qgetenv("XDG_RUNTIME_DIR");
}

void ReminderNoticeTest::cleanupTestCase() {
  service_bus_.reset();
  // The named connection outlives the object and must be dropped by name.
  QDBusConnection::disconnectFromBus("fake-notifications");
  if (bus_daemon_.state() != QProcess::NotRunning) {
    bus_daemon_.kill();
    bus_daemon_.waitForFinished();
  }
}

// Each test starts with a fresh window, no recorded calls and the environment that the no-bus test
// changes put back.
void ReminderNoticeTest::cleanup() {
  fixture_.TearDown();
  fake_.calls.clear();
  qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  qputenv("XDG_RUNTIME_DIR", runtime_dir_);
}

ReminderNotice* ReminderNoticeTest::StartWithDuePages() {
  fixture_.SetUp([this](quor::QuorDB& db) {
    first_due_ = quor::testing::StorePage(db, "Pay the rent", "<P>Rent</P>");
    db.SetReminder(DayValue(FirstDueDay()));
    quor::testing::StorePage(db, "Later", "<P>Not yet</P>");
    db.SetReminder(DayValue(QDate::currentDate().addDays(30)));
    // The title with <, > and & shows that the page file escapes it.
    second_due_ = quor::testing::StorePage(db, "Call <Ann> & Bob", "<P>Call</P>");
    db.SetReminder(DayValue(SecondDueDay()));
  });
  const std::string data = fixture_.DataDir().toStdString();
  const QDate yesterday = QDate::currentDate().addDays(-1);
  // A last scan dated yesterday makes this start a new day, so the scanner runs in it.
  quor::WriteReminders(data,
                       std::chrono::year_month_day(std::chrono::year(yesterday.year()),
                                                   std::chrono::month(yesterday.month()),
                                                   std::chrono::day(yesterday.day())),
                       {});
  // A failed start gives null, which the callers check with QVERIFY.
  if (!fixture_.Start()) return nullptr;
  return Notice();
}

void ReminderNoticeTest::SendSignal(const QString& name, const QVariantList& arguments) {
  // kService also serves as the interface name, since the two strings are the same.
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, name);
  signal.setArguments(arguments);
  QVERIFY(service_bus_->send(signal));
}

void ReminderNoticeTest::StartUpScanWithDuePagesNotifiesOnce() {
  QVERIFY(StartWithDuePages());
  // QTRY waits, because Notify runs only once the event loop turns.
  QTRY_COMPARE(fake_.calls.size(), 1);
  const FakeNotifications::Call& call = fake_.calls.first();
  QCOMPARE(call.app_name, QString("Quorvane"));
  QCOMPARE(call.summary, QString("2 pages due"));
  // The first notice replaces nothing.
  QCOMPARE(call.replaces_id, 0u);
  QVERIFY(call.actions.size() >= 2);
  QCOMPARE(call.actions.first(), QString("default"));
  QVERIFY(DueLabel()->isVisible());
  QCOMPARE(DueLabel()->text(), QString("<a href=\"reminders\">2 pages due</a>"));
  QVERIFY2(fixture_.shown.isEmpty(), fixture_.Summary());

  // The same day's next start has the count in its status bar but sends nothing: a notice
  // sent by hand afterwards is the only call that arrives.
  fixture_.form->close();
  // Starting again the same day finds the scan done, so no notice is sent and the manual Notify(7)
  // is the only new call.
  fixture_.form.reset();
  QVERIFY(fixture_.Start());
  QCOMPARE(DueLabel()->text(), QString("<a href=\"reminders\">2 pages due</a>"));
  QVERIFY(DueLabel()->isVisible());
  QVERIFY(Notice()->Notify(7));
  QTRY_COMPARE(fake_.calls.size(), 2);
  QCOMPARE(fake_.calls.last().summary, QString("7 pages due"));
}

void ReminderNoticeTest::ClickOnTheNotificationShowsTheReminders() {
  ReminderNotice* notice = StartWithDuePages();
  QVERIFY(notice);
  QSignalSpy answered(notice, &ReminderNotice::NotifyAnswered);
  QTRY_COMPARE(answered.size(), 1);
  // The fake's first id was stored as the current notification.
  QCOMPARE(answered.first().first().toUInt(), kFirstId);
  QVERIFY(!Location().endsWith(quor::kReminderPageFile));
  // Minimizing lets the test see whether the click restores the window.
  fixture_.form->showMinimized();
  QTRY_VERIFY(fixture_.form->isMinimized());

  // Another notification's click and another action of this one are not for the window. The
  // answer to a notice sent after them comes on the same way, so they have arrived with it.
  SendSignal("ActionInvoked", {kFirstId + 7, QString("default")});
  SendSignal("ActionInvoked", {kFirstId, QString("later")});
  QVERIFY(notice->Notify(3));
  // The two signals and this reply come over the same connection in order, so both signals have
  // been handled by now.
  QTRY_COMPARE(answered.size(), 2);
  // The stored id is sent as the one to replace.
  QCOMPARE(fake_.calls.last().replaces_id, kFirstId);
  QVERIFY(fixture_.form->isMinimized());
  QVERIFY(!Location().endsWith(quor::kReminderPageFile));

  SendSignal("ActionInvoked", {kFirstId, QString("default")});
  // The right click opens the page, and showNormal restores the window.
  QTRY_VERIFY(Location().endsWith(quor::kReminderPageFile));
  QTRY_VERIFY(!fixture_.form->isMinimized());
  QVERIFY2(fixture_.shown.isEmpty(), fixture_.Summary());
}

void ReminderNoticeTest::StatusLabelOpensTheRemindersPageWithDates() {
  QVERIFY(StartWithDuePages());
  QLabel* label = DueLabel();
  QTRY_VERIFY(label->isVisible());
  // The label's centre lies on its link text.
  QTest::mouseClick(label, Qt::LeftButton, {}, label->contentsRect().center());
  QTRY_VERIFY(Location().endsWith(quor::kReminderPageFile));

  // Reads the ::after content of the link to a page, where a date rule puts the text "(due ...)".
  auto date_beside = [this](int32_t page) {
    return fixture_.form->Web1
        ->Evaluate(QString("getComputedStyle(document.querySelector('a[href=\"quor:%1\"]'), "
                           "'::after').content")
                       .arg(page))
        .toString();
  };
  // QTRY is needed because the rules are added only after the load completes.
  QTRY_COMPARE(date_beside(first_due_), "\"(due " + UserDate(FirstDueDay()) + ")\"");
  QCOMPARE(date_beside(second_due_), "\"(due " + UserDate(SecondDueDay()) + ")\"");

  // The page file keeps its form: the dates are the view's alone.
  const QByteArray file =
      quor::testing::ReadBytes(fixture_.DataDir() + quor::kReminderPageFile);
  // The file keeps its CRLF lines and escaped titles and holds no date text.
  QVERIFY(file.contains("\">Pay the rent</A><BR>\r\n"));
  QVERIFY(file.contains("\">Call &lt;Ann&gt; &amp; Bob</A><BR>\r\n"));
  QVERIFY(!file.contains("due"));
  QVERIFY2(fixture_.shown.isEmpty(), fixture_.Summary());
}

void ReminderNoticeTest::NoBusOrNoServiceSaysNothingAtOnce() {
  // A runtime folder without a bus socket, so the address cannot come from it.
  QTemporaryDir runtime;  // a runtime folder without a bus socket
  struct Row {
    const char* name;
    QByteArray address;
  } rows[] = {
      {"no bus address, no bus socket", ""},
      {"a bus address where no bus runs", "unix:path=" + runtime.filePath("none").toUtf8()},
  };
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  // An empty address also leaves the start-up's own notice without a bus.
  qputenv("DBUS_SESSION_BUS_ADDRESS", rows[0].address);
  ReminderNotice* notice = StartWithDuePages();
  QVERIFY(notice);
  QVERIFY(DueLabel()->isVisible());
  for (const Row& row : rows) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", row.address);
    QElapsedTimer clock;
    clock.start();
    // Both rows must fail within kNoDelayMs: no address at all, or a socket path that does not
    // exist.
    QVERIFY2(!notice->Notify(3), row.name);
    QVERIFY2(clock.elapsed() < kNoDelayMs, row.name);
  }

  // A bus without a notification service: the call goes out without waiting, and its error
  // answer is met with silence.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  // The bus stays up, but nobody owns the name, so the call gets an error reply and NotifyAnswered
  // carries 0.
  QVERIFY(service_bus_->unregisterService(kService));
  QSignalSpy answered(notice, &ReminderNotice::NotifyAnswered);
  QElapsedTimer clock;
  clock.start();
  QVERIFY(notice->Notify(3));
  QVERIFY(clock.elapsed() < kNoDelayMs);
  QTRY_COMPARE(answered.size(), 1);
  QCOMPARE(answered.first().first().toUInt(), 0u);
  // Registered again for the tests that follow. No call reached the fake.
  QVERIFY(service_bus_->registerService(kService));
  QVERIFY(fake_.calls.isEmpty());
  QVERIFY2(fixture_.shown.isEmpty(), fixture_.Summary());
}

int main(int argc, char** argv) {
  QTemporaryDir home;
  // HOME and the XDG folders point into a temporary folder, so settings and data stay out of the
  // user's own.
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  // The schemes and the shared GL contexts attribute are set before the QApplication is
  // constructed.
  quor::Browser::RegisterSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ReminderNoticeTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "reminder_notice_qtest.moc"
