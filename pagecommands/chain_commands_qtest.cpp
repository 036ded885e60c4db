// Page > New, Attach, Next, Remove Next, Delete and File > Save As Quorvane Page in the window,
// offscreen with the real browser engine and the real word index engine.

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "editor/editor.h"
#include "mainwindow/browser.h"
#include "mainwindow/window_qtest_util.h"
#include "pagecommands/core/chain_commands.h"
#include "pagecommands/core/command_message.h"
#include "search/core/reindex.h"
#include "search/core/run_engine.h"

using quor::MessageKind;

namespace {

// The notebook: 1 welcome, 2 "Contents" (home), a chain 3 -> 4 -> 5, a lone page 6, a protected
// page 7, an encrypted page 8.
constexpr int32_t kHome = 2;
// These are the record numbers init expects StorePage and AddNew to hand out in turn; init fails
// at once if the store numbers the pages any other way.
constexpr int32_t kFirst = 3, kMiddle = 4, kLast = 5, kLone = 6, kKept = 7, kSecret = 8;
// Encrypts kSecret in init and is also the answer StartOn's password prompt returns, so the
// encrypted page opens without a dialog.
constexpr char kPassword[] = "otter";

// What is shown when a command runs.
enum class State { kChainStart, kLone, kListPage, kNewPage, kKept, kHome, kProtectedHome };

// Sends every character as its own key click, with Key_unknown and the character as text, so the
// widget gets the input one key at a time.
void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

}  // namespace

// Needed so that QTest::addColumn<State> and QFETCH can carry the enum as a data column.
Q_DECLARE_METATYPE(State)

class ChainCommandsTest : public QObject, public quor::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init();
  // Qt Test calls init before and cleanup after every test function, so each test starts on a
  // freshly built notebook.
  void cleanup() { TearDown(); }

  // Qt Test runs each function that has a _data partner once per row that the partner adds.
  void CommandsRefuseWithTheWordsOfTheState_data();
  void CommandsRefuseWithTheWordsOfTheState();
  void NewPageTypedIsStoredWithTheNextNumberAndIndexed();
  void NewPageLeftUnchangedIsNeverStored();
  void KeysTypedIntoANewPageStayInOrder();
  void AttachIntoTheMiddleOfAChain();
  void NextAndRemoveNextKeepAnEncryptedPageOpen();
  void DeleteShowsANeighbourAndLeavesNoTrace_data();
  void DeleteShowsANeighbourAndLeavesNoTrace();
  void DeleteAskedNoChangesNothing();
  void SaveAsQuorvanePageOfAFile();

 private:
  // The old window is dropped before Start so that every call gets a new one. The password hook is
  // installed before Show so that an encrypted page opens without prompting. Returns nullptr when
  // Start fails, for the caller's QVERIFY.
  quor::MainForm* StartOn(int32_t rn) {
    form.reset();
    if (!Start()) return nullptr;
    form->ask_password = [](const QString&) { return QString::fromLatin1(kPassword); };
    Show(rn);
    return form.get();
  }
  void Show(int32_t rn) {
    // The QCOMPARE below confirms the store now sits on rn; a failure there ends only this helper,
    // but the test is still marked failed.
    form->rdrec(rn, true);
    QCOMPARE(form->db->Key(), rn);
  }
  // Runs a menu entry; `force` reaches the command's own checks even where the menu keeps the
  // entry disabled for the state.
  void Trigger(const char* name, bool force = false) {
    QAction* action = form->Action(QString::fromUtf8(name));
    QVERIFY2(action, name);
    // Enabling the entry lets the command's own Allowed check run and show its warning; otherwise
    // a disabled entry would never reach it.
    if (force) action->setEnabled(true);
    // A disabled QAction ignores trigger(), so this check turns a silent no-op into a failure.
    QVERIFY2(action->isEnabled(), name);
    action->trigger();
  }
  std::vector<int32_t> Search(const char* words) {
    // A fresh engine reads the index files in DataDir, so it sees only what was written to disk.
    quor::WordEngine engine(QUOR_BIN_DIR "/", DataDir().toStdString());
    const quor::SearchResult result = quor::SearchWords(engine, words);
    // On failure it returns {-1}, which cannot equal an expected list, including an empty one.
    return result.ok ? result.references : std::vector<int32_t>{-1};
  }
  // The page `rn` as stored: (previous, next).
  std::pair<int32_t, int32_t> Links(int32_t rn) {
    // A separate store opened on the notebook file, apart from the form's db, so the links are
    // read as stored.
    quor::QuorDB db;
    db.OpenQuor(DataDir().toStdString() + "quor", false);
    db.SeekTitle(rn);
    std::pair<int32_t, int32_t> links{db.PreviousRecord(), db.NextRecord()};
    db.CloseQuor();
    return links;
  }
  // The page shown is `rn`, with its Next and Previous buttons as given.
  void ExpectShown(int32_t rn, bool previous, bool next) {
    // The wait is needed because a button click changes the page after the click returns.
    QTRY_COMPARE(form->db->Key(), rn);
    QCOMPARE(form->PageSource, int(quor::kPageDatabase));
    QCOMPARE(form->cmdPrevious->isEnabled(), previous);
    QCOMPARE(form->cmdNext->isEnabled(), next);
  }
  // Types a title and a paragraph into the new page being edited, then Edit > Done.
  void TypeAndFinish(const QString& title, const QString& text) {
    // Precondition: a new page has been started and is in editing.
    QCOMPARE(form->EditState, quor::kEditEditing);
    Type(form->txtTitle, title);
    QVERIFY(form->Web1->InsertHTML("<p>" + text + "</p>"));
    Trigger("EditDone");
    QCOMPARE(form->EditState, quor::kEditReady);
  }
};

