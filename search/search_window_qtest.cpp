// The word search in the window, offscreen with the real browser engine and the real word index
// engine: the search box, the Search dialog (frmSearch), the results page and View > Search
// Results.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "mainwindow/browser.h"
#include "mainwindow/window_qtest_util.h"
#include "search/core/reindex.h"
#include "search/frmsearch.h"
#include "search/search_highlight.h"
#include "search/search_window.h"

using quor::MessageKind;
using quor::testing::ReadBytes;
using quor::testing::StorePage;
using quor::testing::WhenModal;

namespace {

// The style block that opens every results page. Head puts it into the expected files byte for
// byte, so any change to the style the writer uses must be made here too.
constexpr char kStyle[] =
    "<STYLE type=\"text/css\"> BODY {font-family:verdana,arial; font-size:12px; "
    "background-color:white}</STYLE>";

// The exact start of list.htm, with its CRLF ending. The title is passed as the page escapes it
// and in Windows-1252, so a caller gives "&lt;B" for a typed "<b" and the byte 0xE9 for an
// accented e.
QByteArray Head(const QByteArray& title) {
  return "<HTML><HEAD><TITLE>" + title + "</TITLE>" + kStyle + "</HEAD><BODY><P>\r\n";
}

// Pages 3 to 5 hold words beginning with GROW; page 4's title has an accented letter and
// page 5's title markup. The new notebook's welcome page (1) is gone.
void GardenPages(quor::QuorDB& db) {
  // Deleting the welcome page first means the three StorePage calls below produce the pages that
  // the expected results pages link as quor:3, quor:4 and quor:5, in this order; the tests compare
  // whole files, so a change to this order or to the stored text changes every expected page.
  db.SeekQuor(1);
  db.Delete();
  // Each text holds exactly one word that matches GROW?, so each excerpt on the results page has
  // one bold word: grow, Growl and grows.
  StorePage(db, "Growing roses", "<P>We grow roses in the garden</P>");
  StorePage(db, "Caf\xE9 notes", "<P>Growl and plant</P>");
  // A title with markup checks that the results page escapes titles: it must appear as "A
  // &lt;b&gt; title" in list.htm and in the browser.
  StorePage(db, "A <b> title", "<P>It grows well</P>");
}

}  // namespace

// Each slot runs on a new notebook holding the GardenPages pages. Start, form, shown, Texts,
// Summary and DataDir come from WindowFixture; shown collects the message boxes the window raised.
class SearchWindowTest : public QObject, public quor::testing::WindowFixture {
  Q_OBJECT

 private slots:
  // The word index is not built here. Each test builds it with Index or IndexAndStart after it has
  // changed the stored pages, so that the index matches them.
  void init() { SetUp(GardenPages); }
  void cleanup() { TearDown(); }

  void SearchExpressionOfTypedText_data();
  void SearchExpressionOfTypedText();
  void SearchFromTheBox_data();
  void SearchFromTheBox();
  void EmptyBoxWarns();
  void SearchFromTheDialogWithReport();
  void HistoryWithoutRepeatsAndCancel();
  void FailingSearchLeavesTheDialogOpen();
  void ViewSearchResults();
  void MoreThanAThousandResults();
  void ExcerptsAndMarksOnTheOpenedPage();

 private:
  // The word index of the notebook as it is now.
  void Index() {
    // The notebook's word index is built again from its current pages in DataDir.
    // FailingSearchLeavesTheDialogOpen calls this while the dialog is still open, to restore a
    // word file the test deleted.
    quor::ReindexOptions options;
    // Any warning while the index is rebuilt fails the current test with its text.
    options.warn = [](const std::string& text) { QFAIL(text.c_str()); };
    quor::RebuildWordIndex(DataDir().toStdString(), QUOR_BIN_DIR "/", {}, options);
  }
  // The index is built before the window starts, so the window opens on a current word index. A
  // null result means the start failed, and the callers' QVERIFY stops the test.
  quor::MainForm* IndexAndStart() {
    Index();
    return Start();
  }
  void Trigger(const char* name) {
    // An action that is missing or disabled fails the test with its name. Triggering a disabled
    // action would do nothing, and the waits that follow would only time out.
    QAction* action = form->Action(QString::fromUtf8(name));
    QVERIFY2(action && action->isEnabled(), name);
    action->trigger();
  }
  // The results page is read from disk as raw bytes, so the comparisons check the Windows-1252
  // bytes and CRLF endings that were written, not what the browser made of them.
  QByteArray ResultsFile() { return ReadBytes(DataDir() + "list.htm"); }
};

