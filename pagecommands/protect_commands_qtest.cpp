// Page > Protect, Unprotect, Make Home Page and Encrypt in the window, offscreen with the real
// browser engine, with frmPwd in both modes and the word index of the notebook.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "editor/core/edit_state.h"
#include "mainwindow/browser.h"
#include "mainwindow/window_qtest_util.h"
#include "pagecommands/core/command_message.h"
#include "pagecommands/frmpwd.h"
#include "search/core/run_engine.h"
#include "search/core/words1.h"
#include "store/record_format.h"

using quor::MessageKind;
using quor::testing::WhenModal;

namespace {

// kPlans is the record number the fixture's first stored page must get. The encrypted page stored
// after it is opened as kPlans + 1.
constexpr int32_t kHome = 2;   // "Contents"
constexpr int32_t kPlans = 3;  // "Secret plans"
constexpr char kPlansText[] = "<P>Zebra quokka meeting</P>";
// Used both as the fixture page's stored password and as the one typed into the Encrypt dialog;
// its ten characters pass the six-character minimum.
constexpr char kPassword[] = "tiger lily";

// What is shown when a command runs.
enum class State { kPage, kHomePage, kProtectedPage, kEncryptedPage, kListPage, kNewPage };

}  // namespace

// Needed so that State can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(State)

class ProtectCommandsTest : public QObject, public quor::testing::WindowFixture {
  Q_OBJECT

 private slots:
  // Runs before every test function, so each one starts from a fresh notebook that has the plain
  // page and the encrypted page.
  void init() {
    SetUp([](quor::QuorDB& db) {
      QCOMPARE(quor::testing::StorePage(db, "Secret plans", kPlansText), kPlans);
      db.AddNew();
      db.SetTitle("Locked away");
      db.SetText("<P>Sealed</P>");
      db.SetEncrypted(true);
      db.SetPassword(kPassword);
      db.Update();
    });
  }
  void cleanup() { TearDown(); }

  void RefusalsGiveTheMessageOfTheState_data();
  void RefusalsGiveTheMessageOfTheState();
  void ProtectAndUnprotectSwitchEditing();
  void MakeHomePageAsksFirst();
  void PasswordDialogChecksBothEntries();
  void EncryptThenLeaveStoresSealedPageWithTitleWordsOnly();

 private:
  // Fails with the action's name if the action is missing or disabled, so a command that the state
  // disables cannot pass the test by doing nothing.
  void Trigger(const char* name) {
    QAction* action = form->Action(QString::fromUtf8(name));
    QVERIFY2(action && action->isEnabled(), name);
    action->trigger();
  }
  void Show(int32_t rn) { form->rdrec(rn, true); }
  // The references of a one-word search of the notebook's word index.
  std::vector<int32_t> Search(const char* word) {
    // Waits first so that index updates already queued are done before the search runs. The report
    // text is not checked.
    form->Engine().WaitForEngine();
    std::string report;
    form->Engine().WordSearch(word, &report);
    return form->Engine().ResultList;
  }
  // The stored header line of page rn (its current copy).
  QByteArray StoredRecord(int32_t rn) {
    // The index file holds a three-byte big-endian position for each record number, starting at 3
    // * rn. For rn 3 this reads bytes 9 to 11; the bytes 00 01 00 give 256, which is position 255
    // after the one-based correction.
    const QByteArray index = quor::testing::ReadBytes(DataDir() + "quor.ix0");
    const int at = 3 * rn;
    const auto* b = reinterpret_cast<const unsigned char*>(index.constData() + at);
    // Positions count from 1.
    const qint64 position = ((qint64(b[0]) << 16) | (qint64(b[1]) << 8) | b[2]) - 1;
    const QByteArray data = quor::testing::ReadBytes(DataDir() + "quor.qdb");
    // The record is taken up to, but not including, its closing body tag.
    const qsizetype end = data.indexOf("</BODY>", position);
    return data.mid(position, end - position);
  }
};