void ChainCommandsTest::init() {
  SetUp([](quor::QuorDB& db) {
    using quor::testing::StorePage;
    QCOMPARE(StorePage(db, "Alpha first", "<P>Aardvark</P>"), kFirst);
    QCOMPARE(StorePage(db, "Bravo middle", "<P>Badger</P>"), kMiddle);
    QCOMPARE(StorePage(db, "Charlie last", "<P>Capybara</P>"), kLast);
    QCOMPARE(StorePage(db, "Delta lone", "<P>Dingo</P>"), kLone);
    QCOMPARE(StorePage(db, "Echo kept", "<P>Eland</P>"), kKept);
    // Protects the page just stored, kKept.
    db.Protect();
    // The encrypted page is built field by field so that encryption and its password are set
    // before Update first stores it.
    db.AddNew();
    db.SetEncrypted(true);
    db.SetPassword(kPassword);
    db.SetTitle("Foxtrot secret");
    db.SetText("<P>Ferret</P>");
    db.Update();
    QCOMPARE(db.Key(), kSecret);
    // The chain kFirst -> kMiddle -> kLast is linked only after all its pages exist.
    db.SeekQuor(kFirst);
    db.SetNext(kMiddle);
    db.SeekQuor(kMiddle);
    db.SetNext(kLast);
  });
  // The word index is rebuilt so that Search finds the seeded words; at least one page must be
  // indexed.
  QVERIFY(quor::RebuildWordIndex(DataDir().toStdString(), QUOR_BIN_DIR "/").pages > 0);
}

