// StartReminders: runs the reminder scanner "remind" from the program directory and waits, letting
// window events run, for its new "reminder.kzd" — at most 10 seconds. The scanner is started
// without a shell (program and argument list), so no character of a directory name can change
// what runs. When it ends with an error, its own message is shown at once instead of waiting out
// the 10 seconds.
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "search/core/run_engine.h"

namespace quor {
namespace {

constexpr char kRemindProgram[] = "remind";
constexpr int kPollMs = 25;

// The scanner writes its messages in the system's encoding (UTF-8); anything that is not
// UTF-8 is taken as Windows-1252, the notebook's own.
QString MessageText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) text = FromCp1252(bytes.toStdString());
  return text.trimmed();
}

}  // namespace

void MainForm::StartReminders() {
  const std::string kzd = WorkDir + kReminderFileName;
  KillFile(kzd);

  const QString program = FromPath(ProgramDir) + QLatin1String(kRemindProgram);
  const QString data_dir = FromPath(DataDir);
  // The scanner of a notebook that cannot be written leaves its files in the window's own folder.
  QStringList arguments;
  if (WorkDir != DataDir) arguments << QStringLiteral("--output") << FromPath(WorkDir);
  arguments << data_dir;
  auto* scanner = new QProcess(this);
  scanner->setProgram(program);
  scanner->setArguments(arguments);
  scanner->setProcessChannelMode(QProcess::SeparateChannels);
  scanner->setStandardOutputFile(QProcess::nullDevice());
  scanner->start();
  if (!scanner->waitForStarted()) {
    QString command = QLatin1Char('"') + program + QLatin1Char('"');
    for (const QString& argument : arguments) command += QStringLiteral(" \"%1\"").arg(argument);
    ShowWarning(QStringLiteral("Could not run this command:\r\n%1\r\n%2")
                    .arg(command, scanner->errorString()));
    scanner->deleteLater();
    return;
  }

  QEventLoop wait;
  auto finish = [&] { wait.quit(); };
  auto have_file = [&] {
    const QFileInfo info(FromPath(kzd));
    return info.exists() && info.size() > 0;
  };
  QTimer poll;
  poll.setInterval(kPollMs);
  connect(&poll, &QTimer::timeout, &wait, [&] {
    if (have_file()) finish();
  });
  const QMetaObject::Connection timeout = connect(Timer2, &QTimer::timeout, &wait, [&] {
    Timer2->stop();
    ShowWarning(QStringLiteral("Timed out waiting for reminders"));
    MustQuit = true;
    finish();
  });
  const QMetaObject::Connection ended =
      connect(scanner, &QProcess::finished, &wait, [&](int code, QProcess::ExitStatus status) {
        if (have_file()) {
          finish();
          return;
        }
        if (status != QProcess::NormalExit || code != 0) {
          QString message = MessageText(scanner->readAllStandardError());
          if (message.isEmpty()) {
            message =
                status == QProcess::NormalExit
                    ? QStringLiteral("The reminder scanner ended with exit code %1.").arg(code)
                    : QStringLiteral("The reminder scanner stopped unexpectedly.");
          }
          ShowWarning(message);
        }
        finish();
      });

  Timer2->setInterval(kReminderTimeoutMs);
  Timer2->start();
  poll.start();
  if (!have_file()) wait.exec();
  poll.stop();
  Timer2->stop();
  disconnect(timeout);
  disconnect(ended);

  // A scanner still running finishes on its own; its process object goes with it.
  if (scanner->state() == QProcess::NotRunning) {
    scanner->deleteLater();
  } else {
    connect(scanner, &QProcess::finished, scanner, &QObject::deleteLater);
  }
  ReminderDate = ReadRemindersFile();
}

}  // namespace quor
