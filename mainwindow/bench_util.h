// What the window's benchmarks share (programs run by hand, not tests).
#ifndef QUOR_MAINWINDOW_BENCH_UTIL_H_
#define QUOR_MAINWINDOW_BENCH_UTIL_H_

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "mainwindow/browser.h"

namespace quor::bench {

// Before QApplication: a home of this run only (the user's settings are never touched), and the
// browser engine set up as quorview sets it up.
inline void PrepareRun(const QTemporaryDir& home) {
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  Browser::UseSoftwareDrawing();
  Browser::RegisterSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// One line: the median, fastest and slowest of the rounds.
inline void Report(const char* what, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  std::printf("%-42s median %7.1f ms   min %7.1f   max %7.1f   (%zu rounds)\n", what,
              ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
}

}  // namespace quor::bench

#endif  // QUOR_MAINWINDOW_BENCH_UTIL_H_