void ChainCommandsTest::CommandsRefuseWithTheWordsOfTheState_data() {
  QTest::addColumn<State>("state");
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("message");
  // A default QString: the row sets no target.
  const QString none;
  const QString no_page = QString::fromUtf8(quor::kNoCurrentPage);
  const QString middle = QStringLiteral("quor:%1").arg(kMiddle);
  const QString lone = QStringLiteral("quor:%1").arg(kLone);
  auto row = [](const char* name, State state, const QString& target, const char* command,
                const QString& message) {
    QTest::newRow(name) << state << target << QString(command) << message;
  };
  row("list page, Attach", State::kListPage, none, "mnuPageAttach", quor::kAttachNeedsPage);
  row("new page, Attach", State::kNewPage, none, "mnuPageAttach", no_page);
  row("list page, Next", State::kListPage, lone, "mnuPageNext", quor::kNextNeedsPage);
  row("has next, Next", State::kChainStart, lone, "mnuPageNext", quor::kHasNextPage);
  row("no target, Next", State::kLone, none, "mnuPageNext", quor::kNoTarget);
  row("web target, Next", State::kLone, "https://example.org/", "mnuPageNext",
      quor::kTargetNotPage);
  // kMiddle is already kFirst's next page, so it has a previous page and cannot be attached again.
  row("target has a previous page, Next", State::kLone, middle, "mnuPageNext",
      "Target attached elsewhere.");
  row("list page, Remove Next", State::kListPage, none, "mnuPageRemoveNext",
      quor::kRemoveNeedsPage);
  row("no next, Remove Next", State::kLone, none, "mnuPageRemoveNext", quor::kNoNextPage);
  row("page, Save As Quorvane Page", State::kLone, none, "mnuFileSaveAsQuor",
      quor::kAlreadyQuorPage);
  row("list page, Delete", State::kListPage, none, "mnuPageDelete", quor::kDeleteNeedsPage);
  row("new page, Delete", State::kNewPage, none, "mnuPageDelete", no_page);
  row("protected, Delete", State::kKept, none, "mnuPageDelete", quor::kDeleteProtected);
  row("home page, Delete", State::kHome, none, "mnuPageDelete", quor::kDeleteHomePage);
  // The protection warning wins over the home page warning because the refusal tests protection
  // first.
  row("protected home page, Delete", State::kProtectedHome, none, "mnuPageDelete",
      quor::kDeleteProtected);
}

void ChainCommandsTest::CommandsRefuseWithTheWordsOfTheState() {
  QFETCH(State, state);
  QFETCH(QString, target);
  QFETCH(QString, command);
  QFETCH(QString, message);
  // Every row starts on the lone page, which has no next page and no target.
  QVERIFY(StartOn(kLone));
  switch (state) {
    case State::kChainStart:
      Show(kFirst);
      break;
    case State::kLone:
      break;
    case State::kListPage:
      Trigger("mnuViewRecent");
      QTRY_COMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
      break;
    case State::kNewPage:
      // A new record with key 0 and no editing begun, which gives kNoCurrentPage.
      form->db->AddNew();
      break;
    case State::kKept:
      Show(kKept);
      break;
    case State::kHome:
      Show(kHome);
      break;
    case State::kProtectedHome:
      Show(kKept);
      // SetHomePage writes to the file, which is why this state skips the byte comparison below.
      form->db->SetHomePage();
      break;
  }
  form->Target = target;
  // A snapshot of the whole store file, to show that a refused command wrote nothing.
  const QByteArray before = quor::testing::ReadBytes(DataDir() + "quor.qdb");
  shown.clear();
  // Forced, so the command reaches its own check even where the menu keeps the entry disabled.
  Trigger(command.toUtf8().constData(), true);
  QCOMPARE(Texts(MessageKind::kWarning), QStringList{message});
  // Exactly one message is shown, and it is the expected warning.
  QCOMPARE(shown.size(), 1);
  if (state != State::kProtectedHome) {
    QCOMPARE(quor::testing::ReadBytes(DataDir() + "quor.qdb"), before);
  }
  // A refusal must never leave the window editing.
  QVERIFY(form->EditState != quor::kEditEditing);
}