// Each row gives the state to set up, the menu entry to trigger and the exact warning that entry
// must give in that state.
void ProtectCommandsTest::RefusalsGiveTheMessageOfTheState_data() {
  QTest::addColumn<State>("state");
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("message");
  const QString no_page = QString::fromUtf8(quor::kNoCurrentPage);
  QTest::newRow("protected page, Protect") << State::kProtectedPage << "mnuPageProtect"
                                           << "This page is already protected.";
  QTest::newRow("list page, Protect") << State::kListPage << "mnuPageProtect"
                                      << "You can only protect a Quorvane page.";
  QTest::newRow("new page, Protect") << State::kNewPage << "mnuPageProtect" << no_page;
  QTest::newRow("page, Unprotect") << State::kPage << "mnuPageUnprotect"
                                   << "This page is not protected.";
  QTest::newRow("new page, Unprotect") << State::kNewPage << "mnuPageUnprotect"
                                       << "This page is not protected.";
  QTest::newRow("list page, Unprotect") << State::kListPage << "mnuPageUnprotect"
                                        << "You can only unprotect a Quorvane page.";
  QTest::newRow("list page, Make Home") << State::kListPage << "mnuPageMakeHome"
                                        << "The Home Page must be a Quorvane page.";
  QTest::newRow("new page, Make Home") << State::kNewPage << "mnuPageMakeHome" << no_page;
  QTest::newRow("encrypted page, Make Home") << State::kEncryptedPage << "mnuPageMakeHome"
                                             << "An encrypted page cannot be the Home Page.";
  QTest::newRow("list page, Encrypt") << State::kListPage << "mnuPageEncrypt"
                                      << "You can only encrypt a Quorvane page.";
  QTest::newRow("new page, Encrypt") << State::kNewPage << "mnuPageEncrypt" << no_page;
  QTest::newRow("encrypted page, Encrypt") << State::kEncryptedPage << "mnuPageEncrypt"
                                           << "This page is already encrypted.";
  QTest::newRow("home page, Encrypt") << State::kHomePage << "mnuPageEncrypt"
                                      << "You cannot encrypt the Home Page.";
}

// Every refusal must give exactly one warning and leave the notebook file byte for byte as it was.
void ProtectCommandsTest::RefusalsGiveTheMessageOfTheState() {
  QFETCH(State, state);
  QFETCH(QString, command);
  QFETCH(QString, message);
  QVERIFY(Start());
  switch (state) {
    case State::kPage:
      Show(kPlans);
      break;
    case State::kHomePage:
      // Start already leaves the home page shown, so nothing more is needed.
      break;
    case State::kProtectedPage:
      Show(kPlans);
      form->db->Protect();
      break;
    case State::kEncryptedPage:
      // The password prompt gets the right answer, so the encrypted page really opens.
      form->ask_password = [](const QString&) { return QString::fromLatin1(kPassword); };
      Show(kPlans + 1);
      // This confirms the encrypted record is the one now open, rather than a page shown instead
      // of it.
      QCOMPARE(form->db->Key(), kPlans + 1);
      break;
    case State::kListPage:
      Trigger("mnuViewRecent");
      // The list page is drawn asynchronously, so its title is polled until it appears.
      QTRY_COMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
      // Page commands that need a notebook page are disabled there; the refusal stays for a
      // command reached another way.
      for (const char* name :
           {"mnuPageProtect", "mnuPageUnprotect", "mnuPageMakeHome", "mnuPageEncrypt"}) {
        form->Action(QString::fromLatin1(name))->setEnabled(true);
      }
      break;
    case State::kNewPage:
      // A new record is begun but not stored.
      form->db->AddNew();
      break;
  }
  const QByteArray before = quor::testing::ReadBytes(DataDir() + "quor.qdb");
  // Earlier messages are dropped so that only the triggered command's message is counted.
  shown.clear();
  Trigger(command.toUtf8().constData());
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].kind, MessageKind::kWarning);
  QCOMPARE(shown[0].text, message);
  QCOMPARE(quor::testing::ReadBytes(DataDir() + "quor.qdb"), before);
}

