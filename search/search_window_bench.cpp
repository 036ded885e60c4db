// Timing of the word search in the window, run by hand (not a test):
//
//   search_window_bench DATAFILE [ROUNDS] [WORDS...]
//
// Starts the window on the notebook that DATAFILE names (first line 231, second the notebook's
// directory; tools/bench/make_notebook.sh makes a large one) and, ROUNDS times (default 7) for
// each search text (default: a rare word, a common one, a prefix), types it into the search box
// and presses Enter; the time is taken until the results page is shown. Prints the median of
// each search and of all, then of the same searches typed one after the other, each while the
// results page of the one before is shown. Message boxes are answered at once and counted.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "mainwindow/browser.h"
#include "mainwindow/mainform.h"
#include "mainwindow/quorw.h"
#include "search/core/run_engine.h"

namespace {

constexpr int kDefaultRounds = 7;
constexpr int kPageWaitMs = 60000;

// Runs the event loop, as the application does, until the title box says `title`. (QTest's
// waits sleep between their rounds of events and would hold the engine's messages back.)
bool WaitForTitle(quor::MainForm& form, const QString& title) {
  if (form.txtTitle->text() == title) return true;
  QEventLoop loop;
  QObject::connect(&form, &quor::MainForm::PageShown, &loop, [&] {
    if (form.txtTitle->text() == title) loop.quit();
  });
  QTimer::singleShot(kPageWaitMs, &loop, &QEventLoop::quit);
  loop.exec();
  return form.txtTitle->text() == title;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: search_window_bench DATAFILE [ROUNDS] [WORDS...]\n", stderr);
    return 2;
  }
  quor::Browser::RegisterSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  const std::string data_file = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  QStringList searches;
  for (int i = 3; i < argc; ++i) searches << QString::fromLocal8Bit(argv[i]);
  if (searches.isEmpty()) searches = {"interpreter", "python", "modul?"};

  int messages = 0;
  quor::SetMessageSink([&messages](quor::MessageKind, const QString& text) {
    ++messages;
    std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
    return false;
  });
  quor::StartOptions options;
  options.data_file_arg = data_file;
  quor::MainForm form(options);
  form.Load();
  form.resize(1000, 700);
  form.show();
  if (form.MustQuit || !QTest::qWaitForWindowExposed(&form)) {
    std::fputs("search_window_bench: the window did not start\n", stderr);
    return 1;
  }

  // Types `words` into the search box and presses Enter: the milliseconds until the results
  // page is shown, or -1.
  auto search = [&form](const QString& words) {
    const QString title = QStringLiteral("Search Results: ") + words.toUpper();
    QElapsedTimer timer;
    timer.start();
    form.txtSearch->setText(words);
    QTest::keyClick(form.txtSearch, Qt::Key_Return);
    if (!WaitForTitle(form, title)) {
      std::fprintf(stderr, "search_window_bench: no results page for %s\n",
                   words.toLocal8Bit().constData());
      return -1.0;
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
  };

  std::vector<double> all;
  for (const QString& words : searches) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
      form.GoHome();
      const double ms = search(words);
      if (ms < 0) return 1;
      times.push_back(ms);
    }
    std::printf("%-20s %5d pages found  median %8.1f ms  (min %.1f, max %.1f)\n",
                words.toLocal8Bit().constData(), form.Engine().ResultCount, Median(times),
                *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
    all.insert(all.end(), times.begin(), times.end());
  }
  std::printf("all searches: median %.1f ms over %zu runs; %d message boxes\n", Median(all),
              all.size(), messages);

  // The next search typed while a results page is shown: the blank page is loaded again first.
  std::vector<double> again;
  for (int r = 0; r < rounds; ++r) {
    for (const QString& words : searches) {
      const double ms = search(words);
      if (ms < 0) return 1;
      again.push_back(ms);
    }
  }
  std::printf("from a results page: median %.1f ms over %zu runs\n", Median(again), again.size());
  form.close();
  return 0;
}