void ChainCommandsTest::NewPageTypedIsStoredWithTheNextNumberAndIndexed() {
  QVERIFY(StartOn(kLone));
  // The new page should take the number right after the highest record.
  const int32_t last = form->db->Last();
  Trigger("mnuPageNew");
  QCOMPARE(form->EditState, quor::kEditEditing);
  // Key 0 means nothing is stored yet; the number is given only at Done.
  QCOMPARE(form->db->Key(), 0);
  QVERIFY(form->txtTitle->text().isEmpty());
  QVERIFY(form->Web1->DesignMode());
  // Page commands wait while the page is being edited.
  QVERIFY(!form->Menu("mnuPage")->isEnabled());
  TypeAndFinish("Wombat diary", "Quoll sighted today");
  QCOMPARE(form->db->Key(), last + 1);
  QCOMPARE(form->db->Title(), std::string("Wombat diary"));
  // New, unlike Attach, links the page to nothing.
  QCOMPARE(Links(last + 1), std::make_pair(0, 0));
  QCOMPARE(Search("WOMBAT"), std::vector<int32_t>{last + 1});
  QCOMPARE(Search("QUOLL"), std::vector<int32_t>{last + 1});
  // The stored page becomes the newest entry in the recent list.
  QCOMPARE(form->RecentList.Page(form->RecentList.FindLast()), "quor:" + std::to_string(last + 1));
  QVERIFY2(shown.isEmpty(), Summary().constData());
}

void ChainCommandsTest::NewPageLeftUnchangedIsNeverStored() {
  QVERIFY(StartOn(kLone));
  const QByteArray before = quor::testing::ReadBytes(DataDir() + "quor.qdb");
  // Leaving by Done and by going Home must both store nothing while the new page is unchanged.
  for (const char* done : {"EditDone", "mnuGoHome"}) {
    Trigger("mnuPageNew");
    QCOMPARE(form->EditState, quor::kEditEditing);
    form->Action(QString::fromUtf8(done))->trigger();
    QTRY_VERIFY(form->EditState != quor::kEditEditing);
    QCOMPARE(quor::testing::ReadBytes(DataDir() + "quor.qdb"), before);
  }
  QVERIFY2(shown.isEmpty(), Summary().constData());
}

void ChainCommandsTest::KeysTypedIntoANewPageStayInOrder() {
  // Typed as a user types, key after key with no pause for the caret: the page's words either
  // right away (Page > New puts the focus into the page) or after the title, back in the page.
  QVERIFY(StartOn(kLone));
  // Even rounds type the body first; odd rounds type the title first and then move the focus back
  // into the page.
  for (int round = 0; round < 4; ++round) {
    Trigger("mnuPageNew");
    QCOMPARE(form->EditState, quor::kEditEditing);
    QWidget* input = form->Web1->InputWidget();
    QVERIFY(input);
    const bool title_first = round % 2 == 1;
    if (title_first) {
      QTest::keyClicks(form->txtTitle, "Numbat sightings");
      input->setFocus();
    }
    // The wait is needed because the focus reaches the browser's input widget only after the event
    // loop runs.
    QTRY_VERIFY(input->hasFocus());
    QTest::keyClicks(input, "Termites by the creek");
    // The browser engine applies the keys asynchronously, so the test waits until all the words
    // appear in the body.
    QTRY_VERIFY2(form->Web1->BodyHtml().contains("Termites by the creek"),
                 form->Web1->BodyHtml().toUtf8().constData());
    if (!title_first) QTest::keyClicks(form->txtTitle, "Numbat sightings");
    Trigger("EditDone");
    QCOMPARE(form->EditState, quor::kEditReady);
    QCOMPARE(form->db->Title(), std::string("Numbat sightings"));
    QVERIFY(form->db->Text().find("Termites by the creek") != std::string::npos);
  }
  QVERIFY2(shown.isEmpty(), Summary().constData());
}

void ChainCommandsTest::AttachIntoTheMiddleOfAChain() {
  QVERIFY(StartOn(kFirst));
  // Attach after kFirst must create this record and splice it in between kFirst and kMiddle.
  const int32_t added = form->db->Last() + 1;
  Trigger("mnuPageAttach");
  TypeAndFinish("Inserted page", "Between alpha and bravo");
  QCOMPARE(form->db->Key(), added);
  QCOMPARE(Links(kFirst), std::make_pair(0, added));
  QCOMPARE(Links(added), std::make_pair(kFirst, kMiddle));
  QCOMPARE(Links(kMiddle), std::make_pair(added, kLast));
  // Both buttons are enabled because the new page has neighbours on each side.
  ExpectShown(added, true, true);
  form->cmdPrevious->click();
  ExpectShown(kFirst, false, true);
  form->cmdNext->click();
  ExpectShown(added, true, true);
  form->cmdNext->click();
  ExpectShown(kMiddle, true, true);
  QVERIFY2(shown.isEmpty(), Summary().constData());
}

