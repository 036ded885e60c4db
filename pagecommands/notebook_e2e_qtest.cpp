// A page's whole life as a user lives it, in the window offscreen with the real browser engine
// and the real word index engine: made, typed, found, marked, given a reminder, deleted, and
// then found nowhere, with the notebook still sound for quortool.

#include <QAction>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "mainwindow/browser.h"
#include "mainwindow/core/list_pages.h"
#include "mainwindow/window_qtest_util.h"
#include "pagecommands/core/chain_commands.h"
#include "pagecommands/core/mark_commands.h"
#include "pagecommands/frmdate.h"
#include "search/core/reindex.h"

using quor::MessageKind;
using quor::testing::ReadBytes;
using quor::testing::WhenModal;

class NotebookEndToEndTest : public QObject, public quor::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void cleanup() { TearDown(); }
  void APageFromNewToDeleteLeavesNoTrace();

 private:
  void Trigger(const char* name) {
    QAction* action = form->Action(QString::fromUtf8(name));
    QVERIFY2(action, name);
    QVERIFY2(action->isEnabled(), name);
    action->trigger();
  }
  // Types into the search box and presses Enter; waits for the results page.
  void SearchFromTheBox(const QString& words) {
    form->txtSearch->setFocus();
    form->txtSearch->clear();
    QTest::keyClicks(form->txtSearch, words);
    QTest::keyClick(form->txtSearch, Qt::Key_Return);
    QTRY_COMPARE(form->txtTitle->text(), "Search Results: " + words.toUpper());
  }
  // Opens a list page from the View menu and returns its file once the view shows it.
  QByteArray ViewList(const char* command, const QString& title, const char* file) {
    form->rdrec(home_, true);
    Trigger(command);
    [&] { QTRY_COMPARE(form->txtTitle->text(), title); }();
    return ReadBytes(DataDir() + file);
  }

  int32_t home_ = 0;
};

void NotebookEndToEndTest::APageFromNewToDeleteLeavesNoTrace() {
  // A fresh notebook: only its home page, its words in the index.
  SetUp(nullptr);
  QVERIFY(quor::RebuildWordIndex(DataDir().toStdString(), QUOR_BIN_DIR "/").pages > 0);
  QVERIFY(Start());
  home_ = form->db->Key();
  QVERIFY(home_ > 0);

  // Page > New, a title and the page's words typed as keys, Edit > Done.
  Trigger("mnuPageNew");
  QCOMPARE(form->EditState, quor::kEditEditing);
  QTest::keyClicks(form->txtTitle, "Numbat sightings");
  QWidget* input = form->Web1->InputWidget();
  QVERIFY(input);
  input->setFocus();
  QTRY_VERIFY(input->hasFocus());
  QTest::keyClicks(input, "Termites by the creek");
  QTRY_VERIFY2(form->Web1->BodyHtml().contains("Termites by the creek"),
               form->Web1->BodyHtml().toUtf8().constData());
  Trigger("EditDone");
  QCOMPARE(form->EditState, quor::kEditReady);
  int32_t page = form->db->Key();
  QVERIFY(page > home_);
  QCOMPARE(form->db->Title(), std::string("Numbat sightings"));
  QVERIFY(form->db->Text().find("Termites by the creek") != std::string::npos);
  const QByteArray link = "\"quor:" + QByteArray::number(page) + "\"";

  // The search box finds it, by a word of the title and a word of the text.
  for (const QString& word : {QStringLiteral("numbat"), QStringLiteral("creek")}) {
    SearchFromTheBox(word);
    QVERIFY2(ReadBytes(DataDir() + quor::kSearchPageFile).contains(link), qPrintable(word));
    QTRY_VERIFY(form->Web1->BodyHtml().contains("Numbat sightings"));
  }

  // Marked, and given a reminder for today.
  form->rdrec(page, true);
  shown.clear();
  Trigger("mnuPageMark");
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{quor::kPageMarked});
  WhenModal([](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmDate*>(modal);
    QVERIFY(dialog);
    dialog->cmdToday->click();
    QCOMPARE(dialog->dtDate->date(), QDate::currentDate());
    dialog->cmdSearch->click();
  });
  Trigger("mnuPageSetReminder");
  QCOMPARE(Texts(MessageKind::kInfo).size(), 2);
  QVERIFY2(Texts(MessageKind::kInfo)[1].startsWith("Reminder date is "), Summary().constData());
  QVERIFY(ViewList("mnuViewMarked", "Marked Pages", quor::kMarkedPageFile).contains(link));
  QVERIFY(ViewList("mnuViewReminders", "Reminders", quor::kReminderPageFile).contains(link));
  QTRY_VERIFY(form->Web1->BodyHtml().contains("Numbat sightings"));
  QVERIFY(
      ViewList("mnuViewRecent", "Recently-Viewed Pages", quor::kRecentPageFile).contains(link));

  // Page > Delete, answered Yes.
  form->rdrec(page, true);
  shown.clear();
  answer_yes = true;
  Trigger("mnuPageDelete");
  QCOMPARE(Texts(MessageKind::kQuestion), QStringList{quor::kDeleteQuestion});
  QTRY_VERIFY(form->db->Key() != page);
  QVERIFY(!form->db->Exists(page));

  // Gone from a new search, the marks, the reminders and the recent pages.
  for (const QString& word : {QStringLiteral("numbat"), QStringLiteral("creek")}) {
    form->rdrec(home_, true);
    SearchFromTheBox(word);
    QVERIFY2(!ReadBytes(DataDir() + quor::kSearchPageFile).contains(link), qPrintable(word));
    QVERIFY(!form->Web1->BodyHtml().contains("Numbat sightings"));
  }
  const struct {
    const char* command;
    const char* title;
    const char* file;
  } lists[] = {{"mnuViewMarked", "Marked Pages", quor::kMarkedPageFile},
               {"mnuViewReminders", "Reminders", quor::kReminderPageFile},
               {"mnuViewRecent", "Recently-Viewed Pages", quor::kRecentPageFile}};
  for (const auto& list : lists) {
    const QByteArray bytes = ViewList(list.command, list.title, list.file);
    QVERIFY2(!bytes.isEmpty(), list.file);
    QVERIFY2(!bytes.contains(link), list.file);
    QVERIFY2(!bytes.contains("Numbat"), list.file);
    QVERIFY2(!form->Web1->BodyHtml().contains("Numbat sightings"), list.file);
  }
  QVERIFY2(Texts(MessageKind::kWarning).isEmpty(), Summary().constData());

  // The window closed, the notebook passes quortool's check.
  form->close();
  form.reset();
  QProcess check;
  check.setProcessChannelMode(QProcess::MergedChannels);
  check.start(QUOR_BIN_DIR "/quortool", {QStringLiteral("check"), DataDir()});
  QVERIFY(check.waitForFinished(60000));
  QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
           check.readAll().constData());
}

QTEST_MAIN(NotebookEndToEndTest)
#include "notebook_e2e_qtest.moc"
