// The page commands in the window, offscreen with the real browser engine: Mark, Unmark,
// Unmark All, Unmark By Number (frmNumber) and the marked pages list.

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "mainwindow/browser.h"
#include "mainwindow/window_qtest_util.h"
#include "pagecommands/core/command_message.h"
#include "pagecommands/frmnumber.h"

using quor::MessageKind;
using quor::testing::WhenModal;

namespace {

// init checks that the first two stored pages get these record numbers, so the tests can use them
// as the pages' keys and their "quor:" links.
constexpr int32_t kThree = 2 + 1;  // "Page three"
constexpr int32_t kFour = 2 + 2;   // "Page four"
// The style block that the marked pages file is expected to carry in its HEAD, right after the
// title.
constexpr char kStyle[] =
    "<STYLE type=\"text/css\"> BODY {font-family:verdana,arial; font-size:12px; "
    "background-color:white}</STYLE>";

// What is shown when a command runs.
enum class State { kPage, kMarkedPage, kMarkedList, kRecentList, kNewPage, kTwentyMarks };

}  // namespace

// QTest::addColumn and QFETCH need these enum types registered as metatypes.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(MessageKind)

class PageCommandsTest : public QObject, public quor::testing::WindowFixture {
  Q_OBJECT

 private slots:
  // Each test starts from a notebook holding the two extra pages, stored before the window opens.
  void init() {
    SetUp([](quor::QuorDB& db) {
      QCOMPARE(quor::testing::StorePage(db, "Page three", "<P>Three</P>"), kThree);
      QCOMPARE(quor::testing::StorePage(db, "Page four", "<P>Four</P>"), kFour);
    });
  }
  void cleanup() { TearDown(); }

  void CommandsGiveTheMessageOfTheState_data();
  void CommandsGiveTheMessageOfTheState();
  void UnmarkByNumberChecksTheNumberAndShowsTheShorterList();
  void UnmarkAllAsksFirst();
  void MarkedPagesListShowsPresentTitles();
  void MarksAreKeptInTheSettings();

 private:
  // Fails the test, naming the entry, when it is missing or disabled; a disabled entry would
  // otherwise ignore trigger() silently.
  void Trigger(const char* name) {
    QAction* action = form->Action(QString::fromUtf8(name));
    QVERIFY2(action && action->isEnabled(), name);
    action->trigger();
  }
  // The marked pages list as the window last wrote it to disk.
  QByteArray MarkedFile() { return quor::testing::ReadBytes(DataDir() + "marked.htm"); }
};

// One row per state and command: the single message it must give and how many marks are left
// afterwards.
void PageCommandsTest::CommandsGiveTheMessageOfTheState_data() {
  QTest::addColumn<State>("state");
  QTest::addColumn<QString>("command");
  QTest::addColumn<MessageKind>("kind");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("marks_after");
  const QString no_page = QString::fromUtf8(quor::kNoCurrentPage);
  QTest::newRow("page, Mark") << State::kPage << "mnuPageMark" << MessageKind::kInfo
                              << "This page is now marked." << 1;
  QTest::newRow("marked page, Mark")
      << State::kMarkedPage << "mnuPageMark" << MessageKind::kWarning << "Already marked." << 1;
  QTest::newRow("page, Unmark") << State::kPage << "mnuPageUnmark" << MessageKind::kWarning
                                << "Not marked." << 0;
  QTest::newRow("marked page, Unmark")
      << State::kMarkedPage << "mnuPageUnmark" << MessageKind::kInfo << "Mark removed" << 0;
  // The marked pages list itself cannot be marked, so the count stays 0.
  QTest::newRow("marked pages list, Mark")
      << State::kMarkedList << "mnuPageMark" << MessageKind::kWarning << "Cannot mark this page."
      << 0;
  // The recent pages list is a list page that can be marked; it is stored under its file address,
  // as checked further down.
  QTest::newRow("recent pages list, Mark") << State::kRecentList << "mnuPageMark"
                                           << MessageKind::kInfo << "This page is now marked." << 1;
  // A new page with no number cannot be marked, but Unmark on it reports "Not marked." rather than
  // the no-page warning.
  QTest::newRow("new page not stored, Mark")
      << State::kNewPage << "mnuPageMark" << MessageKind::kWarning << no_page << 0;
  QTest::newRow("new page not stored, Unmark")
      << State::kNewPage << "mnuPageUnmark" << MessageKind::kWarning << "Not marked." << 0;
  // With the list full, the 21st Mark is refused and the count stays at 20.
  QTest::newRow("20 marks, the 21st")
      << State::kTwentyMarks << "mnuPageMark" << MessageKind::kWarning
      << "No room for additional marks." << 20;
}

