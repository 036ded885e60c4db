// Timings of edit mode, run by hand (not a test):
//
//   editor_bench [ROUNDS]   on a temporary notebook with a page of about 20 KB: Edit > Here until
//                           the page is in design mode with the keyboard focus (caret ready),
//                           and, after one word typed, Edit > Done until the stored page is shown
//                           again, and until the word index engine has finished its update;
//                           then, on a page of about 200 KB in edit mode, key presses sent to the
//                           view, each timed until the typed letter is in the document.
//
// Prints the median and the range of each, in milliseconds.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "mainwindow/bench_util.h"
#include "mainwindow/browser.h"
#include "mainwindow/core/reminder_files.h"
#include "mainwindow/mainform.h"
#include "search/core/reindex.h"
#include "store/quordb.h"
#include "tools/notebook_create.h"

namespace {

constexpr int kDefaultRounds = 15;
constexpr int kFillerLines = 250;     // about 20 KB
constexpr int kLargeLines = 3300;     // about 200 KB
constexpr int kKeystrokes = 60;

std::string FillerPage(const std::string& heading, int lines) {
  std::string text = "<h1>" + heading + "</h1>";
  for (int i = 0; i < lines; ++i) {
    text += "<p>Some words of a longer page, line " + std::to_string(i) + ", with more text.</p>";
  }
  return text;
}

int32_t AddPage(quor::QuorDB& db, const std::string& title, const std::string& text) {
  db.AddNew();
  db.SetTitle(title);
  db.SetText(text);
  db.Update();
  return db.Key();
}

std::string MakeNotebook(const QString& root, int32_t* page, int32_t* large_page) {
  const std::string data = (root + "/notes/").toStdString();
  quor::CreateNotebook(data);
  quor::QuorDB db;
  db.OpenQuor(data + "quor", true);
  *page = AddPage(db, "Working notes", FillerPage("Working notes", kFillerLines));
  *large_page = AddPage(db, "Long notes", FillerPage("Long notes", kLargeLines));
  db.CloseQuor();
  quor::RebuildWordIndex(data, quor::ProgramDirectory());
  quor::WriteReminders(data, quor::LocalToday(), {});
  const QString kzd = root + "/datadir.kzd";
  QFile f(kzd);
  f.open(QIODevice::WriteOnly);
  f.write(("231\r\n\"" + data + "\"\r\n").c_str());
  return kzd.toStdString();
}

// Waits until `done` holds, looking again every millisecond (QTest::qWaitFor pauses 10 ms
// between tries, which would round every figure up to its steps).
bool WaitClosely(const std::function<bool()>& done, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(1);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  quor::bench::PrepareRun(home);
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;

  QTemporaryDir root;
  int32_t page = 0;
  int32_t large_page = 0;
  quor::StartOptions options;
  options.program_dir = quor::ProgramDirectory();
  options.data_file_arg = MakeNotebook(root.path(), &page, &large_page);
  quor::MainForm form(options);
  form.on_quit = [] {};
  form.Load();
  form.setWindowState(Qt::WindowNoState);
  form.resize(1000, 700);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "editor_bench: the window did not show\n");
    return 1;
  }
  form.rdrec(page, true);
  // The engine's command file lives in the window's exchange folder, not always in the notebook.
  const QString in_txt = QString::fromStdString(form.CommandFile);

  std::vector<double> here, done, indexed;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer clock;
    clock.start();
    form.Action("EditPage")->trigger();
    const bool ready = WaitClosely(
        [&] { return form.Web1->InputWidget()->hasFocus() && form.Web1->DesignMode(); }, 10000);
    here.push_back(clock.nsecsElapsed() / 1e6);
    if (!ready || form.EditState != quor::kEditEditing) {
      std::fprintf(stderr, "editor_bench: Here did not open the page for editing\n");
      return 1;
    }
    form.Web1->FindInPage("line " + QString::number(i) + ",");
    form.Web1->ExecCommand(
        "insertText", "round " + QString::number(i) + " word" + QString(QChar('a' + i % 26)) + ",");

    clock.restart();
    form.Action("EditDone")->trigger();
    done.push_back(clock.nsecsElapsed() / 1e6);
    if (form.EditState != quor::kEditReady) {
      std::fprintf(stderr, "editor_bench: Done did not store the page\n");
      return 1;
    }
    if (!WaitClosely([&] { return !QFile::exists(in_txt); }, 30000)) {
      std::fprintf(stderr, "editor_bench: the word index engine did not finish\n");
      return 1;
    }
    indexed.push_back(clock.nsecsElapsed() / 1e6);
  }

  // A keystroke in a long page: the caret is put after "line 1234," in the middle of the page,
  // each key press goes to the view's input widget as a user's would, and the time runs until
  // the caret's text node has grown by that letter. The text node is read through the adapter's
  // script call, whose own round trip is timed alone for comparison.
  form.rdrec(large_page, true);
  const int body_bytes = form.Web1->BodyHtml().size();
  form.Action("EditPage")->trigger();
  if (!WaitClosely(
          [&] { return form.Web1->InputWidget()->hasFocus() && form.Web1->DesignMode(); },
          10000)) {
    std::fprintf(stderr, "editor_bench: Here did not open the long page for editing\n");
    return 1;
  }
  form.Web1->FindInPage("line " + QString::number(kLargeLines / 2) + ",");
  form.Web1->CollapseSelection(false);
  const QString caret_text = QStringLiteral(
      "(function(){const s=window.getSelection();const n=s.anchorNode;"
      "return n&&n.nodeType===3&&s.anchorOffset>0?n.data.slice(0,s.anchorOffset):'';})()");
  QString before = form.Web1->Evaluate(caret_text).toString();
  if (before.isEmpty()) {
    std::fprintf(stderr, "editor_bench: no caret in a text node of the long page\n");
    return 1;
  }
  QWidget* input = form.Web1->InputWidget();
  std::vector<double> key, round_trip;
  for (int i = 0; i < kKeystrokes; ++i) {
    QElapsedTimer clock;
    clock.start();
    form.Web1->Evaluate(caret_text);
    round_trip.push_back(clock.nsecsElapsed() / 1e6);

    const char letter = static_cast<char>('a' + i % 26);
    const QString expected = before + QChar(letter);
    clock.restart();
    QTest::keyClick(input, letter);
    // Polled without a pause: each read waits for the page's answer in an event loop.
    bool typed = false;
    while (!typed && clock.elapsed() < 5000) {
      typed = form.Web1->Evaluate(caret_text).toString() == expected;
    }
    key.push_back(clock.nsecsElapsed() / 1e6);
    if (!typed) {
      std::fprintf(stderr, "editor_bench: the key press did not reach the page\n");
      return 1;
    }
    before = expected;
  }
  QElapsedTimer clock;
  clock.start();
  form.Action("EditDone")->trigger();
  const double long_done = clock.nsecsElapsed() / 1e6;
  const QString typed_run = before.right(kKeystrokes);
  if (form.EditState != quor::kEditReady || !form.Web1->BodyHtml().contains(typed_run)) {
    std::fprintf(stderr, "editor_bench: the typed letters are not on the stored long page\n");
    return 1;
  }

  quor::bench::Report("Here to caret ready", here);
  quor::bench::Report("Done to page shown again", done);
  quor::bench::Report("Done to word index updated", indexed);
  std::printf("Long page: %d characters of body HTML\n", body_bytes);
  quor::bench::Report("Key press to letter in the document", key);
  quor::bench::Report("  (adapter script round trip alone)", round_trip);
  std::printf("%-42s %7.1f ms   (once)\n", "Done on the long page", long_done);
  form.close();
  return 0;
}