// Each row gives the text as typed and the bytes the engine must get. The ? wildcard passes
// through unchanged. A lowercase accented e becomes the Windows-1252 byte for the uppercase
// letter. The sharp s stays one byte, so the text is not expanded to SS. A Greek letter, which has
// no Windows-1252 byte, becomes a blank before GROW.
void SearchWindowTest::SearchExpressionOfTypedText_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QByteArray>("sent");
  QTest::newRow("prefix") << "grow?" << QByteArray("GROW?");
  QTest::newRow("accented letter")
      << QString::fromUtf8("caf\u00e9 and ROSES") << QByteArray("CAF\xC9 AND ROSES");
  QTest::newRow("sharp s kept") << QString::fromUtf8("stra\u00dfe")
                                << QByteArray(
                                       "STRA\xDF"
                                       "E");
  QTest::newRow("character Windows-1252 lacks")
      << QString::fromUtf8("\u03c0grow") << QByteArray(" GROW");
}

void SearchWindowTest::SearchExpressionOfTypedText() {
  QFETCH(QString, typed);
  QFETCH(QByteArray, sent);
  // SearchExpression returns bytes in a std::string, so the comparison is done on QByteArray, not
  // on decoded text.
  QCOMPARE(QByteArray::fromStdString(quor::SearchExpression(typed)), sent);
}

void SearchWindowTest::SearchFromTheBox_data() {
  QTest::addColumn<bool>("by_button");
  // Enter in the box and the toolbar button must produce the same results page.
  QTest::newRow("Enter in the box") << false;
  QTest::newRow("toolbar button") << true;
}