// Sets up the row's state, fires the command and checks the message it gave and the number of
// marks left.
void PageCommandsTest::CommandsGiveTheMessageOfTheState() {
  QFETCH(State, state);
  QFETCH(QString, command);
  QFETCH(MessageKind, kind);
  QFETCH(QString, message);
  QFETCH(int, marks_after);
  QVERIFY(Start());
  quor::MarksList& marks = form->Marks;
  switch (state) {
    case State::kPage:
      break;
    case State::kMarkedPage:
      // Marking quor:2 here makes Mark answer "Already marked.", so the page shown after Start has
      // the link quor:2.
      marks.Add("quor:2", "Contents");
      break;
    case State::kMarkedList:
      Trigger("mnuViewMarked");
      QTRY_COMPARE(form->txtTitle->text(), QString("Marked Pages"));
      break;
    case State::kRecentList:
      Trigger("mnuViewRecent");
      QTRY_COMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
      break;
    case State::kNewPage:
      // A page made by Page > New and not stored yet has no number.
      form->db->AddNew();
      break;
    case State::kTwentyMarks:
      // Fills the list to its limit with links that no shown page has; for example, i = 20 gives
      // "quor:" + "120", which the last check reads back as mark 20.
      for (int i = 1; i <= quor::kMaxMarks; ++i) marks.Add("quor:" + std::to_string(100 + i), "");
      break;
  }
  // Cleared so that only messages from the command under test are counted.
  shown.clear();
  Trigger(command.toUtf8().constData());
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].kind, kind);
  QCOMPARE(shown[0].text, message);
  QCOMPARE(int(marks.Count()), marks_after);
  // Marks are numbered from 1, so item(1) is the one just added.
  if (state == State::kRecentList) {
    // Other list pages are marked under their file address, with their title.
    QCOMPARE(QString::fromStdString(marks.item(1)),
             QUrl::fromLocalFile(DataDir() + "recent.htm").toString());
    QCOMPARE(QString::fromStdString(marks.Title(1)), QString("Recently-Viewed Pages"));
  }
  if (state == State::kTwentyMarks) QCOMPARE(marks.item(20), std::string("quor:120"));
}

// Three marks go in; invalid entries are refused while the dialog stays open, then mark 2 is
// removed and the list is redrawn.
void PageCommandsTest::UnmarkByNumberChecksTheNumberAndShowsTheShorterList() {
  QVERIFY(Start());
  form->Marks.Add("quor:2", "");
  form->Marks.Add("quor:3", "");
  form->Marks.Add("quor:4", "");
  QStringList warnings_while_open;
  bool stayed_open = true;
  // The handler runs once the dialog becomes modal, which happens inside Trigger below.
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmNumber*>(modal);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("Unmark By Number"));
    QCOMPARE(dialog->txtNum->maxLength(), 2);
    // The list is in view behind the dialog, so the numbers can be read.
    QCOMPARE(form->txtTitle->text(), QString("Marked Pages"));
    // "x" is not a number; with three marks, "0" and "4" are out of range. Each must warn without
    // closing the dialog.
    for (const char* typed : {"x", "0", "4"}) {
      shown.clear();
      dialog->txtNum->setText(typed);
      dialog->cmdUnmark->click();
      for (const auto& s : shown) warnings_while_open << s.text;
      stayed_open = stayed_open && dialog->isVisible();
    }
    // Removing mark 2 (quor:3) leaves quor:2 and quor:4, so quor:4 moves up to number 2.
    dialog->txtNum->setText("2");
    dialog->cmdUnmark->click();
  });
  Trigger("mnuPageUnmarkByNumber");
  QCOMPARE(warnings_while_open, QStringList({"Not a valid number.", "Not a valid mark number.",
                                             "Not a valid mark number."}));
  QVERIFY(stayed_open);
  // The accepted number is left in DialogText.
  QCOMPARE(form->DialogText, QString("2"));
  QCOMPARE(int(form->Marks.Count()), 2);
  QCOMPARE(form->Marks.item(2), std::string("quor:4"));
  // The list is shown again: the old third mark is now number 2.
  QTRY_VERIFY(form->Web1->BodyHtml().contains("Page four"));
  QVERIFY(MarkedFile().contains("2. <A HREF=\"quor:4\">Page four</A><BR>"));
  QVERIFY(!MarkedFile().contains("Page three"));

  // Cancel empties DialogText and leaves the marks.
  WhenModal([](QWidget* modal) {
    qobject_cast<quor::frmNumber*>(modal)->txtNum->setText("1");
    qobject_cast<quor::frmNumber*>(modal)->cmdCancel->click();
  });
  Trigger("mnuPageUnmarkByNumber");
  QVERIFY(form->DialogText.isEmpty());
  QCOMPARE(int(form->Marks.Count()), 2);
}

