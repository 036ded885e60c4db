/*
 * Keeps a status bar link with the due page count, sends a desktop notification over the session
 * bus, and lays reminder dates over the shown reminders page as style rules. StartUpDone updates
 * the label and, when the day's scan ran with due pages, queues Notify. While the reminders page
 * is written, PageStarted, NoteDate and PageWritten collect one formatted date per page into
 * dates_. When the view finishes loading that file, OnDocumentComplete turns dates_ into rules.
 * Notify keeps one named bus connection and the last notification id across calls, so a later
 * notice passes that id as its replaces id. A click on the label or on the notification ends in
 * ShowReminders.
 */
#include "mainwindow/reminder_notice.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include "mainwindow/browser.h"
#include "mainwindow/qt_text.h"
#include "pagecommands/core/reminder_commands.h"
#include "store/quordb.h"

namespace quor {
namespace {

// The notification service name, object path and interface, used both for the Notify call and for
// the two signals subscribed to.
constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr char kAppName[] = "Quorvane";
constexpr char kAppId[] = "io.github.quorvane.Quorvane";
// The action key whose ActionInvoked signal opens the reminders; it is sent first in the actions
// list, followed by kActionCaption.
constexpr char kDefaultAction[] = "default";
constexpr char kActionCaption[] = "Show Reminders";
// Sent as expire_timeout; -1 leaves the display time to the notification server.
constexpr int kServerDefaultTimeout = -1;
// A click that arrives while the view answers a script call waits this long and tries again.
constexpr int kBusyRetryMs = 50;

// Turns a store date value into a QDate through DayOfValue and formats it in the system locale's
// short form.
QString DateText(double value) {
  const std::chrono::year_month_day day = DayOfValue(value);
  const QDate date(static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                   static_cast<unsigned>(day.day()));
  return QLocale::system().toString(date, QLocale::ShortFormat);
}

}  // namespace

// Parented to the window, so the notice is deleted with it.
ReminderNotice::ReminderNotice(QMainWindow* window, Browser* view,
                               std::function<std::string()> page_path,
                               std::function<void()> show_reminders)
    : QObject(window),
      window_(window),
      view_(view),
      page_path_(std::move(page_path)),
      show_reminders_(std::move(show_reminders)) {
  // The object name lets the notice be found with findChild, as lblDue does for the label.
  setObjectName(QStringLiteral("ReminderNotice"));
  label_ = new QLabel(window->statusBar());
  label_->setObjectName(QStringLiteral("lblDue"));
  // Rich text makes the anchor a link, and the interaction flags let linkActivated fire from both
  // mouse and keyboard.
  label_->setTextFormat(Qt::RichText);
  label_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  label_->setToolTip(QStringLiteral("Show the reminders"));
  // The label stays hidden until ShowCount has a non-empty text.
  label_->hide();
  window->statusBar()->addWidget(label_, 0);
  // Any link in the label, whatever its href, shows the reminders; raise is false because the
  // label is already inside the window.
  connect(label_, &QLabel::linkActivated, this, [this] { ShowReminders(false); });
  // Every completed load is checked, but only the reminders page file gets the date rules.
  connect(view_, &Browser::DocumentComplete, this, &ReminderNotice::OnDocumentComplete);
}

ReminderNotice::~ReminderNotice() {
  // Named connections stay open in Qt until they are disconnected by name.
  if (!bus_name_.isEmpty()) QDBusConnection::disconnectFromBus(bus_name_);
}

// The label is always updated. A notification goes out only when the scan ran and count is above
// 0, so StartUpDone(2, false) sends nothing.
void ReminderNotice::StartUpDone(int count, bool scanned) {
  ShowCount(count);
  if (!scanned || count <= 0) return;
  // A zero delay runs Notify on the next event loop pass, after start-up returns. Its result is
  // dropped, so a missing bus stays silent.
  QTimer::singleShot(0, this, [this, count] { Notify(count); });
}

void ReminderNotice::ShowCount(int count) {
  const std::string text = DuePagesText(count);
  label_->setText(QStringLiteral("<a href=\"reminders\">%1</a>").arg(QString::fromStdString(text)));
  // An empty DuePagesText hides the label.
  label_->setVisible(!text.empty());
}

// Clears dates_ so that entries from an earlier write of the page are not carried over.
void ReminderNotice::PageStarted() { dates_.clear(); }

void ReminderNotice::NoteDate(int32_t page, double reminder) {
  // Pages without a reminder add no entry; the others are formatted now, at collection time.
  if (reminder == kNoDate) return;
  dates_.push_back({page, DateText(reminder).toStdString()});
}

void ReminderNotice::PageWritten(int count) { ShowCount(count); }

// Both paths go through cleanPath before comparing, so forms like "a//b" or "a/./b" still match. A
// non-file URL or any other page is left alone.
void ReminderNotice::OnDocumentComplete(const QString& url) {
  const QUrl shown(url);
  if (!shown.isLocalFile() ||
      QDir::cleanPath(shown.toLocalFile()) != QDir::cleanPath(FromPath(page_path_()))) {
    return;
  }
  std::vector<std::pair<QString, QString>> rules;
  // ReminderDateRules turns the collected entries into selector and declaration pairs for the
  // view; an empty list adds nothing.
  for (const ReminderDateRule& rule : ReminderDateRules(dates_)) {
    rules.emplace_back(QString::fromStdString(rule.selector),
                       QString::fromStdString(rule.declaration));
  }
  // The page is the program's own; its rules are never refused.
  if (!rules.empty()) view_->AddStyleSheet(rules);
}

bool ReminderNotice::Notify(int count) {
  // A bus that has gone away since is looked for afresh.
  if (!bus_name_.isEmpty() && !QDBusConnection(bus_name_).isConnected()) {
    QDBusConnection::disconnectFromBus(bus_name_);
    bus_name_.clear();
    // The id came from the old connection's service, so the new connection starts with a fresh
    // notification.
    notification_id_ = 0;
  }
  if (bus_name_.isEmpty()) {
    const QString runtime_dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // SessionBusAddress chooses from the environment's address and the runtime folder, given
    // whether runtime_dir/bus exists. An empty result means there is no bus, and nothing is
    // connected.
    const std::string address =
        SessionBusAddress(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").toStdString(),
                          runtime_dir.toStdString(),
                          !runtime_dir.isEmpty() && QFileInfo::exists(runtime_dir + "/bus"));
    if (address.empty()) return false;
    // The name holds this object's address in hex, so two notices never share one named
    // connection.
    const QString name = QStringLiteral("quorvane-reminders-%1")
                             .arg(reinterpret_cast<quintptr>(this), 0, 16);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), name);
    if (!bus.isConnected()) {
      // A failed connection stays registered under its name, so it is dropped before returning.
      QDBusConnection::disconnectFromBus(name);
      return false;
    }
    bus_name_ = name;
    // Subscribed only when the connection is new, so each signal is connected once per connection.
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                QString::fromLatin1(kInterface), QStringLiteral("ActionInvoked"), this,
                SLOT(OnActionInvoked(uint, QString)));
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                QString::fromLatin1(kInterface), QStringLiteral("NotificationClosed"), this,
                SLOT(OnNotificationClosed(uint, uint)));
  }
  QDBusConnection bus(bus_name_);
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kInterface), QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kAppId));
  // The arguments follow Notify's order: app name, replaces id, icon, summary, body, actions,
  // hints and timeout. A replaces id of 0 asks for a new notification, and kAppId is sent as the
  // icon.
  call << QString::fromLatin1(kAppName) << notification_id_ << QString::fromLatin1(kAppId)
       << QString::fromStdString(DuePagesText(count)) << QString()
       << QStringList{QString::fromLatin1(kDefaultAction), QString::fromLatin1(kActionCaption)}
       << hints << kServerDefaultTimeout;
  // asyncCall does not block. The watcher is parented to this, so it goes away with the notice.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this](QDBusPendingCallWatcher* done) {
            // deleteLater, because the watcher is still emitting its own signal.
            done->deleteLater();
            const QDBusPendingReply<uint> reply = *done;
            // No notification service: the error is the whole answer, and nothing is said.
            if (reply.isError()) {
              emit NotifyAnswered(0);
              return;
            }
            // The stored id is sent as replaces id next time and matched against ActionInvoked and
            // NotificationClosed.
            notification_id_ = reply.value();
            emit NotifyAnswered(notification_id_);
          });
  // True only says the call was sent, not that any service showed it.
  return true;
}