void SearchWindowTest::SearchFromTheBox() {
  QFETCH(bool, by_button);
  QVERIFY(IndexAndStart());
  QLineEdit* box = form->txtSearch;
  box->setText("grow?");
  if (by_button) {
    QAction* button = form->ToolbarButton("Search");
    QVERIFY(button->isEnabled());
    button->trigger();
  } else {
    QTest::keyClick(box, Qt::Key_Return);
  }
  // QTRY_ polls while the event loop runs, because the engine answers the search after the key
  // press returns. The title shows the upper-cased engine text.
  QTRY_COMPARE(form->txtTitle->text(), QString("Search Results: GROW?"));
  // The search raised no message box; Summary lists any that were shown.
  QVERIFY2(shown.isEmpty(), Summary().constData());
  // The pages come in key order, 3 to 5. Each link is followed by a SMALL excerpt with the matched
  // word in bold; "Growl" matches the prefix grow?. The title markup is escaped.
  QCOMPARE(ResultsFile(), Head("Search Results: GROW?") +
                              "1. <A HREF=\"quor:3\">Growing roses</A><BR>\r\n"
                              "<SMALL>We <B>grow</B> roses in the garden</SMALL><BR>\r\n"
                              "2. <A HREF=\"quor:4\">Caf\xE9 notes</A><BR>\r\n"
                              "<SMALL><B>Growl</B> and plant</SMALL><BR>\r\n"
                              "3. <A HREF=\"quor:5\">A &lt;b&gt; title</A><BR>\r\n"
                              "<SMALL>It <B>grows</B> well</SMALL><BR>\r\n"
                              "</P></BODY></HTML>\r\n");
  // The browser loaded the page and shows the escaped title as text.
  QTRY_VERIFY(form->Web1->BodyHtml().contains("A &lt;b&gt; title"));
  // The search history keeps the text as typed, in lower case, not the upper-cased text sent to
  // the engine.
  QCOMPARE(form->SearchList.Page(form->SearchList.FindLast()), std::string("grow?"));
  // After the search the box's whole text is selected, so the next typing replaces it.
  QCOMPARE(box->selectedText(), QString("grow?"));
  // The page is in the history as its special name: Back from a page comes back to it.
  QCOMPARE(form->BackList.Page(form->BackList.FindLast()), std::string("##SEARCH"));

  // A search text with markup stays text in the page.
  box->setText("<b");
  // The title box shows "<B" unchanged, while the file must start with the escaped form.
  QTest::keyClick(box, Qt::Key_Return);
  QTRY_COMPARE(form->txtTitle->text(), QString("Search Results: <B"));
  QVERIFY(ResultsFile().startsWith(Head("Search Results: &lt;B")));

  // The box selects its whole text when it gets the focus.
  box->deselect();
  // The FocusIn event is sent straight to the box, in place of a user clicking into it. QTRY
  // allows the selection to be made after sendEvent returns.
  QFocusEvent focus_in(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(box, &focus_in);
  QTRY_COMPARE(box->selectedText(), QString("<b"));
}

// An empty box gives a warning and nothing else. The title stays Contents, and the search history
// stays empty: FindLast is 0.
void SearchWindowTest::EmptyBoxWarns() {
  QVERIFY(IndexAndStart());
  form->txtSearch->clear();
  QTest::keyClick(form->txtSearch, Qt::Key_Return);
  // The box's warning text differs from the one the dialog gives for empty text, "Enter the search
  // words first.", which is checked further down.
  QCOMPARE(Texts(MessageKind::kWarning), QStringList({"Enter search words in the box first."}));
  QCOMPARE(form->txtTitle->text(), QString("Contents"));
  QCOMPARE(int(form->SearchList.FindLast()), 0);
}

void SearchWindowTest::SearchFromTheDialogWithReport() {
  QVERIFY(IndexAndStart());
  QCOMPARE(form->Action("mnuSearchWords")->shortcut(), QKeySequence("Ctrl+W"));
  QVERIFY(!form->settings.Verbose);
  // WhenModal is registered before Trigger because the dialog runs modally and blocks Trigger. The
  // callback drives the dialog while it is open.
  WhenModal([](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmSearch*>(modal);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("Search"));
    QCOMPARE(dialog->Label1->text(),
             QString("Use a question mark as a wildcard.  For example, grow? will find grow, "
                     "grows, growing, growl, etc."));
    QCOMPARE(dialog->chkVerbose->text(), QString("Show results for each word"));
    // The check box starts from settings.Verbose, which is false here.
    QVERIFY(!dialog->chkVerbose->isChecked());
    dialog->cboSearch->setEditText(QString::fromUtf8("caf\u00e9 or roses"));
    dialog->chkVerbose->setChecked(true);
    dialog->cmdSearch->click();
  });
  Trigger("mnuSearchWords");
  // The accented letter is upper-cased in the title in the same way as in the bytes sent.
  QTRY_COMPARE(form->txtTitle->text(), QString::fromUtf8("Search Results: CAF\u00c9 OR ROSES"));
  QVERIFY2(shown.isEmpty(), Summary().constData());
  // DialogText holds the engine text and DialogText2 the per-word report. The checked box also
  // turned settings.Verbose on.
  QCOMPARE(form->DialogText, QString::fromUtf8("CAF\u00c9 OR ROSES"));
  QCOMPARE(form->DialogText2, QString::fromUtf8("CAF\u00c9: 1 reference, ROSES: 1 reference"));
  QVERIFY(form->settings.Verbose);
  // The report fills the first paragraph, then a new paragraph holds the list. Page 4 matched CAFÉ
  // only through its title, so its excerpt has no bold word; page 3's excerpt marks ROSES.
  QCOMPARE(ResultsFile(), Head("Search Results: CAF\xC9 OR ROSES") +
                              "CAF\xC9: 1 reference, ROSES: 1 reference</P><P>\r\n"
                              "1. <A HREF=\"quor:3\">Growing roses</A><BR>\r\n"
                              "<SMALL>We grow <B>roses</B> in the garden</SMALL><BR>\r\n"
                              "2. <A HREF=\"quor:4\">Caf\xE9 notes</A><BR>\r\n"
                              "<SMALL>Growl and plant</SMALL><BR>\r\n"
                              "</P></BODY></HTML>\r\n");

  // With the box unchecked the page has no report, and a word in no page says so.
  WhenModal([](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmSearch*>(modal);
    // The box opens checked because the first search stored Verbose.
    QVERIFY(dialog->chkVerbose->isChecked());
    dialog->chkVerbose->setChecked(false);
    dialog->cboSearch->setEditText("tulips");
    dialog->cmdSearch->click();
  });
  Trigger("mnuSearchWords");
  QTRY_COMPARE(form->txtTitle->text(), QString("Search Results: TULIPS"));
  QVERIFY(form->DialogText2.isEmpty());
  QVERIFY(!form->settings.Verbose);
  // A search with no hits still writes a page, with its title and the line "No pages were found".
  QCOMPARE(ResultsFile(),
           Head("Search Results: TULIPS") + "No pages were found\r\n</P></BODY></HTML>\r\n");
}

