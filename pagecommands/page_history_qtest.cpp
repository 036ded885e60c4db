// Page > History in the window, offscreen with the real browser engine and the notebook's word
// index: a page edited twice, its first version restored, and File > Compact's question.

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "editor/core/edit_state.h"
#include "mainwindow/browser.h"
#include "mainwindow/window_qtest_util.h"
#include "pagecommands/core/command_message.h"
#include "pagecommands/core/page_history.h"
#include "pagecommands/page_history.h"
#include "search/core/reindex.h"
#include "store/page_copies.h"

using quor::MessageKind;
using quor::testing::WhenModal;

namespace {

constexpr int32_t kPage = 3;    // "Field notes"
constexpr int32_t kSecret = 4;  // encrypted, stored twice
constexpr char kPassword[] = "tiger lily";

}  // namespace

class PageHistoryTest : public QObject, public quor::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    SetUp([](quor::QuorDB& db) {
      QCOMPARE(quor::testing::StorePage(db, "Field notes", "<P>Aardvark tracks</P>"), kPage);
      db.AddNew();
      db.SetTitle("Locked diary");
      db.SetText("<P>Old secret wombat</P>");
      db.SetEncrypted(true);
      db.SetPassword(kPassword);
      db.Update();
      QCOMPARE(db.Key(), kSecret);
      db.Edit();
      db.SetText("<P>New secret</P>");
      db.Update();
    });
    QVERIFY(quor::RebuildWordIndex(DataDir().toStdString(), QUOR_BIN_DIR "/").pages > 0);
  }
  void cleanup() { TearDown(); }

  void RestoringTheFirstVersionStoresItAsANewVersion();
  void EncryptedVersionsOpenWithThePagesPassword();
  void OnlyStoredPagesHaveAHistory();
  void CompactSaysTheEarlierVersionsWillBeGone();

 private:
  void Trigger(const char* name) {
    QAction* action = form->Action(QString::fromUtf8(name));
    QVERIFY2(action && action->isEnabled(), name);
    action->trigger();
  }
  void Show(int32_t rn) { form->rdrec(rn, true); }
  // Replaces the shown page's text and title as typing would, and stores it with Edit > Done.
  void EditPage(const QString& title, const QString& words) {
    Trigger("EditPage");
    QCOMPARE(form->EditState, quor::kEditEditing);
    form->txtTitle->selectAll();
    QTest::keyClicks(form->txtTitle, title);
    // The words go in through the page's own editing commands, as typing does.
    QTRY_COMPARE(form->Web1->ReadyState(), int(quor::kReadyComplete));
    QTRY_VERIFY(form->Web1->ExecCommand("selectAll"));
    QVERIFY(form->Web1->ExecCommand("insertText", words));
    QTRY_VERIFY(form->Web1->BodyHtml().contains(words));
    Trigger("EditDone");
    QCOMPARE(form->EditState, quor::kEditReady);
  }
  std::vector<int32_t> Search(const char* word) {
    form->Engine().WaitForEngine();
    std::string report;
    form->Engine().WordSearch(word, &report);
    return form->Engine().ResultList;
  }
  // Whether the Page menu, as it opens, offers Page > History.
  bool HistoryOffered() {
    QMenu* menu = form->Menu(QStringLiteral("mnuPage"));
    if (!menu) return false;
    emit menu->aboutToShow();
    return form->Action(QStringLiteral("mnuPageHistory"))->isEnabled();
  }
};

void PageHistoryTest::RestoringTheFirstVersionStoresItAsANewVersion() {
  QVERIFY(Start());
  Show(kPage);
  EditPage("Second notes", "Bilby burrow");
  EditPage("Third notes", "Cassowary crossing");
  QCOMPARE(Search("CASSOWARY"), std::vector<int32_t>{kPage});
  QCOMPARE(Search("AARDVARK"), std::vector<int32_t>{});

  QStringList listed;
  QString view;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmHistory*>(modal);
    QVERIFY(dialog);
    for (int i = 0; i < dialog->lstVersions->topLevelItemCount(); ++i) {
      listed << dialog->lstVersions->topLevelItem(i)->text(1);
    }
    dialog->lstVersions->setCurrentItem(dialog->lstVersions->topLevelItem(1));
    QTRY_VERIFY(dialog->webVersion->BodyHtml().contains("Aardvark tracks"));
    view = dialog->lblVersion->text();
    QVERIFY(dialog->cmdRestore->isEnabled());
    dialog->cmdRestore->click();
  });
  shown.clear();
  Trigger("mnuPageHistory");
  // Newest first: the page as it read before its last store, then the one before that.
  QCOMPARE(listed, QStringList({"Second notes", "Field notes"}));
  QVERIFY2(view.startsWith("Version 2 of 2, stored "), qPrintable(view));
  QVERIFY2(shown.isEmpty(), Summary().constData());

  // The page shows the first version, stored as its current text.
  QTRY_VERIFY(form->Web1->BodyHtml().contains("Aardvark tracks"));
  QCOMPARE(form->txtTitle->text(), QString("Field notes"));
  QCOMPARE(form->db->Key(), kPage);
  QCOMPARE(form->db->Title(), std::string("Field notes"));
  quor::QuorDB reader;
  reader.OpenQuor(DataDir().toStdString() + "quor", false);
  reader.SeekQuor(kPage);
  QVERIFY(reader.Text().find("Aardvark tracks") != std::string::npos);
  reader.CloseQuor();
  QCOMPARE(Search("AARDVARK"), std::vector<int32_t>{kPage});
  QCOMPARE(Search("CASSOWARY"), std::vector<int32_t>{});

  // The text it replaced is one more earlier version.
  listed.clear();
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmHistory*>(modal);
    QVERIFY(dialog);
    for (int i = 0; i < dialog->lstVersions->topLevelItemCount(); ++i) {
      listed << dialog->lstVersions->topLevelItem(i)->text(1);
    }
    dialog->cmdClose->click();
  });
  Trigger("mnuPageHistory");
  QCOMPARE(listed, QStringList({"Third notes", "Second notes", "Field notes"}));
  QVERIFY2(shown.isEmpty(), Summary().constData());
}

