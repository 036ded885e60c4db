// One window per notebook. The window that has a notebook open listens on a local socket named
// after the user and the notebook's folder; a quorview started on the same notebook asks it to
// come to the front and show the page of its command line, and ends. The messages are those of
// mainwindow/core/window_message.h.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "mainwindow/core/window_message.h"

class QLocalServer;
class QLocalSocket;

namespace quor {

// The socket name of the notebook in DataDir for the user running this program.
QString WindowServerNameFor(const std::string& DataDir);

// The window's side.
class WindowServer : public QObject {
  Q_OBJECT

 public:
  // on_request runs for every sound request, after the answer has gone out, from the event
  // loop.
  explicit WindowServer(std::function<void(const WindowRequest&)> on_request,
                        QObject* parent = nullptr);
  ~WindowServer() override;

  // Listens under the name of the notebook in DataDir, leaving the name it listened under
  // before. A socket that nobody answers on is what a window that was killed left behind: it is
  // removed first. False when the name is taken by a program that answers, or cannot be used;
  // the window then works on, and a second start gets the usual refusal.
  bool Listen(const std::string& DataDir);
  void Stop();
  // The name listened under; empty when not listening.
  QString Name() const;

 private:
  void Accept();
  // Reads what the peer sent so far into `received`; once it is a whole message, answers a
  // sound request and drops anything else.
  void Read(QLocalSocket* socket, std::string& received);

  std::function<void(const WindowRequest&)> on_request_;
  std::unique_ptr<QLocalServer> server_;
};

// A new quorview's side: asks the window that has the notebook in DataDir open to come to the
// front and show `page` (0: the page it shows). True once it answered; false when no window
// answered within timeout_ms (none listens, or it is blocked).
bool AskRunningWindow(const std::string& DataDir, int32_t page,
                      int timeout_ms = kWindowAnswerTimeoutMs);

}  // namespace quor