void ReminderNotice::OnActionInvoked(uint id, const QString& action_key) {
  // Id 0 means no current notification, so it never matches. Clicks on other notifications and
  // other actions are ignored.
  if (id == 0 || id != notification_id_ || action_key != QLatin1String(kDefaultAction)) return;
  ShowReminders(true);
}

void ReminderNotice::OnNotificationClosed(uint id, uint /*reason*/) {
  // Once closed, the next Notify creates a new notification, and late actions for the old id are
  // ignored.
  if (id == notification_id_) notification_id_ = 0;
}

// Raising is only wanted for the notification click, which comes from outside the window.
void ReminderNotice::ShowReminders(bool raise) {
  if (raise) {
    if (window_->isMinimized()) window_->showNormal();
    window_->raise();
    window_->activateWindow();
  }
  // A dialog keeps the window until it is answered.
  if (QApplication::activeModalWidget()) return;
  // The click may come in while the view answers a script call; the page is shown after it.
  if (view_->PendingCalls() > 0) {
    // Retries every kBusyRetryMs until no script call is pending, without raising again. A modal
    // dialog instead drops the request.
    QTimer::singleShot(kBusyRetryMs, this, [this] { ShowReminders(false); });
    return;
  }
  show_reminders_();
}

}  // namespace quor
