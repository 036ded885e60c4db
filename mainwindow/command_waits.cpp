// Commands inside the waits of other commands.
#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>

#include "mainwindow/browser.h"
#include "mainwindow/mainform.h"

namespace quor {
namespace {

// How often a deferred command asks again whether the waits have ended.
constexpr int kWaitsEndPollMs = 20;

}  // namespace

void MainForm::LetEventsRun() {
  ++own_waits_;
  const auto done = qScopeGuard([this] { --own_waits_; });
  QCoreApplication::processEvents();
}

bool MainForm::InsideAWait() const { return own_waits_ > 0 || (Web1 && Web1->Waiting()); }

bool MainForm::DeferUntilWaitsEnd(std::function<void()> command) {
  if (!InsideAWait()) return false;
  // Asked again a little later: a wait lets timers run too, so it may be deferred once more.
  QTimer::singleShot(kWaitsEndPollMs, this, std::move(command));
  return true;
}

}  // namespace quor