void PageCommandsTest::UnmarkAllAsksFirst() {
  QVERIFY(Start());
  form->Marks.Add("quor:3", "");
  // The question box is answered No, so the first Unmark All must leave the single mark in place.
  answer_yes = false;
  Trigger("mnuPageUnmarkAll");
  QCOMPARE(Texts(MessageKind::kQuestion), QStringList({"Remove all marks?"}));
  QCOMPARE(int(form->Marks.Count()), 1);
  answer_yes = true;
  Trigger("mnuPageUnmarkAll");
  QCOMPARE(int(form->Marks.Count()), 0);
  // The empty list is shown.
  QTRY_COMPARE(form->txtTitle->text(), QString("Marked Pages"));
  // The redrawn list is empty and says so in the page body.
  QTRY_VERIFY(form->Web1->BodyHtml().contains("No marked pages"));
}

// The list is written from present titles where a page exists, escapes titles, and keeps the
// stored title for links it cannot resolve.
void PageCommandsTest::MarkedPagesListShowsPresentTitles() {
  QVERIFY(Start());
  QCOMPARE(form->Action("mnuViewMarked")->shortcut(), QKeySequence("Ctrl+M"));
  // Page three marked from its page, then renamed in the notebook: the list shows the new title.
  int32_t rn = kThree;
  // rdrec shows page three so that Mark records it with its own title.
  form->rdrec(rn, true);
  Trigger("mnuPageMark");
  QCOMPARE(form->Marks.Title(1), std::string("Page three"));
  // The page is renamed straight in the store, with no window command, so only a fresh read can
  // give the new title.
  form->db->SeekQuor(kThree);
  form->db->Edit();
  form->db->SetTitle("Three renamed");
  form->db->Update();
  // A link with & and a title with < and > check that the HREF is written as given while the title
  // is HTML-escaped.
  form->Marks.Add("https://example.org/a?b=1&c=2", "Example <site>");
  // Record 999 is not in the notebook, so its stored title is used and one warning is expected.
  form->Marks.Add("quor:999", "Gone page");
  shown.clear();
  Trigger("mnuViewMarked");
  QTRY_COMPARE(form->txtTitle->text(), QString("Marked Pages"));
  // Lines end in CRLF and are numbered from 1 in mark order.
  const QByteArray expected =
      QByteArray("<HTML><HEAD><TITLE>Marked Pages</TITLE>") + kStyle +
      "</HEAD><BODY><P>\r\n"
      "1. <A HREF=\"quor:3\">Three renamed</A><BR>\r\n"
      "2. <A HREF=\"https://example.org/a?b=1&c=2\">Example &lt;site&gt;</A><BR>\r\n"
      "3. <A HREF=\"quor:999\">Gone page</A><BR>\r\n"
      "</P>\r\n</BODY>\r\n</HTML>\r\n";
  QCOMPARE(MarkedFile(), expected);
  // The page that no longer exists shows the page store's message when the list is written.
  QCOMPARE(Texts(MessageKind::kWarning).size(), 1);
  QTRY_VERIFY(form->Web1->BodyHtml().contains("Example &lt;site&gt;"));
  // A link in the list leads to the page.
  QTRY_VERIFY(!form->Web1->ElementRect("a[href='quor:3']").isEmpty());
  const QRect r = form->Web1->ElementRect("a[href='quor:3']");
  // Clicks the middle of the link's box inside the browser's input widget, as a user would.
  QTest::mouseClick(form->Web1->InputWidget(), Qt::LeftButton, Qt::NoModifier, r.center());
  // Following a quor: link makes the store's current key the linked page.
  QTRY_COMPARE(form->db->Key(), kThree);
  QTRY_COMPARE(form->txtTitle->text(), QString("Three renamed"));
}

// A mark survives closing the window and starting it again, with its link and title.
void PageCommandsTest::MarksAreKeptInTheSettings() {
  QVERIFY(Start());
  int32_t rn = kFour;
  form->rdrec(rn, true);
  Trigger("mnuPageMark");
  // Closing and dropping the window before Start builds a new one, so the marks can only come back
  // from the saved settings.
  form->close();
  form.reset();
  QVERIFY(Start());
  QCOMPARE(int(form->Marks.Count()), 1);
  QCOMPARE(form->Marks.item(1), std::string("quor:4"));
  QCOMPARE(form->Marks.Title(1), std::string("Page four"));
}

// Builds the test's main(), which runs every private slot in turn.
QTEST_MAIN(PageCommandsTest)
#include "page_commands_qtest.moc"
