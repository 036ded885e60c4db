#include "mainwindow/single_instance.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace quor {
namespace {

// A name nobody listens under any more is looked at this long before it is taken over.
constexpr int kProbeTimeoutMs = 200;
// A new quorview tries again this often while the running window is still starting up.
constexpr int kRetryMs = 50;
// A peer that connects and says nothing is dropped after this long.
constexpr int kIdlePeerMs = kWindowAnswerTimeoutMs;

// Whether a window answers under `name`: connecting is enough, nothing is sent.
bool SomeoneListens(const QString& name) {
  QLocalSocket probe;
  probe.connectToServer(name);
  const bool connected = probe.waitForConnected(kProbeTimeoutMs);
  probe.abort();
  return connected;
}

}  // namespace

QString WindowServerNameFor(const std::string& DataDir) {
  return QString::fromStdString(
      WindowServerName(static_cast<uint32_t>(::getuid()), CanonicalNotebookFolder(DataDir)));
}

WindowServer::WindowServer(std::function<void(const WindowRequest&)> on_request, QObject* parent)
    : QObject(parent), on_request_(std::move(on_request)) {}

WindowServer::~WindowServer() { Stop(); }

bool WindowServer::Listen(const std::string& DataDir) {
  const QString name = WindowServerNameFor(DataDir);
  if (server_ && server_->isListening() && server_->serverName() == name) return true;
  Stop();
  if (SomeoneListens(name)) return false;
  QLocalServer::removeServer(name);
  server_ = std::make_unique<QLocalServer>();
  // Only this user's programs may ask the window anything.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_.get(), &QLocalServer::newConnection, this, &WindowServer::Accept);
  if (server_->listen(name)) return true;
  server_.reset();
  return false;
}

void WindowServer::Stop() {
  if (!server_) return;
  server_->close();
  server_.reset();
}

QString WindowServer::Name() const {
  return server_ && server_->isListening() ? server_->serverName() : QString();
}

void WindowServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto received = std::make_shared<std::string>();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this,
            [this, socket, received] { Read(socket, *received); });
    QTimer::singleShot(kIdlePeerMs, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
  }
}

void WindowServer::Read(QLocalSocket* socket, std::string& received) {
  const QByteArray bytes = socket->read(static_cast<qint64>(kMaxWindowMessage - received.size()));
  received.append(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (!WindowMessageComplete(received)) return;
  const std::optional<WindowRequest> request = ParseWindowRequest(received);
  if (!request) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  const std::string answer = FormatWindowAnswer();
  socket->write(answer.data(), static_cast<qint64>(answer.size()));
  socket->disconnectFromServer();
  // The new quorview is answered before the window gets to work on the request.
  QTimer::singleShot(0, this, [this, r = *request] { on_request_(r); });
}

bool AskRunningWindow(const std::string& DataDir, int32_t page, int timeout_ms) {
  const QString name = WindowServerNameFor(DataDir);
  const QDeadlineTimer deadline(timeout_ms);
  QLocalSocket socket;
  // The window that holds the notebook may still be starting: its name comes once it is up.
  for (;;) {
    socket.connectToServer(name);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
    socket.abort();
    if (deadline.hasExpired()) return false;
    QThread::msleep(
        static_cast<unsigned long>(std::min<qint64>(kRetryMs, deadline.remainingTime())));
    if (deadline.hasExpired()) return false;
  }
  const std::string request = FormatWindowRequest(WindowRequest{page});
  socket.write(request.data(), static_cast<qint64>(request.size()));
  if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
  std::string answer;
  while (!WindowMessageComplete(answer)) {
    if (deadline.hasExpired() ||
        !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
      return false;
    }
    const QByteArray bytes = socket.read(static_cast<qint64>(kMaxWindowMessage - answer.size()));
    answer.append(bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  return IsWindowAnswer(answer);
}

}  // namespace quor