void ProtectCommandsTest::ProtectAndUnprotectSwitchEditing() {
  QVERIFY(Start());
  Show(kPlans);
  QCOMPARE(form->EditState, quor::kEditReady);
  Trigger("mnuPageProtect");
  QVERIFY2(shown.isEmpty(), Summary().constData());
  QCOMPARE(form->EditState, quor::kEditReadOnly);
  QVERIFY(!form->Action("EditPage")->isEnabled());
  // The second byte of the stored header reads 'P' after Protect and 'A' after Unprotect, so both
  // changes reach the disk at once.
  QCOMPARE(StoredRecord(kPlans).at(1), 'P');
  // Shown again, it stays read only.
  Show(kHome);
  Show(kPlans);
  QCOMPARE(form->EditState, quor::kEditReadOnly);
  Trigger("mnuPageUnprotect");
  QVERIFY2(shown.isEmpty(), Summary().constData());
  QCOMPARE(form->EditState, quor::kEditReady);
  QVERIFY(form->Action("EditPage")->isEnabled());
  QCOMPARE(StoredRecord(kPlans).at(1), 'A');
}

void ProtectCommandsTest::MakeHomePageAsksFirst() {
  QVERIFY(Start());
  Show(kPlans);
  // answer_yes is the fixture's reply to the next question, so a "no" here must leave the home
  // page unchanged.
  answer_yes = false;
  Trigger("mnuPageMakeHome");
  QCOMPARE(Texts(MessageKind::kQuestion), QStringList{"Make this page the Home Page?"});
  QCOMPARE(form->db->HomeKey(), kHome);
  answer_yes = true;
  shown.clear();
  Trigger("mnuPageMakeHome");
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{"This page is now the Home Page."});
  QCOMPARE(form->db->HomeKey(), kPlans);
  Trigger("mnuGoHome");
  QCOMPARE(form->db->Key(), kPlans);
  // Now the home page, it cannot be encrypted.
  shown.clear();
  // The encrypt refusal is checked against the new home page, not only against the fixture's
  // original one.
  Trigger("mnuPageEncrypt");
  QCOMPARE(Texts(MessageKind::kWarning), QStringList{"You cannot encrypt the Home Page."});
}

void ProtectCommandsTest::PasswordDialogChecksBothEntries() {
  QVERIFY(Start());
  Show(kPlans);
  QStringList warnings;
  bool stayed_open = true;
  // WhenModal runs the callback once the password dialog opens inside the triggered command, and
  // the command carries on after the callback closes the dialog.
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmPwd*>(modal);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("Enter Password"));
    QCOMPARE(dialog->lblPwd1->text(), QString("Enter a password for this page:"));
    QVERIFY(dialog->txtPwd2->isVisible());
    QCOMPARE(dialog->txtPwd1->echoMode(), QLineEdit::Password);
    QVERIFY(dialog->cmdSearch->isDefault());
    // The mismatches are checked before the length: a five-character mismatch is reported as a
    // mismatch, and only a matching pair that is too short gets the length warning.
    const std::pair<const char*, const char*> tries[] = {
        {"abcdef", "abcdeg"}, {"abcde", "abcdx"}, {"abcde", "abcde"}};
    for (const auto& [first, second] : tries) {
      shown.clear();
      dialog->txtPwd1->setText(first);
      dialog->txtPwd2->setText(second);
      dialog->cmdSearch->click();
      for (const auto& s : shown) warnings << s.text;
      stayed_open = stayed_open && dialog->isVisible();
    }
    // Cancelling leaves the password empty, so Encrypt must say the page will not be encrypted and
    // leave DialogText empty.
    dialog->cmdCancel->click();
  });
  shown.clear();
  Trigger("mnuPageEncrypt");
  QVERIFY(stayed_open);
  QCOMPARE(warnings, QStringList({"You must enter the same password twice.",
                                  "You must enter the same password twice.",
                                  "The password must be 6 or more characters."}));
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{"This page will not be encrypted."});
  QVERIFY(form->DialogText.isEmpty());
  QVERIFY(!form->db->Encrypted());

  // Open-page mode: one box, the page's title.
  quor::frmPwd open(QStringLiteral("1"), QStringLiteral("Locked away"), form.get());
  // In this mode the page's title goes in the third label, and the second box and its label stay
  // hidden.
  QCOMPARE(open.lblPwd1->text(), QString("Enter the password for this page:"));
  QCOMPARE(open.lblPwd3->text(), QString("Locked away"));
  QVERIFY(open.txtPwd2->isHidden());
  QVERIFY(open.lblPwd2->isHidden());
}