void SearchWindowTest::HistoryWithoutRepeatsAndCancel() {
  QVERIFY(IndexAndStart());
  // The third search repeats the first, to check that a repeat is not added to the history twice.
  for (const char* typed : {"roses", "grow?", "roses"}) {
    form->txtSearch->setText(typed);
    QTest::keyClick(form->txtSearch, Qt::Key_Return);
    QTRY_COMPARE(form->txtTitle->text(),
                 QString("Search Results: ") + QString::fromUtf8(typed).toUpper());
  }
  QStringList items;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmSearch*>(modal);
    // The combo box items are the search history; the repeated "roses" appears once.
    for (int i = 0; i < dialog->cboSearch->count(); ++i) items << dialog->cboSearch->itemText(i);
    // The dialog opens with empty edit text, not with the last search.
    QVERIFY(dialog->SearchText().isEmpty());
    dialog->cboSearch->setEditText("plant");
    dialog->chkVerbose->setChecked(true);
    // The text and check box are changed before Cancel, so the checks below show which of the two
    // changes survive.
    dialog->cmdCancel->click();
  });
  Trigger("mnuSearchWords");
  QCOMPARE(items, QStringList({"roses", "grow?"}));
  // Cancel: nothing searched or shown, DialogText empty, the check box kept.
  QVERIFY(form->DialogText.isEmpty());
  QVERIFY(form->settings.Verbose);
  QCOMPARE(form->txtTitle->text(), QString("Search Results: ROSES"));
  QCOMPARE(form->SearchList.Page(form->SearchList.FindLast()), std::string("roses"));
  QVERIFY2(shown.isEmpty(), Summary().constData());
}

void SearchWindowTest::FailingSearchLeavesTheDialogOpen() {
  QVERIFY(IndexAndStart());
  // Without its word file the engine answers every search with an error.
  QVERIFY(QFile::remove(DataDir() + "quor.ixA"));
  QStringList warnings_while_open;
  bool stayed_open = true;
  QString text_left;
  // Both failed attempts happen within one modal run, so the dialog must stay visible after each.
  // Only the third click, after Index restores the word file, succeeds and closes it.
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmSearch*>(modal);
    for (const char* typed : {"", "grow"}) {
      // shown is cleared on each round, so each attempt adds exactly the messages it raised,
      // giving two in all.
      shown.clear();
      dialog->cboSearch->setEditText(typed);
      dialog->cmdSearch->click();
      for (const auto& s : shown) warnings_while_open << s.text;
      stayed_open = stayed_open && dialog->isVisible();
    }
    text_left = dialog->SearchText();
    Index();
    dialog->cmdSearch->click();
  });
  Trigger("mnuSearchWords");
  QCOMPARE(warnings_while_open.size(), 2);
  QCOMPARE(warnings_while_open[0], QString("Enter the search words first."));
  // Only the start and end of the engine's error message are checked; the text between them is
  // not.
  QVERIFY2(warnings_while_open[1].startsWith("Error code -1\r\n"),
           qPrintable(warnings_while_open[1]));
  QVERIFY2(warnings_while_open[1].endsWith(" (dictionary error)"),
           qPrintable(warnings_while_open[1]));
  QVERIFY(stayed_open);
  // The failed text stays in the dialog for the user to correct.
  QCOMPARE(text_left, QString("grow"));
  // The corrected search goes through.
  QTRY_COMPARE(form->txtTitle->text(), QString("Search Results: GROW"));
  QVERIFY(ResultsFile().contains("1. <A HREF=\"quor:3\">Growing roses</A><BR>"));
}

