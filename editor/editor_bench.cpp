// Timings of edit mode, run by hand (not a test):
//
//   editor_bench [ROUNDS]   on a temporary notebook with a page of about 20 KB: Edit > Here until
//                           the page is in design mode with the keyboard focus (caret ready),
//                           and, after one word typed, Edit > Done until the stored page is shown
//                           again, and until the word index engine has finished its update.
//
// Prints the median and the range of each, in milliseconds.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "mainwindow/browser.h"
#include "mainwindow/core/reminder_files.h"
#include "mainwindow/mainform.h"
#include "search/core/reindex.h"
#include "store/quordb.h"
#include "tools/notebook_create.h"

namespace {

constexpr int kDefaultRounds = 15;
constexpr int kFillerLines = 250;

std::string MakeNotebook(const QString& root, int32_t* page) {
  const std::string data = (root + "/notes/").toStdString();
  quor::CreateNotebook(data);
  quor::QuorDB db;
  db.OpenQuor(data + "quor", true);
  std::string text = "<h1>Working notes</h1>";
  for (int i = 0; i < kFillerLines; ++i) {
    text += "<p>Some words of a longer page, line " + std::to_string(i) + ", with more text.</p>";
  }
  db.AddNew();
  db.SetTitle("Working notes");
  db.SetText(text);
  db.Update();
  *page = db.Key();
  db.CloseQuor();
  quor::RebuildWordIndex(data, quor::ProgramDirectory());
  quor::WriteReminders(data, quor::LocalToday(), {});
  const QString kzd = root + "/datadir.kzd";
  QFile f(kzd);
  f.open(QIODevice::WriteOnly);
  f.write(("231\r\n\"" + data + "\"\r\n").c_str());
  return kzd.toStdString();
}

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-42s median %7.1f ms   min %7.1f   max %7.1f   (%zu rounds)\n", what,
              ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  quor::Browser::RegisterSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;

  QTemporaryDir root;
  int32_t page = 0;
  quor::StartOptions options;
  options.program_dir = quor::ProgramDirectory();
  options.data_file_arg = MakeNotebook(root.path(), &page);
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
  const QString in_txt = QString::fromStdString(form.DataDir) + "in.txt";

  std::vector<double> here, done, indexed;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer clock;
    clock.start();
    form.Action("EditPage")->trigger();
    const bool ready = QTest::qWaitFor(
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
    if (!QTest::qWaitFor([&] { return !QFile::exists(in_txt); }, 30000)) {
      std::fprintf(stderr, "editor_bench: the word index engine did not finish\n");
      return 1;
    }
    indexed.push_back(clock.nsecsElapsed() / 1e6);
  }
  Report("Here to caret ready", here);
  Report("Done to page shown again", done);
  Report("Done to word index updated", indexed);
  form.close();
  return 0;
}