// After Encrypt and leaving the page, the stored body must hold hex digits only while the title
// stays plain text. Only the title's words may stay in the word index. Reopening the page must
// take the right password, and a refused retry must fall back to the home page.
void ProtectCommandsTest::EncryptThenLeaveStoresSealedPageWithTitleWordsOnly() {
  QVERIFY(Start());
  // The page's words in the index, as a save would have put them.
  QVERIFY(form->Engine().RunCommands(
      quor::SaveCommandText("", "", "Secret plans", kPlansText, false, kPlans)));
  // SaveCommandText puts the body words into the index as a save would, so the index can be seen
  // to lose them later.
  QCOMPARE(Search("ZEBRA"), std::vector<int32_t>{kPlans});
  Show(kPlans);
  WhenModal([](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmPwd*>(modal);
    QVERIFY(dialog);
    dialog->txtPwd1->setText(kPassword);
    dialog->txtPwd2->setText(kPassword);
    dialog->cmdSearch->click();
  });
  shown.clear();
  Trigger("mnuPageEncrypt");
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{"This page will be encrypted."});
  QVERIFY(form->DialogText.isEmpty());
  // Leave it.
  Show(kHome);
  QVERIFY2(Texts(MessageKind::kWarning).isEmpty(), Summary().constData());
  const QByteArray record = StoredRecord(kPlans);
  QCOMPARE(record.at(quor::kEncryptedOffset), '2');
  // The header line, the title line and the body line are separated by line feeds, and each of
  // them keeps its carriage return.
  const QList<QByteArray> lines = record.split('\n');
  QCOMPARE(lines.at(1), QByteArray("Secret plans\r"));
  QByteArray body = lines.at(2);
  QVERIFY(body.startsWith("<BODY>"));
  // This drops the six characters of the opening body tag and the trailing carriage return,
  // leaving only the encrypted text.
  body = body.mid(6).chopped(1);
  QVERIFY(!body.isEmpty());
  for (char c : body) QVERIFY2(QByteArray("0123456789ABCDEF").contains(c), body.constData());
  QVERIFY(!record.contains("Zebra"));
  QCOMPARE(Search("ZEBRA"), std::vector<int32_t>{});
  QCOMPARE(Search("QUOKKA"), std::vector<int32_t>{});
  // SECRET comes from the title, which Encrypt gives back to the index; the body words ZEBRA and
  // QUOKKA are gone.
  QCOMPARE(Search("SECRET"), std::vector<int32_t>{kPlans});

  // Reopened: a wrong password may be tried again, and going back shows the home page.
  QStringList asked;
  // The answers are used in order: the first try is wrong, and the retry, accepted through
  // answer_yes, gives the right password.
  QStringList answers = {"wrong one", kPassword};
  form->ask_password = [&](const QString& title) {
    asked << title;
    return answers.takeFirst();
  };
  answer_yes = true;
  shown.clear();
  Show(kPlans);
  QCOMPARE(asked, QStringList({"Secret plans", "Secret plans"}));
  QCOMPARE(Texts(MessageKind::kQuestion), QStringList{"Wrong password.\r\n\r\nTry again?"});
  QCOMPARE(form->db->Key(), kPlans);
  // The browser draws the page asynchronously, so the decrypted text is polled until it shows.
  QTRY_VERIFY(form->Web1->BodyHtml().contains("Zebra quokka"));

  // This time a single wrong answer and a refused retry must leave the home page open. Neither the
  // plain text nor the first sixteen stored hex digits may appear on screen.
  answers = {"wrong one"};
  answer_yes = false;
  shown.clear();
  Show(kHome);
  Show(kPlans);
  QCOMPARE(Texts(MessageKind::kQuestion), QStringList{"Wrong password.\r\n\r\nTry again?"});
  QCOMPARE(form->db->Key(), kHome);
  QVERIFY(!form->Web1->BodyHtml().contains("Zebra"));
  QVERIFY(!form->Web1->BodyHtml().contains(QString::fromLatin1(body.left(16))));
}

QTEST_MAIN(ProtectCommandsTest)
#include "protect_commands_qtest.moc"
