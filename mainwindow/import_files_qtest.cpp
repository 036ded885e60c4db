// File > Import Files... in the window offscreen with the real browser engine and the real word
// index engine: a small Markdown and text tree becomes linked pages, listed, found and in the
// history.

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "mainwindow/browser.h"
#include "mainwindow/core/imported_list.h"
#include "mainwindow/core/list_pages.h"
#include "mainwindow/import_files.h"
#include "mainwindow/window_qtest_util.h"
#include "search/core/reindex.h"
#include "store/quordb.h"
#include "tools/import_links.h"

using quor::MessageKind;
using quor::testing::ReadBytes;
using quor::testing::WriteBytes;

// Runs the window offscreen through WindowFixture; each test function calls SetUp itself, and
// QTest calls cleanup after every test function, pass or fail, so TearDown always follows a test.
class ImportFilesTest : public QObject, public quor::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void cleanup() { TearDown(); }
  void ImportedTreeIsLinkedListedAndFound();
  void CancelledDialogImportsNothing();

 private:
  // Looks the import command up by its object name among the window's children; it is null until
  // the window has created it, so the test checks it before replacing choose_files.
  quor::ImportFilesCommand* Command() {
    return form->findChild<quor::ImportFilesCommand*>(QStringLiteral("ImportFiles"));
  }
  // Types the words and presses Return as a user would, then waits until the title shows the
  // results title with the words in upper case, e.g. "quokka" waits for "Search Results: QUOKKA".
  void SearchFromTheBox(const QString& words) {
    form->txtSearch->setFocus();
    form->txtSearch->clear();
    QTest::keyClicks(form->txtSearch, words);
    QTest::keyClick(form->txtSearch, Qt::Key_Return);
    QTRY_COMPARE(form->txtTitle->text(), "Search Results: " + words.toUpper());
  }
};

