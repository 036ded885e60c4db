// Timings of the main window, run by hand (not a test):
//
//   mainform_bench [ROUNDS]         start-up to home page shown (a new process per round, so each
//                                   start is cold), and link click to page shown (in one window)
//                                   QUOR_BENCH_CLICKS=N sets the number of clicks (default 21)
//   mainform_bench --shots DIR      under an X server (xvfb-run): screenshots of the home page, a
//                                   list page and the About box into DIR, taken with "import"
//
// Both work on a temporary notebook made by the notebook tools, with a few linked pages.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QEventLoop>
#include <functional>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "mainwindow/browser.h"
#include "mainwindow/core/reminder_files.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/frmgoto.h"
#include "mainwindow/mainform.h"
#include "mainwindow/quorw.h"
#include "store/quordb.h"
#include "tools/notebook_create.h"

namespace {

constexpr int kDefaultRounds = 7;
constexpr int kClicks = 21;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A notebook whose pages 2 and 3 link to each other, page 2 the home page, and some filler
// pages so the index is not trivial.
std::string MakeNotebook(const QString& root) {
  const std::string data = (root + "/notes/").toStdString();
  quor::CreateNotebook(data);
  quor::QuorDB db;
  db.OpenQuor(data + "quor", true);
  std::string filler;
  for (int i = 0; i < 200; ++i)
    filler += "<P>Some words of a longer page, line " + std::to_string(i) + ".</P>\r\n";
  db.AddNew();
  db.SetTitle("Contents");
  db.SetText("<H1>Contents</H1>\r\n<P><A id=\"go\" href=\"quor:3\">To page three</A></P>\r\n" +
             filler);
  db.Update();
  db.SetHomePage();
  db.AddNew();
  db.SetTitle("Page three");
  db.SetText("<H1>Page three</H1>\r\n<P><A id=\"go\" href=\"quor:2\">Back to contents</A></P>\r\n" +
             filler);
  db.Update();
  db.SeekQuor(2);
  db.SetNext(3);
  for (int i = 0; i < 100; ++i) {
    db.AddNew();
    db.SetTitle("Filler " + std::to_string(i));
    db.SetText(filler);
    db.Update();
  }
  db.CloseQuor();
  quor::WriteReminders(data, quor::LocalToday(), {});
  const std::string kzd = (root + "/datadir.kzd").toStdString();
  QFile f(QString::fromStdString(kzd));
  f.open(QIODevice::WriteOnly);
  f.write(("231\r\n\"" + data + "\"\r\n").c_str());
  return kzd;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

quor::StartOptions Options(const std::string& kzd) {
  quor::StartOptions options;
  options.program_dir = QCoreApplication::applicationDirPath().toStdString() + "/";
  options.data_file_arg = kzd;
  return options;
}

// One cold start in this process: from the parent's launch time to the home page shown.
int ChildStart(const std::string& kzd, int64_t launched_ms) {
  quor::StartOptions options = Options(kzd);
  options.show_at_start = true;  // as quorview starts
  quor::MainForm form(options);
  form.Load();
  form.show();
  if (!QTest::qWaitForWindowExposed(&form) || form.db->Key() != 2) return 1;
  std::printf("%lld\n", static_cast<long long>(NowMs() - launched_ms));
  form.close();
  return 0;
}

// Runs `start` and then the event loop, as the application runs it, until the window says a
// page is shown; the time in ms, or -1 when none was shown. (QTest's waits sleep between their
// rounds of events, which holds back the engine's messages to the window by up to 100 ms.)
double TimeUntilShown(quor::MainForm& form, const std::function<void()>& start) {
  QEventLoop loop;
  bool shown = false;
  const QMetaObject::Connection c = QObject::connect(&form, &quor::MainForm::PageShown, &loop, [&] {
    shown = true;
    loop.quit();
  });
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  start();
  if (!shown) loop.exec();
  QObject::disconnect(c);
  return shown ? static_cast<double>(clock.nsecsElapsed()) / 1e6 : -1;
}

void ClickGo(quor::MainForm& form) {
  const QRect r = form.Web1->ElementRect(QStringLiteral("#go"));
  QTest::mouseClick(form.Web1->InputWidget(), Qt::LeftButton, Qt::NoModifier, r.center());
}

int Bench(const QString& self, int rounds) {
  QTemporaryDir root;
  const std::string kzd = MakeNotebook(root.path());

  std::vector<double> starts;
  for (int i = 0; i < rounds; ++i) {
    QProcess child;
    child.start(self,
                {QStringLiteral("--child"), QString::fromStdString(kzd), QString::number(NowMs())});
    child.waitForFinished(120000);
    bool ok = false;
    const double ms = QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    if (ok) starts.push_back(ms);
  }

  quor::MainForm form(Options(kzd));
  form.Load();
  form.resize(1000, 700);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  std::vector<double> clicks;
  const int click_count = std::max(kClicks, qEnvironmentVariableIntValue("QUOR_BENCH_CLICKS"));
  for (int i = 0; i < click_count; ++i) {
    const int32_t expected = form.db->Key() == 2 ? 3 : 2;
    const double ms = TimeUntilShown(form, [&] { ClickGo(form); });
    if (ms < 0 || form.db->Key() != expected) {
      std::fprintf(stderr, "click %d: page %d not shown\n", i, expected);
      return 1;
    }
    clicks.push_back(ms);
  }
  // The window's other ways to another page: Back, Next and Previous along the chain 2 -> 3,
  // and Home.
  std::vector<double> back, next, previous, home, go_to;
  for (int i = 0; i < kClicks; ++i) {
    auto run = [&](const char* action, std::vector<double>& into) {
      const double ms = TimeUntilShown(form, [&] { form.Action(QString::fromLatin1(action))->trigger(); });
      if (ms >= 0) into.push_back(ms);
    };
    int32_t rn = 2;
    form.rdrec(rn, true);
    run("mnuGoNext", next);
    run("mnuGoPrevious", previous);
    run("mnuGoBack", back);
    rn = 3;
    form.rdrec(rn, true);
    run("mnuGoHome", home);
    // Go > Page Number: from OK in its dialog to the page shown.
    QElapsedTimer clock;
    const QMetaObject::Connection c = QObject::connect(&form, &quor::MainForm::PageShown, [&] {
      if (clock.isValid()) go_to.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    });
    QTimer::singleShot(0, [&] {
      if (auto* dialog = qobject_cast<quor::frmGoto*>(QApplication::activeModalWidget())) {
        dialog->txtSearch->setText(QStringLiteral("3"));
        clock.start();
        dialog->cmdOK->click();
      }
    });
    form.Action(QStringLiteral("mnuGoPageNumber"))->trigger();
    QObject::disconnect(c);
  }
  std::vector<double> direct;
  for (int i = 0; i < kClicks; ++i) {
    int32_t rn = form.db->Key() == 2 ? 3 : 2;
    QElapsedTimer clock;
    clock.start();
    form.rdrec(rn, true);
    direct.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  form.close();

  std::printf(
      "start-up to home page shown: median %.0f ms over %zu cold starts (min %.0f, max %.0f)\n",
      Median(starts), starts.size(),
      starts.empty() ? 0 : *std::min_element(starts.begin(), starts.end()),
      starts.empty() ? 0 : *std::max_element(starts.begin(), starts.end()));
  std::printf("link click to page shown: median %.1f ms over %zu clicks (min %.1f, max %.1f)\n",
              Median(clicks), clicks.size(), *std::min_element(clicks.begin(), clicks.end()),
              *std::max_element(clicks.begin(), clicks.end()));
  std::printf(
      "Back / Next / Previous / Home / Go To to page shown: medians %.1f / %.1f / %.1f / %.1f / "
      "%.1f ms\n",
      Median(back), Median(next), Median(previous), Median(home), Median(go_to));
  std::printf("rdrec alone (page read and put into the view): median %.1f ms\n", Median(direct));
  return 0;
}

void Settle(int ms) { QTest::qWait(ms); }

bool Snap(const QString& path) {
  return QProcess::execute(QStringLiteral("import"),
                           {QStringLiteral("-window"), QStringLiteral("root"), path}) == 0;
}

int Shots(const QString& dir) {
  QTemporaryDir root;
  const std::string kzd = MakeNotebook(root.path());
  QDir().mkpath(dir);
  quor::MainForm form(Options(kzd));
  form.Load();
  form.setWindowState(Qt::WindowNoState);
  form.setGeometry(20, 30, 1100, 720);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  Settle(1500);
  Snap(dir + "/home.png");
  ClickGo(form);
  if (!QTest::qWaitFor([&] { return form.db->Key() == 3; }, 20000)) return 1;
  form.ShowRecent();
  Settle(1500);
  Snap(dir + "/recent.png");
  quor::frmAbout about(&form, QString::fromStdString(form.ProgramDir),
                       QString::fromStdString(form.DataDir));
  about.show();
  Settle(1000);
  Snap(dir + "/about.png");
  about.close();
  form.close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A home of this run only (the cold starts share it, as a user's runs share theirs).
  QTemporaryDir home;
  if (argc < 2 || std::string(argv[1]) != "--child") {
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  }
  quor::Browser::UseSoftwareDrawing();
  quor::Browser::RegisterSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  quor::SetMessageSink([](quor::MessageKind, const QString& text) {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
    return false;
  });
  const QStringList args = QCoreApplication::arguments();
  if (args.size() >= 4 && args[1] == QLatin1String("--child")) {
    return ChildStart(args[2].toStdString(), args[3].toLongLong());
  }
  if (args.size() >= 3 && args[1] == QLatin1String("--shots")) return Shots(args[2]);
  const int rounds = args.size() >= 2 ? std::max(1, args[1].toInt()) : kDefaultRounds;
  return Bench(QCoreApplication::applicationFilePath(), rounds);
}