void ChainCommandsTest::NextAndRemoveNextKeepAnEncryptedPageOpen() {
  QVERIFY(StartOn(kSecret));
  // The clear text shows because StartOn supplied the password.
  QCOMPARE(form->db->Text(), std::string("<P>Ferret</P>"));
  form->Target = QStringLiteral("quor:%1").arg(kLone);
  Trigger("mnuPageNext");
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{quor::kTargetIsNext});
  QCOMPARE(Links(kSecret), std::make_pair(0, kLone));
  ExpectShown(kSecret, false, true);
  // The clear text is still shown after the chain change, not the stored cipher text.
  QCOMPARE(form->db->Text(), std::string("<P>Ferret</P>"));
  Trigger("mnuPageRemoveNext");
  QCOMPARE(Texts(MessageKind::kInfo), QStringList({quor::kTargetIsNext, quor::kAttachmentRemoved}));
  QCOMPARE(Links(kSecret), std::make_pair(0, 0));
  ExpectShown(kSecret, false, false);
  QCOMPARE(form->db->Text(), std::string("<P>Ferret</P>"));
  // The page can be edited and stored again under its password.
  Trigger("EditPage");
  QVERIFY(form->Web1->InsertHTML("<p>Gecko</p>"));
  Trigger("EditDone");
  // No warning means the encrypted page was stored without trouble.
  QCOMPARE(Texts(MessageKind::kWarning), QStringList());
  form->ask_password = [](const QString&) { return QString::fromLatin1(kPassword); };
  int32_t rn = kSecret;
  // Reads the page back from disk, answering the password prompt again.
  form->rdrec(rn, true);
  QVERIFY(form->db->Text().find("Gecko") != std::string::npos);
  // Both the old word and the new one must survive the round trip.
  QVERIFY(form->db->Text().find("Ferret") != std::string::npos);
}

void ChainCommandsTest::DeleteShowsANeighbourAndLeavesNoTrace_data() {
  QTest::addColumn<int32_t>("page");
  QTest::addColumn<QString>("word");
  QTest::addColumn<int32_t>("shown_after");
  QTest::addColumn<bool>("previous_after");
  QTest::addColumn<bool>("next_after");
  // The middle page: its next page is shown, joined to the first.
  QTest::newRow("middle") << kMiddle << "BADGER" << kLast << true << false;
  // The last page has no next page, so its previous page, kMiddle, is shown; kMiddle keeps kFirst
  // as its previous page.
  QTest::newRow("last") << kLast << "CAPYBARA" << kMiddle << true << false;
  // The lone page has neither neighbour, so PageAfterDelete gives 0 and the home page, kHome, is
  // shown.
  QTest::newRow("lone") << kLone << "DINGO" << kHome << false << false;
}