void PageHistoryTest::EncryptedVersionsOpenWithThePagesPassword() {
  QVERIFY(Start());
  QStringList asked;
  QStringList answers = {kPassword};
  form->ask_password = [&](const QString& title) {
    asked << title;
    return answers.isEmpty() ? QString() : answers.takeFirst();
  };
  Show(kSecret);
  QCOMPARE(asked, QStringList{"Locked diary"});  // the page itself, as the window opens it
  QString label;
  QString body;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmHistory*>(modal);
    QVERIFY(dialog);
    QCOMPARE(dialog->lstVersions->topLevelItemCount(), 1);
    QVERIFY(dialog->lstVersions->topLevelItem(0)->text(2).endsWith("(encrypted)"));
    dialog->lstVersions->setCurrentItem(dialog->lstVersions->topLevelItem(0));
    QTRY_VERIFY(dialog->webVersion->BodyHtml().contains("Old secret wombat"));
    dialog->cmdClose->click();
  });
  Trigger("mnuPageHistory");
  // The version opened with the password the page was opened with: nothing more was asked.
  QCOMPARE(asked, QStringList{"Locked diary"});

  // A page opened under a password that does not open its earlier version: the password is
  // asked, and a wrong one is said in the dialog.
  form->db->SetPassword("another password");
  answers = {QStringLiteral("wrong guess")};
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmHistory*>(modal);
    QVERIFY(dialog);
    dialog->lstVersions->setCurrentItem(dialog->lstVersions->topLevelItem(0));
    QTRY_VERIFY(dialog->webVersion->BodyHtml().contains("does not open"));
    label = dialog->lblVersion->text();
    body = dialog->webVersion->BodyHtml();
    QVERIFY(!dialog->cmdRestore->isEnabled());
    dialog->cmdClose->click();
  });
  Trigger("mnuPageHistory");
  QCOMPARE(asked, QStringList({"Locked diary", "Locked diary"}));
  QCOMPARE(label, QString::fromLatin1(quor::kVersionWrongPassword));
  QVERIFY(!body.contains("wombat"));
  QVERIFY2(shown.isEmpty(), Summary().constData());
}

void PageHistoryTest::OnlyStoredPagesHaveAHistory() {
  QVERIFY(Start());
  // A page stored once has none yet.
  Show(kPage);
  QVERIFY(HistoryOffered());
  shown.clear();
  Trigger("mnuPageHistory");
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{quor::kNoEarlierVersions});
  // A list page and a new page not stored yet do not offer it.
  Trigger("mnuViewRecent");
  QTRY_COMPARE(form->txtTitle->text(), QString("Recently-Viewed Pages"));
  QVERIFY(!form->Action(QStringLiteral("mnuPageHistory"))->isEnabled());
  QVERIFY(!HistoryOffered());
  Show(kPage);
  Trigger("mnuPageNew");
  QVERIFY(!HistoryOffered());
  // Reached another way, it says why.
  form->Action(QStringLiteral("mnuPageHistory"))->setEnabled(true);
  shown.clear();
  Trigger("mnuPageHistory");
  QCOMPARE(Texts(MessageKind::kWarning), QStringList{quor::kNoCurrentPage});
}

void PageHistoryTest::CompactSaysTheEarlierVersionsWillBeGone() {
  QVERIFY(Start());
  Show(kPage);
  EditPage("Second notes", "Bilby burrow");
  const QByteArray before = quor::testing::ReadBytes(DataDir() + "quor.qdb");
  // Two earlier versions: the encrypted page's and this page's.
  const QString question = QString::fromLatin1(quor::CompactQuestion(2));
  QVERIFY(question.contains("The 2 earlier versions of pages that Page > History lists will be "
                            "gone"));
  answer_yes = false;
  shown.clear();
  Trigger("mnuFileCompact");
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].kind, MessageKind::kQuestion);
  QCOMPARE(shown[0].text, question);
  QCOMPARE(quor::testing::ReadBytes(DataDir() + "quor.qdb"), before);  // No: nothing happens

  answer_yes = true;
  shown.clear();
  Trigger("mnuFileCompact");
  QCOMPARE(Texts(MessageKind::kQuestion), QStringList{question});
  QCOMPARE(form->db->Key(), kPage);
  shown.clear();
  Trigger("mnuPageHistory");
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{quor::kNoEarlierVersions});
}

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  quor::Browser::RegisterSchemes();
  QApplication app(argc, argv);
  PageHistoryTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "page_history_qtest.moc"