// Before any search the menu entry only shows an info message and leaves the page. After a search
// and Home it shows the stored page again, with no second message.
void SearchWindowTest::ViewSearchResults() {
  QVERIFY(IndexAndStart());
  Trigger("mnuViewSearchResults");
  QCOMPARE(Texts(MessageKind::kInfo), QStringList({"No search results."}));
  QCOMPARE(form->txtTitle->text(), QString("Contents"));
  form->txtSearch->setText("roses");
  QTest::keyClick(form->txtSearch, Qt::Key_Return);
  QTRY_COMPARE(form->txtTitle->text(), QString("Search Results: ROSES"));
  form->GoHome();
  QTRY_COMPARE(form->txtTitle->text(), QString("Contents"));
  Trigger("mnuViewSearchResults");
  QTRY_COMPARE(form->txtTitle->text(), QString("Search Results: ROSES"));
  QTRY_VERIFY(form->Web1->BodyHtml().contains("Growing roses"));
  QCOMPARE(Texts(MessageKind::kInfo).size(), 1);
}

void SearchWindowTest::MoreThanAThousandResults() {
  {
    quor::QuorDB db;
    db.OpenQuor(DataDir().toStdString() + "quor", true);
    // The 1001 pages get keys after the garden pages: Common i is key i+5, so Common 100 is
    // quor:105.
    for (int i = 1; i <= 1001; ++i) {
      StorePage(db, "Common " + std::to_string(i), "<P>common words</P>");
    }
    // The database is closed before the index is built and the window starts.
    db.CloseQuor();
  }
  QVERIFY(IndexAndStart());
  form->txtSearch->setText("common");
  QTest::keyClick(form->txtSearch, Qt::Key_Return);
  QTRY_COMPARE(form->txtTitle->text(), QString("Search Results: COMMON"));
  // Exactly one warning is raised for the cut list.
  QCOMPARE(Texts(MessageKind::kWarning), QStringList({"More than 1000 references"}));
  const QByteArray page = ResultsFile();
  // The list stops at entry 1000, and the paragraph closes right after it.
  QVERIFY(page.contains("1000. <A HREF=\"quor:1005\">Common 1000</A><BR>\r\n</P>"));
  // The first 100 pages have excerpts, the rest their titles alone.
  QVERIFY(page.contains("100. <A HREF=\"quor:105\">Common 100</A><BR>\r\n"
                        "<SMALL><B>common</B> words</SMALL><BR>\r\n101. "));
  QVERIFY(page.contains("101. <A HREF=\"quor:106\">Common 101</A><BR>\r\n102. "));
  QVERIFY(!page.contains("1001. "));
}