void ChainCommandsTest::DeleteShowsANeighbourAndLeavesNoTrace() {
  QFETCH(int32_t, page);
  QFETCH(QString, word);
  QFETCH(int32_t, shown_after);
  QFETCH(bool, previous_after);
  QFETCH(bool, next_after);
  QVERIFY(StartOn(kFirst));
  // Visiting page, home, page puts the page's link into the back and recent lists before it is
  // deleted.
  Show(page);
  Show(kHome);
  Show(page);
  const std::string link = "quor:" + std::to_string(page);
  // A mark, a reminder and a target all naming the page, so the test can check each trace is gone.
  form->Marks.Add(link, "Doomed");
  form->ReminderList.Add(std::to_string(page), "");
  form->Target = QString::fromStdString(link);
  QCOMPARE(Search(word.toLatin1().constData()), std::vector<int32_t>{page});
  // The delete question is answered yes.
  answer_yes = true;
  Trigger("mnuPageDelete");
  QCOMPARE(Texts(MessageKind::kQuestion), QStringList{quor::kDeleteQuestion});
  ExpectShown(shown_after, previous_after, next_after);
  QVERIFY(!form->db->Exists(page));
  QCOMPARE(form->Marks.Count(), 0);
  // The reminder list held only this page, so it is now empty.
  QCOMPARE(form->ReminderList.FindLast(), 0);
  QVERIFY(form->Target.isEmpty());
  for (quor::MRUlist* list : {&form->BackList, &form->RecentList}) {
    for (int k = 1; k <= list->FindLast(); ++k) QVERIFY(list->Page(k) != link);
  }
  // The word index no longer finds the page's word.
  QCOMPARE(Search(word.toLatin1().constData()), std::vector<int32_t>{});
  if (page == kMiddle) {
    // Deleting kMiddle joins kFirst and kLast directly to each other.
    QCOMPARE(Links(kFirst), std::make_pair(0, kLast));
    QCOMPARE(Links(kLast), std::make_pair(kFirst, 0));
    form->cmdPrevious->click();
    ExpectShown(kFirst, false, true);
  }
  // Back never leads to the page: it goes to a page still there.
  Trigger("mnuViewRecent");
  QTRY_COMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
  QVERIFY(!form->Web1->BodyHtml().contains(QString::fromStdString("\"" + link + "\"")));
  // After the target is gone, Page > Next has none.
  Show(kLone == page ? kKept : kLone);
  shown.clear();
  // The target was cleared by the delete, so Next refuses with kNoTarget.
  Trigger("mnuPageNext", true);
  QCOMPARE(Texts(MessageKind::kWarning), QStringList{quor::kNoTarget});
}

void ChainCommandsTest::DeleteAskedNoChangesNothing() {
  QVERIFY(StartOn(kMiddle));
  const QByteArray before = quor::testing::ReadBytes(DataDir() + "quor.qdb");
  const int state = form->EditState;
  // Answering no must leave the file, the edit state and the shown page as they were.
  answer_yes = false;
  Trigger("mnuPageDelete");
  QCOMPARE(Texts(MessageKind::kQuestion), QStringList{quor::kDeleteQuestion});
  QCOMPARE(quor::testing::ReadBytes(DataDir() + "quor.qdb"), before);
  QCOMPARE(form->EditState, state);
  QCOMPARE(form->db->Key(), kMiddle);
}

void ChainCommandsTest::SaveAsQuorvanePageOfAFile() {
  QVERIFY(StartOn(kLone));
  // The recent pages list is a file the view shows ("recent.htm" in the notebook's folder).
  Trigger("mnuViewRecent");
  QTRY_COMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
  // The recent list is an external file, the only kind of page Save As accepts.
  QCOMPARE(form->PageSource, int(quor::kPageExternal));
  QTRY_VERIFY(form->Web1->BodyHtml().contains("Delta lone"));
  const int32_t added = form->db->Last() + 1;
  Trigger("mnuFileSaveAsQuor");
  // The wait is needed because the copy is stored through the editor's Done, which happens after
  // the trigger returns.
  QTRY_COMPARE(form->db->Key(), added);
  QCOMPARE(form->PageSource, int(quor::kPageDatabase));
  QCOMPARE(form->EditState, quor::kEditReady);
  QCOMPARE(form->db->Title(), std::string("Recently-Viewed Pages"));
  QCOMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
  QVERIFY2(form->db->Text().find("Delta lone") != std::string::npos, form->db->Text().c_str());
  // The copy holds the lone page's title in its text, so both pages match, listed in record order.
  QCOMPARE(Search("DELTA"), std::vector<int32_t>({kLone, added}));
  // It is a notebook page now: the page commands are there, Save As Quorvane Page is not.
  QVERIFY(form->Action("mnuPageDelete")->isEnabled());
  QVERIFY(!form->Action("mnuFileSaveAsQuor")->isEnabled());
  QVERIFY2(shown.isEmpty(), Summary().constData());
}

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(ChainCommandsTest)
#include "chain_commands_qtest.moc"