void ImportFilesTest::ImportedTreeIsLinkedListedAndFound() {
  SetUp(nullptr);
  // Builds the word index for the data directory before the window starts, so the searches at the
  // end of the test run against an index that must also hold the imported words.
  QVERIFY(quor::RebuildWordIndex(DataDir().toStdString(), QUOR_BIN_DIR "/").pages > 0);
  QTemporaryDir tree;
  const QString d = tree.path() + "/";
  QVERIFY(QDir(d).mkpath("docs"));
  QVERIFY(WriteBytes(d + "docs/index.md",
                     "# Index\n\nSee the [guide](guide.md#usage), the [notes](notes.txt), the "
                     "[picture](pic.png) and [the web](https://example.org/).\n"));
  QVERIFY(WriteBytes(d + "docs/guide.md",
                     "# Guide\n\n## Usage\n\n| Name | Wombat |\n|------|--------|\n| one  | 1 |\n\n"
                     "[Back](index.md)\n"));
  QVERIFY(WriteBytes(d + "docs/notes.txt", "Quokka line one\nline two\n\nnext paragraph\n"));
  // pic.png is linked from index.md but never chosen for import, so its link has to become a file
  // link rather than a page link.
  QVERIFY(WriteBytes(d + "docs/pic.png", "png"));

  QVERIFY(Start());
  QAction* action = form->Action(QStringLiteral("mnuFileImport"));
  QVERIFY(action);
  QVERIFY(action->isEnabled());
  QVERIFY(Command());
  // Stands in for the file dialog: it returns three real files and missing.md, which was never
  // written, to draw exactly one warning; pic.png is left out on purpose.
  Command()->choose_files = [&] {
    return QStringList{d + "docs/index.md", d + "docs/guide.md", d + "docs/notes.txt",
                       d + "docs/missing.md"};
  };
  // New pages are numbered from one past the last record in the order the files were chosen, so
  // first is Index, first + 1 Guide and first + 2 notes.
  const int32_t first = form->db->Last() + 1;
  action->trigger();

  // The list page of the new pages, then a warning for the file that is not there.
  QTRY_COMPARE(form->txtTitle->text(), QString::fromLatin1(quor::kImportedPagesTitle));
  const QByteArray list = ReadBytes(DataDir() + quor::kImportedPageFile);
  const auto link = [](int32_t n) { return QByteArray("quor:") + QByteArray::number(n); };
  QVERIFY2(list.contains("1. <A HREF=\"" + link(first) + "\">Index</A>"), list.constData());
  QVERIFY2(list.contains("2. <A HREF=\"" + link(first + 1) + "\">Guide</A>"), list.constData());
  // notes.txt has no heading, so it is listed under its file name without the extension, while the
  // Markdown pages are listed under their first heading.
  QVERIFY2(list.contains("3. <A HREF=\"" + link(first + 2) + "\">notes</A>"), list.constData());
  QCOMPARE(Texts(MessageKind::kWarning).size(), 1);
  QVERIFY2(Texts(MessageKind::kWarning)[0].contains("missing.md"), Summary().constData());

  // The links between the pages became page links, the picture a file link.
  {
    // Opens a second handle on the notebook to read the stored page text directly, not as the
    // browser shows it.
    quor::QuorDB db;
    db.OpenQuor(DataDir().toStdString() + "quor", false);
    db.SeekQuor(first);
    const std::string index = db.Text();
    // The anchor survives the rewrite: guide.md#usage becomes the page link of first + 1 followed
    // by #usage.
    QVERIFY2(index.find("href=\"" + link(first + 1).toStdString() + "#usage\"") !=
                 std::string::npos, index.c_str());
    QVERIFY2(index.find("href=\"" + link(first + 2).toStdString() + "\"") != std::string::npos,
             index.c_str());
    QVERIFY2(index.find("href=\"" + quor::FileUrl((d + "docs/pic.png").toStdString()) + "\"") !=
                 std::string::npos,
             index.c_str());
    // A web address is left exactly as written.
    QVERIFY2(index.find("href=\"https://example.org/\"") != std::string::npos, index.c_str());
    db.SeekQuor(first + 1);
    QVERIFY2(db.Text().find("<th>Wombat</th>") != std::string::npos, db.Text().c_str());
    db.CloseQuor();
  }

  // In the history, as pages stored by the editor are.
  bool in_recent = false;
  // RecentList is 1-based up to FindLast and holds each entry as a string, so the page is compared
  // as the text "quor:" plus its number.
  for (int k = 1; k <= form->RecentList.FindLast(); ++k) {
    in_recent = in_recent || form->RecentList.Page(k) == link(first + 2).toStdString();
  }
  QVERIFY(in_recent);

  // A page link with an anchor opens the page.
  form->FollowLink(QString::fromLatin1(link(first) + "#usage"), true);
  QTRY_COMPARE(form->txtTitle->text(), QStringLiteral("Index"));
  // Opening Index first means the title has to change to Guide, so the wait below cannot pass on a
  // title left over from earlier.
  form->FollowLink(QString::fromLatin1(link(first + 1) + "#usage"), true);
  QTRY_COMPARE(form->txtTitle->text(), QStringLiteral("Guide"));
  QTRY_VERIFY(form->Web1->BodyHtml().contains("Wombat"));

  // The words of the new pages are in the word index.
  SearchFromTheBox(QStringLiteral("quokka"));
  // Only the notes page holds "quokka" among the imported files, so its link must appear in the
  // search results page.
  QVERIFY(ReadBytes(DataDir() + quor::kSearchPageFile).contains(link(first + 2) + "\""));
  SearchFromTheBox(QStringLiteral("wombat"));
  QVERIFY(ReadBytes(DataDir() + quor::kSearchPageFile).contains(link(first + 1) + "\""));
}

void ImportFilesTest::CancelledDialogImportsNothing() {
  SetUp(nullptr);
  QVERIFY(Start());
  // Records the last page number so the test can show that a cancelled dialog stores no page.
  const int32_t last = form->db->Last();
  // An empty list is what a cancelled dialog returns.
  Command()->choose_files = [] { return QStringList(); };
  form->Action(QStringLiteral("mnuFileImport"))->trigger();
  QCOMPARE(form->db->Last(), last);
  QVERIFY(shown.isEmpty());
  // No list page is written when nothing was imported.
  QVERIFY(!QFile::exists(DataDir() + quor::kImportedPageFile));
}

QTEST_MAIN(ImportFilesTest)
#include "import_files_qtest.moc"