// The results page shows an excerpt under each link but the encrypted page's; a page opened
// from it has the search words marked, F3 goes from match to match and from word to word, and
// the marks go with the next page shown, after which F3 opens the Find dialog again.
void SearchWindowTest::ExcerptsAndMarksOnTheOpenedPage() {
  // Keys are filled in when the pages are stored, so the expected links and the link clicked later
  // can be built from them.
  int32_t secret = 0;
  int32_t roses = 0;
  {
    quor::QuorDB db;
    db.OpenQuor(DataDir().toStdString() + "quor", true);
    // An encrypted page with a password. Its title holds ROSES, so it is listed, but its text must
    // never reach an excerpt: "hidden" is checked to be absent.
    db.AddNew();
    db.SetEncrypted(true);
    db.SetPassword("pw");
    db.SetTitle("Secret roses");
    db.SetText("<P>hidden petals in the garden</P>");
    db.Update();
    secret = db.Key();
    roses = StorePage(db, "Roses page",
                      "<P>Red roses here.</P><P>More roses there.</P><P>A garden of roses.</P>");
    db.CloseQuor();
  }
  QVERIFY(IndexAndStart());
  form->txtSearch->setText("roses or garden");
  QTest::keyClick(form->txtSearch, Qt::Key_Return);
  QTRY_COMPARE(form->txtTitle->text(), QString("Search Results: ROSES OR GARDEN"));
  const QByteArray secret_line =
      "<A HREF=\"quor:" + QByteArray::number(secret) + "\">Secret roses</A><BR>\r\n";
  const QByteArray page = ResultsFile();
  QVERIFY2(page.contains("1. <A HREF=\"quor:3\">Growing roses</A><BR>\r\n"
                         "<SMALL>We grow <B>roses</B> in the <B>garden</B></SMALL><BR>\r\n"),
           page.constData());
  // The encrypted page's link is followed directly by entry 3, with no SMALL excerpt line.
  QVERIFY2(page.contains("2. " + secret_line + "3. "), page.constData());
  QVERIFY(!page.contains("hidden"));
  // The browser reports tags in lower case, so the bold marks read <b> here.
  QTRY_VERIFY(form->Web1->BodyHtml().contains("We grow <b>roses</b> in the <b>garden</b>"));

  // The marks are found by object name under the window.
  auto* marks = form->findChild<quor::SearchHighlight*>("searchHighlight");
  QVERIFY(marks);
  // The results page itself carries no marks.
  QVERIFY(!marks->Active());
  const QRect link = form->Web1->ElementRect(QString("a[href=\"quor:%1\"]").arg(roses));
  QVERIFY(!link.isEmpty());
  // A real mouse click on the link, at its rectangle in the browser's input widget, follows the
  // link as a user would.
  QTest::mouseClick(form->Web1->InputWidget(), Qt::LeftButton, Qt::NoModifier, link.center());
  QTRY_COMPARE(form->txtTitle->text(), QString("Roses page"));
  // The first match is active once the page has loaded. ROSES occurs three times on the page.
  QTRY_COMPARE(marks->ActiveMatch(), 1);
  QVERIFY(marks->Active());
  QCOMPARE(marks->Word(), QString("ROSES"));
  QCOMPARE(marks->Matches(), 3);

  // F3: the next match of the word, then the next word.
  QSignalSpy reported(marks, &quor::SearchHighlight::Highlighted);
  // The spy is created after the first mark, so it counts only the three F3 steps: two through
  // ROSES and one to GARDEN.
  for (int active : {2, 3}) {
    // F3 goes to the search box and moves to the next mark while marks are active.
    QTest::keyClick(form->txtSearch, Qt::Key_F3);
    QTRY_COMPARE(marks->ActiveMatch(), active);
    QCOMPARE(marks->Word(), QString("ROSES"));
  }
  // After the last ROSES match, F3 moves to the next search word, GARDEN, which occurs once on the
  // page.
  QTest::keyClick(form->txtSearch, Qt::Key_F3);
  QTRY_COMPARE(marks->Word(), QString("GARDEN"));
  QTRY_COMPARE(marks->Matches(), 1);
  QCOMPARE(marks->ActiveMatch(), 1);
  QVERIFY2(shown.isEmpty(), Summary().constData());
  // F3 was used by the marks and opened no Find dialog.
  QVERIFY(!QApplication::activeModalWidget());

  // Another page ends the marks, and F3 opens the Find dialog as before.
  form->GoHome();
  // Showing another page clears the marks.
  QTRY_COMPARE(form->txtTitle->text(), QString("Contents"));
  QVERIFY(!marks->Active());
  bool find_dialog = false;
  WhenModal([&](QWidget* modal) {
    find_dialog = true;
    // The Find dialog is closed at once, so the modal loop returns and the test can go on.
    modal->close();
  });
  QTest::keyClick(form->txtSearch, Qt::Key_F3);
  QTRY_VERIFY(find_dialog);
  QCOMPARE(reported.count(), 3);
}

// QTEST_MAIN creates the application and runs the private slots, each between init and cleanup.
// The moc include below is needed because the class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(SearchWindowTest)
#include "search_window_qtest.moc"
