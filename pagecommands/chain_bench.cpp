// Timings of the page commands that make and delete pages, run by hand (not a test):
//
//   chain_bench [ROUNDS]   on a temporary notebook: Page > New until the empty page is in design
//                          mode with the keyboard focus (caret ready); then, with a word typed
//                          and the page stored, Page > Delete (answered Yes) until the
//                          neighbour is shown.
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

#include "mainwindow/bench_util.h"
#include "mainwindow/browser.h"
#include "mainwindow/core/reminder_files.h"
#include "mainwindow/mainform.h"
#include "mainwindow/quorw.h"
#include "search/core/reindex.h"
#include "store/quordb.h"
#include "tools/notebook_create.h"

namespace {

constexpr int kDefaultRounds = 15;

std::string MakeNotebook(const QString& root, int32_t* page) {
  const std::string data = (root + "/notes/").toStdString();
  quor::CreateNotebook(data);
  quor::QuorDB db;
  db.OpenQuor(data + "quor", true);
  db.AddNew();
  db.SetTitle("Working notes");
  db.SetText("<p>The page a new page is attached to.</p>");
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

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  quor::bench::PrepareRun(home);
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
  // "Delete this page?" is answered Yes.
  quor::SetMessageSink(
      [](quor::MessageKind kind, const QString&) { return kind == quor::MessageKind::kQuestion; });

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
    std::fprintf(stderr, "chain_bench: the window did not show\n");
    return 1;
  }
  form.rdrec(page, true);

  std::vector<double> created, deleted;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer clock;
    clock.start();
    form.Action("mnuPageAttach")->trigger();
    const bool ready = QTest::qWaitFor(
        [&] { return form.Web1->InputWidget()->hasFocus() && form.Web1->DesignMode(); }, 10000);
    created.push_back(clock.nsecsElapsed() / 1e6);
    if (!ready || form.EditState != quor::kEditEditing) {
      std::fprintf(stderr, "chain_bench: New did not open a page for editing\n");
      return 1;
    }
    form.Web1->InsertHTML("<p>round " + QString::number(i) + "</p>");
    form.Action("EditDone")->trigger();
    const int32_t added = form.db->Key();
    if (added <= 0) {
      std::fprintf(stderr, "chain_bench: the new page was not stored\n");
      return 1;
    }
    clock.restart();
    form.Action("mnuPageDelete")->trigger();
    if (!QTest::qWaitFor([&] { return form.db->Key() == page; }, 10000)) {
      std::fprintf(stderr, "chain_bench: Delete did not show the neighbour\n");
      return 1;
    }
    deleted.push_back(clock.nsecsElapsed() / 1e6);
  }
  quor::bench::Report("New (Attach) to caret ready", created);
  quor::bench::Report("Delete to neighbour shown", deleted);
  form.close();
  return 0;
}
