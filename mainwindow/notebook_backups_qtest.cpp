// The window's backups of its notebook, offscreen with the real browser engine: one at the
// first start of a day, one before File > Compact Database, and a failed one that warns
// without standing in the way.

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <ctime>

#include "mainwindow/browser.h"
#include "mainwindow/window_qtest_util.h"
#include "tools/notebook_backup.h"

using quor::MessageKind;
using quor::testing::ReadBytes;
using quor::testing::WriteBytes;

namespace {

std::time_t At(int day, int hour) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

}  // namespace

class NotebookBackupsTest : public QObject, public quor::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    // A deleted page, for the compaction to drop.
    SetUp([](quor::QuorDB& db) {
      quor::testing::StorePage(db, "Gone", "<P>Gone</P>");
      db.Delete();
    });
  }
  void cleanup() { TearDown(); }
  void FirstStartOfADayMakesTheDailyBackup();
  void CompactionIsPrecededByABackup();
  void AFailedBackupWarnsAndAsksBeforeCompacting();
  void ABackupOpensAsANotebook();

 private:
  // Starts a window on `notebook` (a folder, as on the command line) at the given time.
  quor::MainForm* StartAt(std::time_t now, const QString& notebook = QString()) {
    if (form) form->close();
    quor::StartOptions options;
    options.program_dir = QUOR_BIN_DIR "/";
    options.data_file_arg = (notebook.isEmpty() ? DataDir() : notebook).toStdString();
    options.clock = [now] { return now; };
    form = std::make_unique<quor::MainForm>(options);
    form->on_quit = [] {};
    form->Load();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    return form.get();
  }
  QStringList Backups() const {
    return QDir(DataDir() + "backups").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }
};

void NotebookBackupsTest::FirstStartOfADayMakesTheDailyBackup() {
  QVERIFY(StartAt(At(1, 8)));
  QCOMPARE(Backups(), QStringList{"2026-12-01_08-00-00.daily"});
  // Later the same day: none.
  QVERIFY(StartAt(At(1, 17)));
  QCOMPARE(Backups(), QStringList{"2026-12-01_08-00-00.daily"});
  QVERIFY(StartAt(At(2, 7)));
  QCOMPARE(Backups(), (QStringList{"2026-12-01_08-00-00.daily", "2026-12-02_07-00-00.daily"}));
  QVERIFY2(shown.isEmpty(), Summary());
  // The backup holds the notebook's files as the start found them.
  const QString backup = DataDir() + "backups/2026-12-02_07-00-00.daily/";
  for (const char* file : {"quor.qdb", "quor.ix0", "quor.ixA", "quor.ixB", "quor.ixC",
                           "quor.ini", "reminder.kzd"}) {
    QVERIFY2(QFileInfo::exists(backup + file), file);
  }
  QCOMPARE(ReadBytes(backup + "quor.qdb"), ReadBytes(DataDir() + "quor.qdb"));
}

void NotebookBackupsTest::CompactionIsPrecededByABackup() {
  QVERIFY(StartAt(At(3, 9)));
  const QByteArray before = ReadBytes(DataDir() + "quor.qdb");
  answer_yes = true;
  form->Action("mnuFileCompact")->trigger();
  QCOMPARE(Texts(MessageKind::kQuestion).size(), 1);
  QCOMPARE(Texts(MessageKind::kInfo).size(), 1);
  QCOMPARE(Backups(), (QStringList{"2026-12-03_09-00-00.compact", "2026-12-03_09-00-00.daily"}));
  QCOMPARE(ReadBytes(DataDir() + "backups/2026-12-03_09-00-00.compact/quor.qdb"), before);
  QVERIFY(ReadBytes(DataDir() + "quor.qdb").size() < before.size());
}

// A file where the backups belong: the start warns and goes on; a compaction asks first.
void NotebookBackupsTest::AFailedBackupWarnsAndAsksBeforeCompacting() {
  QVERIFY(WriteBytes(DataDir() + "backups", "in the way"));
  QVERIFY(StartAt(At(4, 9)));
  QVERIFY(!form->MustQuit);
  QCOMPARE(Texts(MessageKind::kWarning).size(), 1);
  QVERIFY2(Texts(MessageKind::kWarning)[0].startsWith(
               "The daily backup of the notebook could not be made (" + DataDir() +
               "backups/: Not a directory).\r\n\r\nThe notebook opens as usual"),
           Summary());
  QVERIFY(form->Web1->BodyHtml().contains("Contents"));

  // "Compact now?" Yes, then "anyway?" No (the default): nothing compacted.
  shown.clear();
  const QByteArray before = ReadBytes(DataDir() + "quor.qdb");
  int asked = 0;
  quor::SetMessageSink([&](MessageKind kind, const QString& text) {
    shown.append({kind, text});
    return kind == MessageKind::kQuestion && ++asked == 1;
  });
  form->Action("mnuFileCompact")->trigger();
  QCOMPARE(Texts(MessageKind::kQuestion).size(), 2);
  QVERIFY2(Texts(MessageKind::kQuestion)[1].startsWith(
               "The backup before compaction could not be made ("),
           Summary());
  QVERIFY(Texts(MessageKind::kQuestion)[1].endsWith("Compact the database anyway, without a "
                                                    "backup?"));
  QCOMPARE(ReadBytes(DataDir() + "quor.qdb"), before);
  // Yes to both: compacted without a backup.
  shown.clear();
  quor::SetMessageSink([this](MessageKind kind, const QString& text) {
    shown.append({kind, text});
    return kind == MessageKind::kQuestion;
  });
  form->Action("mnuFileCompact")->trigger();
  QCOMPARE(Texts(MessageKind::kInfo).size(), 1);
  QVERIFY(ReadBytes(DataDir() + "quor.qdb").size() < before.size());
}

void NotebookBackupsTest::ABackupOpensAsANotebook() {
  QVERIFY(StartAt(At(5, 9)));
  form->close();
  const QString backup = DataDir() + "backups/2026-12-05_09-00-00.daily/";
  QVERIFY(StartAt(At(5, 10), backup));
  QVERIFY2(shown.isEmpty(), Summary());
  QTRY_COMPARE(form->txtTitle->text(), QString("Contents"));
  // A backup looked at makes no backups of its own.
  QVERIFY(!QFileInfo::exists(backup + "backups"));
}

QTEST_MAIN(NotebookBackupsTest)
#include "notebook_backups_qtest.moc"
