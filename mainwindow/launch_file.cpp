/*
 * Opens a file with the application the desktop associates with it, or a web address in the
 * default browser. Before opening a file it checks that the file exists and that the desktop names
 * an application for it. Opening and the application lookup both go through function-local static
 * hooks that tests replace with SetUrlOpener and SetApplicationFinder; each setter returns the
 * hook it replaced. LaunchFile tries the web-address case first, then turns "file:" addresses into
 * paths and opens either the file or the argument.
 */
#include "mainwindow/launch_file.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include "mainwindow/quorw.h"

namespace quor {
namespace {

// Bounds how long the xdg-mime query can block the caller.
constexpr int kQueryTimeoutMs = 5000;

UrlOpener& Opener() {
  static UrlOpener opener;
  return opener;
}

ApplicationFinder& Finder() {
  static ApplicationFinder finder;
  return finder;
}

// An empty hook falls back to QDesktopServices.
bool OpenUrl(const QUrl& url) { return Opener() ? Opener()(url) : QDesktopServices::openUrl(url); }

// The desktop's default application for the file's MIME type, as xdg-mime names it. A desktop
// without xdg-mime cannot say; the file is then handed over and the opener reports a failure.
QString DefaultApplication(const QString& path) {
  if (Finder()) return Finder()(path);
  const QString xdg_mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdg_mime.isEmpty()) return QStringLiteral("(unknown)");
  const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
  QProcess query;
  query.start(xdg_mime, {QStringLiteral("query"), QStringLiteral("default"), mime});
  // On timeout the child is killed and reaped before returning a non-empty answer, so LaunchFile
  // still goes on and opens the file.
  if (!query.waitForFinished(kQueryTimeoutMs)) {
    query.kill();
    query.waitForFinished();
    return QStringLiteral("(unknown)");
  }
  // An empty answer means xdg-mime has no default application, and LaunchFile stops with a
  // warning.
  return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

bool IsWebAddress(const QString& text) {
  const QString scheme = QUrl(text).scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

// std::exchange stores the new hook and returns the old one, so a caller can put the old hook back
// afterwards.
UrlOpener SetUrlOpener(UrlOpener opener) { return std::exchange(Opener(), std::move(opener)); }

ApplicationFinder SetApplicationFinder(ApplicationFinder finder) {
  return std::exchange(Finder(), std::move(finder));
}

bool LaunchFile(const QString& file, const QString& argument) {
  if (!argument.isEmpty() && IsWebAddress(argument)) {
    if (OpenUrl(QUrl(argument))) return true;
    ShowWarning(QStringLiteral("Could not find the application."));
    return false;
  }
  QString path = file;
  if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) path = QUrl(path).toLocalFile();
  if (!QFileInfo::exists(path)) {
    ShowWarning(QStringLiteral("Could not find the file:\r\n") + path);
    return false;
  }
  if (DefaultApplication(path).isEmpty()) {
    ShowWarning(QStringLiteral("Could not find the application."));
    return false;
  }
  // With no argument the file's absolute path is opened; otherwise the argument is opened through
  // fromUserInput, and the file has served only for the checks above.
  const QUrl target = argument.isEmpty() ? QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())
                                         : QUrl::fromUserInput(argument);
  if (OpenUrl(target)) return true;
  ShowWarning(QStringLiteral("Could not start application"));
  return false;
}

}  // namespace quor
