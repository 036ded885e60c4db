// The browser adapter against the real engine, offscreen.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>

#include "mainwindow/browser.h"
#include "mainwindow/quorw.h"

using quor::Browser;
using quor::FindOptions;
using quor::MessageKind;

namespace {

// One message the browser asked to show, as the sink set in init records it: tests compare its
// kind and text, or check that shown_ stayed empty.
struct Shown {
  MessageKind kind;
  QString text;
};

}  // namespace

// Runs the browser against the real web engine. Qt Test calls init before and cleanup after every
// test function (and every data row), so each test gets a new Browser, a new temporary directory
// for its pages and an empty message record; tests then drive the browser only through its public
// methods and follow it with QSignalSpy.
class BrowserTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  // The browser is destroyed first, while the message sink still records and before the directory
  // that its loaded page came from is removed.
  void cleanup();

  void NavigateLoadsLocalPageWithEvents();
  // A `_data` function adds rows; Qt Test runs the test of the same name once per row, with QFETCH
  // reading that row's columns.
  void TitleIsTheDocumentsTitle_data();
  void TitleIsTheDocumentsTitle();
  void NavigateToMissingFileReportsNavigateError();
  void NavigateToAnchorInSameDocumentOnlyScrolls();
  void CancelledNavigateKeepsDocument();
  void WaitUntilReadyTimesOutWithMessage();
  void BodyHtmlRoundTrip();
  void DesignModeRunsEditingCommands();
  void InsertHtmlReplacesSelectionOrAppends();
  void AbsolutePositionTogglesOnSelectedElement();
  void QuorLinkClickReachesBeforeNavigate2_data();
  void QuorLinkClickReachesBeforeNavigate2();
  void AllowedLinkClickLoadsPage();
  void LinkClicksStartNoEngineNavigation();
  void AnchorLinkClicksOnlyScroll();
  void LoadEventsWaitWhileAScriptCallIsAnswered();
  void ScriptCallInsideAScriptCallDoesNotWait();
  void LinkClickWaitsUntilTheLoadWaitIsOver();
  void LinkClickWhileEditingPlacesCaret();
  void PageScriptsDoNotRun();
  void SlowScriptCallEndsWithMessage();
  void FindInPageHonoursOptions();
  void TableHelpersChangeTheRightTable();
  void StyleSheetRulesApplyAndRefusalIsReported();
  void PrintToPdfWritesFile();
  void SaveAsWritesDocumentHtml();
  void HoveringLinkChangesStatusText();
  void SetFocusRaisesGotFocus();
  void RefreshReloadsDocumentFromDisk();
  void CancelledPrintDialogPrintsNothing();

 private:
  // Writes `html` as UTF-8 to `name` in the temporary directory and returns the full path, or an
  // empty string when the file cannot be opened.
  QString WritePage(const QString& name, const QString& html);
  // Navigates and waits for the document; a QVERIFY in a helper records the failure and returns
  // from the helper only, so the calling test goes on.
  void Load(const QString& path);
  // Clicks the centre of the first element matching `selector`; an empty rectangle (no such
  // element, or not laid out) fails with the selector as message.
  void ClickAt(const QString& selector);
  // Reads the page's vertical scroll through a script call; an invalid result from a failed call
  // reads as 0.
  int ScrollY();
  // How many times a click test repeats: QUOR_CLICK_ROUNDS raises it for a stress run by hand.
  static int ClickRounds();

  // Removed with its files when reset in cleanup.
  std::unique_ptr<QTemporaryDir> dir_;
  // Held by pointer so that cleanup destroys it at a known point, before the sink is cleared.
  std::unique_ptr<Browser> browser_;
  QList<Shown> shown_;
};

// WriteOnly truncates, so writing a name again replaces the page (RefreshReloadsDocumentFromDisk
// relies on this); QFile closes at the end of the scope, before the caller navigates.
QString BrowserTest::WritePage(const QString& name, const QString& html) {
  const QString path = dir_->filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  f.write(html.toUtf8());
  return path;
}

void BrowserTest::Load(const QString& path) {
  browser_->Navigate(path);
  QVERIFY(browser_->WaitUntilReady());
}

void BrowserTest::ClickAt(const QString& selector) {
  const QRect r = browser_->ElementRect(selector);
  QVERIFY2(!r.isEmpty(), qPrintable(selector));
  QTest::mouseClick(browser_->InputWidget(), Qt::LeftButton, Qt::NoModifier, r.center());
}

int BrowserTest::ScrollY() { return browser_->Evaluate("window.scrollY").toInt(); }

// At least 20 rounds: with QUOR_CLICK_ROUNDS unset or not a number the value is 0 and 20 is used;
// 5 gives 20, 500 gives 500.
int BrowserTest::ClickRounds() {
  return std::max(20, qEnvironmentVariableIntValue("QUOR_CLICK_ROUNDS"));
}

void BrowserTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  shown_.clear();
  // Every message the browser asks to show goes into shown_ with its kind, so tests can assert on
  // warnings without any dialog appearing.
  quor::SetMessageSink([this](MessageKind kind, const QString& text) {
    shown_.append({kind, text});
    return false;
  });
  browser_ = std::make_unique<Browser>();
  // A fixed 800 by 600 view gives pages a real layout, so elements have rectangles to click and
  // long pages can scroll.
  browser_->resize(800, 600);
  browser_->show();
  // Tests click and measure at once, so the window must be on screen before any of them starts.
  QVERIFY(QTest::qWaitForWindowExposed(browser_.get()));
}

void BrowserTest::cleanup() {
  browser_.reset();
  quor::SetMessageSink({});
  dir_.reset();
}

void BrowserTest::NavigateLoadsLocalPageWithEvents() {
  const QString path = WritePage(
      "page one.htm", "<html><head><title>Page One</title></head><body><p>first</p></body></html>");
  // Spies are attached before Load, so each counts only the events of this navigation;
  // `before[0][0]` is the first argument of the first emission.
  QSignalSpy before(browser_.get(), &Browser::BeforeNavigate2);
  QSignalSpy complete(browser_.get(), &Browser::NavigateComplete2);
  QSignalSpy download(browser_.get(), &Browser::DownloadComplete);
  QSignalSpy document(browser_.get(), &Browser::DocumentComplete);
  // No navigation yet, so the state is still uninitialized.
  QCOMPARE(browser_->ReadyState(), int(quor::kReadyUninitialized));

  Load(path);

  // The file name has a space; the events must report exactly the URL text QUrl gives for this
  // path.
  const QString url = QUrl::fromLocalFile(path).toString();
  // Checked without QTRY: the load's events must all have been raised by the time WaitUntilReady
  // returned.
  QCOMPARE(before.count(), 1);
  QCOMPARE(before[0][0].toString(), url);
  // The events of the load have run by the time the wait returns.
  QCOMPARE(complete.count(), 1);
  QCOMPARE(complete[0][0].toString(), url);
  QCOMPARE(download.count(), 1);
  QCOMPARE(document.count(), 1);
  QCOMPARE(browser_->ReadyState(), int(quor::kReadyComplete));
  QCOMPARE(browser_->LocationURL(), url);
  QCOMPARE(browser_->Title(), QString("Page One"));
  QCOMPARE(browser_->BodyHtml(), QString("<p>first</p>"));
  QVERIFY(shown_.isEmpty());

  // A page without a title has an empty one (not its address).
  Load(WritePage("untitled.htm", "<html><body>x</body></html>"));
  // A page without a title yields an empty title, not its address.
  QCOMPARE(browser_->Title(), QString());
}

// The title comes from the engine where it can, and must say what the document says: never the
// address or file name the engine puts in place of a missing title, nor a cut title.
void BrowserTest::TitleIsTheDocumentsTitle_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("head");
  QTest::addColumn<QString>("title");
  // 5000 characters long, to show that no length limit cuts the title.
  const QString long_title(5000, QLatin1Char('w'));
  QTest::newRow("none") << "none.htm" << "" << "";
  QTest::newRow("empty") << "empty.htm" << "<title></title>" << "";
  // Leading and trailing white space goes and inner runs of spaces, newline and tab become one
  // space: "  A \n\t B  " reads "A B".
  QTest::newRow("spaces") << "spaces.htm" << "<title>  A \n\t B  </title>" << "A B";
  // Character references are decoded, so the title holds the characters, not the references.
  QTest::newRow("references") << "refs.htm" << "<title>Caf&eacute; &amp; &lt;b&gt;</title>"
                              << QString::fromUtf8("Caf\u00e9 & <b>");
  // A title equal to the file name, or to part of the address, must still come back: telling a
  // missing title apart by comparing with the address would lose these.
  QTest::newRow("the file's name") << "same.htm" << "<title>same.htm</title>" << "same.htm";
  QTest::newRow("part of the address") << "notes page.htm" << "<title>notes page</title>"
                                       << "notes page";
  QTest::newRow("long") << "long.htm" << "<title>" + long_title + "</title>" << long_title;
}

void BrowserTest::TitleIsTheDocumentsTitle() {
  QFETCH(QString, file);
  QFETCH(QString, head);
  QFETCH(QString, title);
  // A titled page first, so that no title is left over from it.
  Load(WritePage("before.htm", "<html><head><title>Before</title></head><body>b</body></html>"));
  QCOMPARE(browser_->Title(), QString("Before"));
  Load(WritePage(file, "<html><head>" + head + "</head><body>x</body></html>"));
  QCOMPARE(browser_->Title(), title);
  // The title the browser returns must agree with the document's own title read by a script call.
  QCOMPARE(browser_->Evaluate("document.title").toString(), title);
}

// A jump to an anchor of the document shown loads nothing: the view scrolls, no event is raised
// and the address stays that of the document, so the next page shown starts at the top again.
void BrowserTest::NavigateToAnchorInSameDocumentOnlyScrolls() {
  const QString path = WritePage("long.htm",
                                 "<html><body><p style=\"height:3000px\">top</p>"
                                 "<p id=end>end</p></body></html>");
  Load(path);
  QSignalSpy before(browser_.get(), &Browser::BeforeNavigate2);
  QSignalSpy complete(browser_.get(), &Browser::NavigateComplete2);
  QSignalSpy download(browser_.get(), &Browser::DownloadComplete);
  QElapsedTimer clock;
  clock.start();
  // Only "#end" is added to the address shown, so this is a jump, not a navigation.
  browser_->Navigate(QUrl::fromLocalFile(path).toString() + "#end");
  // Already complete right after Navigate: no load was started.
  QCOMPARE(browser_->ReadyState(), int(quor::kReadyComplete));
  QVERIFY(browser_->WaitUntilReady());
  // WaitUntilReady returns at once since nothing loads; the 3000 ms bound only catches a wait for
  // a load that never comes.
  QVERIFY(clock.elapsed() < 3000);
  QVERIFY(shown_.isEmpty());
  // The 3000 pixel paragraph puts #end well below 1000; QTRY allows the scroll to be applied after
  // the call returns.
  QTRY_VERIFY(ScrollY() > 1000);
  QCOMPARE(before.count(), 0);
  QCOMPARE(complete.count(), 0);
  QCOMPARE(download.count(), 0);
  // The address stays without the anchor.
  QCOMPARE(browser_->LocationURL(), QUrl::fromLocalFile(path).toString());
  // A new body is a new page: it is shown from the top.
  QVERIFY(browser_->SetBodyHtml("<p style=\"height:3000px\">another long page</p><p>end</p>"));
  // Checked without QTRY: replacing the body must put the view back at the top at once.
  QCOMPARE(ScrollY(), 0);
  // The next load is an ordinary one again.
  Load(WritePage("other.htm", "<html><body><p>other</p></body></html>"));
  QCOMPARE(browser_->BodyHtml(), QString("<p>other</p>"));
  // The spies are still attached, so the single NavigateComplete2 is that of other.htm; the jump
  // added none.
  QCOMPARE(complete.count(), 1);
}

void BrowserTest::NavigateToMissingFileReportsNavigateError() {
  Load(WritePage("shown.htm", "<html><body><p>shown</p></body></html>"));
  QSignalSpy error(browser_.get(), &Browser::NavigateError);
  QSignalSpy download(browser_.get(), &Browser::DownloadComplete);
  QSignalSpy complete(browser_.get(), &Browser::NavigateComplete2);
  // The file is never written, so the load fails.
  browser_->Navigate(dir_->filePath("missing.htm"));
  QVERIFY(browser_->WaitUntilReady());
  QCOMPARE(error.count(), 1);
  // The error reports the URL text of the missing file, as QUrl builds it from the path.
  QCOMPARE(error[0][0].toString(), QUrl::fromLocalFile(dir_->filePath("missing.htm")).toString());
  QCOMPARE(download.count(), 1);
  // A failed load still ends with DownloadComplete but never with NavigateComplete2.
  QCOMPARE(complete.count(), 0);
  // No error page: the document shown before stays.
  QCOMPARE(browser_->BodyHtml(), QString("<p>shown</p>"));
}

void BrowserTest::CancelledNavigateKeepsDocument() {
  Load(WritePage("a.htm", "<html><body><p>A</p></body></html>"));
  const QString location = browser_->LocationURL();
  QSignalSpy complete(browser_.get(), &Browser::NavigateComplete2);
  // Cancels every navigation from here on; the connection ends with this test's browser, which
  // cleanup destroys.
  connect(browser_.get(), &Browser::BeforeNavigate2, this,
          [](const QString&, bool* cancel) { *cancel = true; });
  browser_->Navigate(WritePage("b.htm", "<html><body><p>B</p></body></html>"));
  // Nothing started loading, so the state stays complete from a.htm and the wait succeeds at once.
  QVERIFY(browser_->WaitUntilReady());
  QCOMPARE(browser_->LocationURL(), location);
  QCOMPARE(browser_->BodyHtml(), QString("<p>A</p>"));
  QCOMPARE(complete.count(), 0);
}

void BrowserTest::WaitUntilReadyTimesOutWithMessage() {
  // A server that takes the connection and never answers.
  QTcpServer server;
  QVERIFY(server.listen(QHostAddress::LocalHost));
  QList<QTcpSocket*> held;
  // Accepted sockets are kept in `held` so that the connection stays open and the engine keeps
  // waiting instead of seeing a closed connection.
  connect(&server, &QTcpServer::newConnection, this, [&] {
    while (QTcpSocket* s = server.nextPendingConnection()) held << s;
  });
  QSignalSpy error(browser_.get(), &Browser::NavigateError);
  QSignalSpy download(browser_.get(), &Browser::DownloadComplete);
  // The wait is cut to 700 ms so the test times out quickly.
  browser_->SetReadyTimeoutMs(700);
  browser_->Navigate(QStringLiteral("http://127.0.0.1:%1/slow.htm").arg(server.serverPort()));
  // An allowed navigation reads as loading from the moment Navigate returns.
  QCOMPARE(browser_->ReadyState(), int(quor::kReadyLoading));
  QElapsedTimer clock;
  clock.start();
  QVERIFY(!browser_->WaitUntilReady());
  // 700 ms limit plus the time to stop; 5000 ms only catches a wait that ignores the limit.
  QVERIFY(clock.elapsed() < 5000);
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0].kind, MessageKind::kWarning);
  QCOMPARE(shown_[0].text, QString("Timed out waiting for page to be ready"));
  // The browser was stopped: it is usable again, and a stop is no navigation error.
  QTRY_VERIFY(browser_->ReadyState() > quor::kReadyLoaded);
  QTRY_COMPARE(download.count(), 1);
  // The stop sent a DownloadComplete but no NavigateError.
  QCOMPARE(error.count(), 0);
  // After the stop an ordinary load works again.
  Load(WritePage("after.htm", "<html><body><p>after</p></body></html>"));
  QCOMPARE(browser_->BodyHtml(), QString("<p>after</p>"));
}

void BrowserTest::BodyHtmlRoundTrip() {
  Load(WritePage("blank.htm", "<html><head></head><body></body></html>"));
  // Non-ASCII text, both quote kinds, a backslash and the line separator U+2028: characters that
  // need escaping when carried into script text, all of which must come back unchanged.
  const QString html = QString::fromUtf8(
      "<p>Caf\u00e9 \u20ac &amp; <b>bold</b> \"quoted\" 'single' \\ </p>"
      "<p>line\u2028sep</p>");
  QVERIFY(browser_->SetBodyHtml(html));
  QCOMPARE(browser_->BodyHtml(), html);

  // A large page goes in and comes back whole.
  QString big;
  // 20000 paragraphs of 34 characters plus the number's digits (88890 digits in all) make 768890
  // characters; only the length is compared.
  for (int i = 0; i < 20000; ++i)
    big += QStringLiteral("<p>paragraph %1 of the long page</p>").arg(i);
  QVERIFY(browser_->SetBodyHtml(big));
  QCOMPARE(browser_->BodyHtml().size(), big.size());

  // Markup that would run script stays inert.
  QVERIFY(browser_->SetBodyHtml("<img src=x onerror=\"document.title='ran'\"><p>t</p>"));
  // Lets pending events run, so that an error handler that did run would have changed the title by
  // now.
  QTest::qWait(0);
  // The page has no title, so an empty one proves the handler never ran.
  QCOMPARE(browser_->Title(), QString());
}

void BrowserTest::DesignModeRunsEditingCommands() {
  Load(WritePage("blank.htm", "<html><body><p>hello world</p></body></html>"));
  QVERIFY(!browser_->DesignMode());
  QVERIFY(browser_->SetDesignMode(true));
  QVERIFY(browser_->DesignMode());

  // Selecting "hello" gives a Text selection for Bold to work on.
  QVERIFY(browser_->FindInPage("hello", FindOptions{.from_top = true}));
  QCOMPARE(browser_->SelectionType(), QString("Text"));
  QVERIFY(browser_->QueryCommandEnabled("Bold"));
  QVERIFY(!browser_->QueryCommandState("Bold"));
  QVERIFY(browser_->ExecCommand("Bold"));
  // The lower-case name proves that command names are matched in any letter case.
  QVERIFY(browser_->QueryCommandState("bold"));
  QCOMPARE(browser_->BodyHtml(), QString("<p><b>hello</b> world</p>"));

  QVERIFY(browser_->ExecCommand("ForeColor", "#FF0000"));
  // Either form of the red colour is accepted: a font colour attribute or an rgb style.
  QVERIFY(browser_->BodyHtml().contains("color=\"#ff0000\"", Qt::CaseInsensitive) ||
          browser_->BodyHtml().contains("rgb(255, 0, 0)"));
  QCOMPARE(browser_->QueryCommandValue("ForeColor"), QString("rgb(255, 0, 0)"));

  // Undo runs in the engine and takes the colour back.
  QVERIFY(browser_->ExecCommand("Undo"));
  // QTRY: the engine's Undo may change the body after ExecCommand returns.
  QTRY_COMPARE(browser_->BodyHtml(), QString("<p><b>hello</b> world</p>"));

  QVERIFY(browser_->ExecCommand("Unselect"));
  QCOMPARE(browser_->SelectionType(), QString("None"));
  QVERIFY(browser_->SetDesignMode(false));
  QVERIFY(!browser_->DesignMode());
}

void BrowserTest::InsertHtmlReplacesSelectionOrAppends() {
  Load(WritePage("blank.htm", "<html><body><p>one two</p></body></html>"));
  // Viewing, no caret: the fragment goes to the end of the body.
  QVERIFY(browser_->InsertHTML("<i>end</i>"));
  QCOMPARE(browser_->BodyHtml(), QString("<p>one two</p><i>end</i>"));

  QVERIFY(browser_->SetDesignMode(true));
  QVERIFY(browser_->FindInPage("two", FindOptions{.from_top = true}));
  QCOMPARE(browser_->SelectedHtml(), QString("two"));
  // While editing, the engine's own editing puts the fragment in (so that its Undo takes it
  // back), in its own form: the space before it becomes "&nbsp;".
  QVERIFY(browser_->InsertHTML("<b>" + browser_->SelectedHtml() + "</b>"));
  QCOMPARE(browser_->BodyHtml(), QString("<p>one&nbsp;<b>two</b></p><i>end</i>"));
  QVERIFY(browser_->ExecCommand("Undo"));
  // Undo takes the insert back whole, because the engine's own editing did it.
  QTRY_COMPARE(browser_->BodyHtml(), QString("<p>one two</p><i>end</i>"));
  QVERIFY(browser_->FindInPage("two", FindOptions{.from_top = true}));
  QVERIFY(browser_->InsertHTML("<b>" + browser_->SelectedHtml() + "</b>"));
  // The caret stays at the end of what went in, where typing goes on in its style.
  QCOMPARE(browser_->SelectionType(), QString("None"));
  // The caret sits inside the inserted B element.
  QCOMPARE(browser_->SelectedElementTag(), QString("B"));

  QVERIFY(browser_->SelectAll());
  // The text of the whole body shows the non-breaking space the insert left and "end" straight
  // after "two".
  QCOMPARE(browser_->SelectedText(), QString("one\u00A0twoend"));
  QVERIFY(browser_->CollapseSelection(true));
  QCOMPARE(browser_->SelectionType(), QString("None"));
}

void BrowserTest::AbsolutePositionTogglesOnSelectedElement() {
  Load(WritePage("blank.htm",
                 "<html><body><p>before <span id=s>box</span> after</p></body></html>"));
  QVERIFY(browser_->SetDesignMode(true));
  // Nothing selected: not enabled.
  QVERIFY(!browser_->QueryCommandEnabled("AbsolutePosition"));
  // Selecting the span's text gives the command an element to work on.
  QVERIFY(browser_->FindInPage("box", FindOptions{.from_top = true}));
  QVERIFY(browser_->QueryCommandEnabled("AbsolutePosition"));
  QVERIFY(!browser_->QueryCommandState("AbsolutePosition"));
  QVERIFY(browser_->ExecCommand("AbsolutePosition", "true"));
  QVERIFY(browser_->ExecCommand("2D-Position", "true"));
  QVERIFY(browser_->QueryCommandState("AbsolutePosition"));
  QVERIFY(browser_->QueryCommandState("2D-Position"));
  // The body then carries the inline style that makes the element absolute.
  QVERIFY(browser_->BodyHtml().contains("position: absolute"));
  // With 2D-Position on, the element can be dragged about.
  const QRect before = browser_->ElementRect("#s");
  QWidget* input = browser_->InputWidget();
  QTest::mousePress(input, Qt::LeftButton, Qt::NoModifier, before.center());
  QTest::mouseMove(input, before.center() + QPoint(60, 40));
  QTest::mouseRelease(input, Qt::LeftButton, Qt::NoModifier, before.center() + QPoint(60, 40));
  QTRY_COMPARE(browser_->ElementRect("#s").topLeft(), before.topLeft() + QPoint(60, 40));
  // The second use returns it to the flow.
  QVERIFY(browser_->ExecCommand("AbsolutePosition", "false"));
  QVERIFY(browser_->ExecCommand("2D-Position", "false"));
  QVERIFY(!browser_->QueryCommandState("AbsolutePosition"));
  QVERIFY(!browser_->BodyHtml().contains("absolute"));
}

void BrowserTest::QuorLinkClickReachesBeforeNavigate2_data() {
  QTest::addColumn<QString>("href");
  // Both rows must reach BeforeNavigate2 with the link's address, whatever case the scheme was
  // written in.
  QTest::newRow("lower case") << "quor:12";
  QTest::newRow("upper case") << "QUOR:12";
}

void BrowserTest::QuorLinkClickReachesBeforeNavigate2() {
  QFETCH(QString, href);
  Load(
      WritePage("blank.htm", "<html><body><p><a id=l href=\"" + href +
                                 "\" style=\"font-size:40px\">go to twelve</a></p></body></html>"));
  const QString location = browser_->LocationURL();
  QSignalSpy download(browser_.get(), &Browser::DownloadComplete);
  QStringList asked;
  connect(browser_.get(), &Browser::BeforeNavigate2, this,
          [&asked, this](const QString& url, bool* cancel) {
            // Cancelling stops the load; the handler then runs a waiting script call, which works
            // because the click does not wait for its handler.
            asked << url;
            *cancel = true;
            // A handler may wait on the browser: the click is not waiting for it.
            browser_->SetBodyHtml("<p>page 12</p>");
          });
  ClickAt("#l");
  QTRY_COMPARE(asked.size(), 1);
  // The scheme is compared in any case and the rest must be "12".
  QVERIFY(asked[0].startsWith("quor:", Qt::CaseInsensitive));
  QCOMPARE(asked[0].mid(5), QString("12"));
  QCOMPARE(browser_->LocationURL(), location);
  QCOMPARE(browser_->BodyHtml(), QString("<p>page 12</p>"));
  QCOMPARE(browser_->ReadyState(), int(quor::kReadyComplete));
  // A cancelled click loads nothing, so no DownloadComplete.
  QCOMPARE(download.count(), 0);  // nothing was loaded
}

void BrowserTest::AllowedLinkClickLoadsPage() {
  const QString second =
      WritePage("second.htm", "<html><head><title>Second</title></head><body>2</body></html>");
  // The link's relative address resolves against first.htm, so BeforeNavigate2 and LocationURL
  // report second.htm's file URL.
  Load(WritePage(
      "first.htm",
      "<html><body><a id=l href=\"second.htm\" style=\"font-size:40px\">next</a></body></html>"));
  QSignalSpy before(browser_.get(), &Browser::BeforeNavigate2);
  QSignalSpy complete(browser_.get(), &Browser::NavigateComplete2);
  ClickAt("#l");
  // QTRY: the click's navigation runs from the event loop, after ClickAt has returned.
  QTRY_COMPARE(complete.count(), 1);
  QCOMPARE(before.count(), 1);
  QCOMPARE(before[0][0].toString(), QUrl::fromLocalFile(second).toString());
  QCOMPARE(browser_->LocationURL(), QUrl::fromLocalFile(second).toString());
  QCOMPARE(browser_->Title(), QString("Second"));
}

// A click on a link reaches the window without any engine navigation, so a handler's script
// call is answered at once, click after click. QUOR_CLICK_ROUNDS raises the count for a stress
// run by hand.
void BrowserTest::LinkClicksStartNoEngineNavigation() {
  // Each round's handler replaces the body with a new link numbered after the click, so the next
  // click hits a new element and the body shows which round ran.
  const QString link = "<p><a id=l href=\"QUOR:12\" style=\"font-size:40px\">twelve %1</a></p>";
  Load(WritePage("blank.htm", "<html><body>" + link.arg(0) + "</body></html>"));
  QWebEngineView* view = browser_->findChild<QWebEngineView*>();
  QVERIFY(view);
  // loadStarted of the engine's own page counts navigations the engine starts; it must stay at 0.
  QSignalSpy started(view->page(), &QWebEnginePage::loadStarted);
  QSignalSpy download(browser_.get(), &Browser::DownloadComplete);
  int asked = 0;
  QString failure;
  connect(browser_.get(), &Browser::BeforeNavigate2, this, [&](const QString& url, bool* cancel) {
    ++asked;
    *cancel = true;
    QElapsedTimer clock;
    clock.start();
    // A failure is recorded, with the round, the address, the elapsed time and the message count,
    // rather than asserted inside the handler; the loop below reports it after the round.
    if (url != "quor:12" || !browser_->SetBodyHtml(link.arg(asked))) {
      failure = QString("click %1: %2 after %3 ms, %4 messages")
                    .arg(asked)
                    .arg(url)
                    .arg(clock.elapsed())
                    .arg(shown_.size());
    }
  });
  const int rounds = ClickRounds();
  for (int i = 1; i <= rounds; ++i) {
    ClickAt("#l");
    // QTRY waits until the handler of click i has run before the next click.
    QTRY_COMPARE(asked, i);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(browser_->BodyHtml().contains(QString("twelve %1<").arg(i)));
  }
  // Every click reached the window, yet the engine started no load.
  QCOMPARE(started.count(), 0);
  QCOMPARE(download.count(), 0);
  QVERIFY(shown_.isEmpty());
}

// Clicks on links to anchors of the shown page, the same link again and again, scroll the view
// and nothing else: no navigation, no event, the address unchanged. Other links work after them.
void BrowserTest::AnchorLinkClicksOnlyScroll() {
  // A large font gives the links a rectangle big enough to hit by their centre.
  const QString big = " style=\"font-size:30px\"";
  Load(WritePage("blank.htm",
                 "<html><head><title>Blank</title></head><body>"
                 "<p><a id=down href=\"#bottom\"" + big + ">down</a></p>"
                 "<p style=\"height:3000px\">long</p>"
                 "<p id=bottom><a id=again href=\"#bottom\"" + big + ">again</a> "
                 "<a id=up href=\"#top\"" + big + ">up</a> "
                 "<a id=last href=\"#named\"" + big + ">last</a> "
                 "<a id=q href=\"quor:12\"" + big + ">twelve</a></p>"
                 "<p style=\"height:3000px\">more</p><p><a name=named>named</a></p>"
                 "</body></html>"));
  const QString location = browser_->LocationURL();
  QWebEngineView* view = browser_->findChild<QWebEngineView*>();
  QVERIFY(view);
  QSignalSpy started(view->page(), &QWebEnginePage::loadStarted);
  QSignalSpy complete(browser_.get(), &Browser::NavigateComplete2);
  QSignalSpy download(browser_.get(), &Browser::DownloadComplete);
  QStringList asked;
  connect(browser_.get(), &Browser::BeforeNavigate2, this,
          [&asked](const QString& url, bool* cancel) {
            asked << url;
            *cancel = true;
          });
  const int rounds = ClickRounds();
  for (int i = 1; i <= rounds; ++i) {
    ClickAt("#down");
    QTRY_VERIFY(ScrollY() > 1000);
    // Three clicks on a link to the anchor that is already shown: each must only scroll.
    for (int k = 0; k < 3; ++k) ClickAt("#again");
    ClickAt("#up");
    QTRY_COMPARE(ScrollY(), 0);
    // Anchor links must never reach BeforeNavigate2; the join shows any that did.
    QVERIFY2(asked.isEmpty(), qPrintable(asked.join(' ')));
    QCOMPARE(browser_->LocationURL(), location);
    QCOMPARE(browser_->ReadyState(), int(quor::kReadyComplete));
  }
  QCOMPARE(started.count(), 0);
  QCOMPARE(complete.count(), 0);
  QCOMPARE(download.count(), 0);
  QCOMPARE(browser_->Title(), QString("Blank"));
  // A notebook link after them reaches the window as ever; then a named anchor.
  ClickAt("#down");
  QTRY_VERIFY(ScrollY() > 1000);
  // The position at #bottom, to compare the jump to the named anchor with.
  const int at_bottom = ScrollY();
  ClickAt("#q");
  // The notebook link after all the anchor clicks is the only address the handler sees.
  QTRY_COMPARE(asked, QStringList{"quor:12"});
  ClickAt("#last");
  // The named anchor lies over 3000 pixels further down, so the view moves by more than 1000.
  QTRY_VERIFY(ScrollY() > at_bottom + 1000);
  QCOMPARE(asked, QStringList{"quor:12"});
  QVERIFY(shown_.isEmpty());
}

// An engine report that arrives while a script call waits for its answer (here: the end of a
// load, reported just as a handler asks the page something) is held until the call has its
// answer: a handler never runs inside another call's wait, so calls cannot nest without end.
void BrowserTest::LoadEventsWaitWhileAScriptCallIsAnswered() {
  Load(WritePage("first.htm", "<html><body><p>first</p></body></html>"));
  QWebEngineView* view = browser_->findChild<QWebEngineView*>();
  QVERIFY(view);
  int pending_in_handler = -1;
  // Records how many script calls are still awaited when NavigateComplete2 is raised; 0 proves the
  // event did not run inside another call's wait.
  connect(browser_.get(), &Browser::NavigateComplete2, this, [&](const QString&) {
    pending_in_handler = browser_->PendingCalls();
    browser_->Title();
  });
  bool asked = false;
  QVariant answer;
  // Connected to the engine page itself, so this handler runs as the engine reports the end of the
  // load, while the browser's own events for it are still to come.
  connect(view->page(), &QWebEnginePage::loadingChanged, this,
          [&](const QWebEngineLoadingInfo& info) {
            // Only once, and only for the successful end of a load.
            if (asked || info.status() != QWebEngineLoadingInfo::LoadSucceededStatus) return;
            asked = true;
            // A script call made just as the load ends; NavigateComplete2 must wait for its
            // answer.
            answer = browser_->Evaluate("6 * 7");
          });
  browser_->Navigate(WritePage("second.htm", "<html><head><title>Second</title></head>"
                                             "<body><p>second</p></body></html>"));
  QVERIFY(browser_->WaitUntilReady());
  QVERIFY(asked);
  QCOMPARE(answer.toInt(), 42);
  QCOMPARE(pending_in_handler, 0);
  QCOMPARE(browser_->Title(), QString("Second"));
  QVERIFY(shown_.isEmpty());
}

// A script call asked for while another one waits (a timer of the window firing during the
// wait) fails at once instead of starting a second wait inside the first.
void BrowserTest::ScriptCallInsideAScriptCallDoesNotWait() {
  Load(WritePage("blank.htm", "<html><body></body></html>"));
  QVariant inner;
  bool inner_failed = false;
  qint64 inner_ms = -1;
  // Fires 200 ms into the outer call's 1500 ms busy loop, so the inner call is asked for while the
  // outer one waits.
  QTimer::singleShot(200, this, [&] {
    QElapsedTimer clock;
    clock.start();
    inner = browser_->Evaluate("2");
    inner_failed = browser_->LastCallFailed();
    inner_ms = clock.elapsed();
  });
  const QVariant outer =
      browser_->Evaluate("(function(){var t=Date.now();while(Date.now()-t<1500){}return 5;})()");
  QCOMPARE(outer.toInt(), 5);
  // The outer call ended after the inner one, so the flag now tells of the outer call: the inner
  // failure no longer shows.
  QVERIFY(!browser_->LastCallFailed());
  QVERIFY(inner_ms >= 0);
  // The inner call failed well before the outer one ended; it did not wait.
  QVERIFY2(inner_ms < 500, qPrintable(QString::number(inner_ms)));
  QVERIFY(!inner.isValid());
  QVERIFY(inner_failed);
  QCOMPARE(browser_->PendingCalls(), 0);
  // A call refused this way shows no message.
  QVERIFY(shown_.isEmpty());
  // Once no call waits, calls work as before.
  QCOMPARE(browser_->Evaluate("3").toInt(), 3);
}

// A link clicked while the window waits for a document reaches it only once the wait is over:
// its handler would otherwise start a wait of its own inside the first.
void BrowserTest::LinkClickWaitsUntilTheLoadWaitIsOver() {
  Load(WritePage("blank.htm", "<html><body><p><a id=l href=\"quor:3\" "
                              "style=\"font-size:40px\">three</a></p></body></html>"));
  QTcpServer server;
  QVERIFY(server.listen(QHostAddress::LocalHost));
  QList<QTcpSocket*> held;
  connect(&server, &QTcpServer::newConnection, this, [&] {
    while (QTcpSocket* s = server.nextPendingConnection()) held << s;
  });
  bool waiting = false;
  QList<bool> asked_while_waiting;
  connect(browser_.get(), &Browser::BeforeNavigate2, this, [&](const QString& url, bool* cancel) {
    // Ignores the BeforeNavigate2 of the http address, which Navigate raises before the load
    // starts.
    if (!url.startsWith("quor:")) return;
    asked_while_waiting << waiting;
    *cancel = true;
  });
  // The rectangle is taken before the navigation; the old page stays shown while the new load
  // hangs, so the click lands on its link.
  const QRect link = browser_->ElementRect("#l");
  QVERIFY(!link.isEmpty());
  // The wait gives up after 1500 ms.
  browser_->SetReadyTimeoutMs(1500);
  browser_->Navigate(QStringLiteral("http://127.0.0.1:%1/slow.htm").arg(server.serverPort()));
  bool clicked = false;
  // Clicks 100 ms into the wait, inside WaitUntilReady's local loop.
  QTimer::singleShot(100, this, [&] {
    QTest::mouseClick(browser_->InputWidget(), Qt::LeftButton, Qt::NoModifier, link.center());
    clicked = true;
  });
  waiting = true;
  // Times out, since the server never answers.
  QVERIFY(!browser_->WaitUntilReady());
  waiting = false;
  QVERIFY(clicked);
  QTRY_COMPARE(asked_while_waiting.size(), 1);
  // The click's handler ran only after WaitUntilReady returned.
  QCOMPARE(asked_while_waiting[0], false);
}

void BrowserTest::LinkClickWhileEditingPlacesCaret() {
  Load(WritePage("blank.htm",
                 "<html><body><p><a id=a href=\"quor:5\" style=\"font-size:40px\">five</a></p>"
                 "<p><a id=b href=\"quor:6\" style=\"font-size:40px\">six</a></p></body></html>"));
  QStringList asked;
  connect(browser_.get(), &Browser::BeforeNavigate2, this,
          [&asked](const QString& url, bool* cancel) {
            asked << url;
            *cancel = true;
          });
  QVERIFY(browser_->SetDesignMode(true));
  // A click while editing places the caret in the link, so the selected element is A.
  ClickAt("#a");
  QTRY_COMPARE(browser_->SelectedElementTag(), QString("A"));
  QVERIFY(browser_->SetDesignMode(false));
  // The clicks reach the window in order: only the one made after editing is followed.
  ClickAt("#b");
  // Only the click made after editing ends reaches BeforeNavigate2.
  QTRY_COMPARE(asked.size(), 1);
  QCOMPARE(asked[0], QString("quor:6"));
}

void BrowserTest::PageScriptsDoNotRun() {
  Load(WritePage("script.htm",
                 "<html><head><title>Quiet</title><script>document.title='ran';</script></head>"
                 "<body onload=\"document.title='loaded'\"><p>x</p></body></html>"));
  // The inline script and the onload handler would each change the title; it stays as written.
  QCOMPARE(browser_->Title(), QString("Quiet"));
  // The page's own world runs nothing; the adapter's world does.
  QVERIFY(!browser_->RunInPageWorld("1 + 1").isValid());
  QCOMPARE(browser_->Evaluate("1 + 1").toInt(), 2);
}

void BrowserTest::SlowScriptCallEndsWithMessage() {
  Load(WritePage("blank.htm", "<html><body></body></html>"));
  // A 300 ms limit against a 2500 ms busy loop.
  browser_->SetScriptTimeoutMs(300);
  QElapsedTimer clock;
  clock.start();
  const QVariant v =
      browser_->Evaluate("(function(){var t=Date.now();while(Date.now()-t<2500){}return 5;})()");
  // The call gives up near 300 ms, long before the loop's 2500 ms.
  QVERIFY(clock.elapsed() < 2000);
  QVERIFY(!v.isValid());
  QVERIFY(browser_->LastCallFailed());
  // Exactly one warning for the one call that timed out.
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0].kind, MessageKind::kWarning);
  QCOMPARE(shown_[0].text, QString("The browser did not answer in time."));
  QCOMPARE(browser_->PendingCalls(), 0);
  // Once the engine is free again the calls work as before.
  browser_->SetScriptTimeoutMs(quor::kScriptTimeoutMs);
  // The busy loop may still be running in the engine (about 2200 ms left); with the 10 second
  // limit back, this call waits for it and succeeds.
  QCOMPARE(browser_->Evaluate("3").toInt(), 3);
  QVERIFY(!browser_->LastCallFailed());
}

void BrowserTest::FindInPageHonoursOptions() {
  Load(WritePage("find.htm",
                 "<html><body><p>Alpha beta</p><p>alpha <b>gam</b>ma alphabet</p></body></html>"));
  FindOptions top{.from_top = true};
  // Matches of "alpha" in any case: "Alpha", then "alpha", then the start of "alphabet"; from the
  // top the first is found.
  QVERIFY(browser_->FindInPage("alpha", top));
  QCOMPARE(browser_->SelectedText(), QString("Alpha"));
  // Find again from the top finds the first one again; from the selection, the next.
  QVERIFY(browser_->FindInPage("ALPHA", top));
  QCOMPARE(browser_->SelectedText(), QString("Alpha"));
  // From the selection, the second match.
  QVERIFY(browser_->FindInPage("alpha"));
  QCOMPARE(browser_->SelectedHtml(), QString("alpha"));
  // A match across elements.
  QVERIFY(browser_->FindInPage("gamma"));
  QCOMPARE(browser_->SelectedText(), QString("gamma"));
  QVERIFY(browser_->FindInPage("alpha"));
  // After the third match, at the start of "alphabet", there is no other; the selection stays on
  // it.
  QVERIFY(!browser_->FindInPage("alpha"));
  QCOMPARE(browser_->SelectedText(), QString("alpha"));  // the last match stays selected

  // Whole words skip "alphabet"; match case skips "Alpha".
  FindOptions whole{.whole_word = true, .from_top = true};
  // Whole words skip "alphabet": the first and the second match are found, and a third search
  // fails.
  QVERIFY(browser_->FindInPage("alpha", whole));
  whole.from_top = false;
  QVERIFY(browser_->FindInPage("alpha", whole));
  QVERIFY(!browser_->FindInPage("alpha", whole));
  FindOptions exact{.match_case = true, .from_top = true};
  // With case matched only "Alpha" is found, and no match follows it.
  QVERIFY(browser_->FindInPage("Alpha", exact));
  exact.from_top = false;
  QVERIFY(!browser_->FindInPage("Alpha", exact));

  // Backwards from the end finds the last one first.
  FindOptions back{.backwards = true, .from_top = true};
  // Backwards from the bottom: "alphabet" first, then the second match, then "Alpha", then no
  // more.
  QVERIFY(browser_->FindInPage("alpha", back));
  back.from_top = false;
  QVERIFY(browser_->FindInPage("alpha", back));
  QVERIFY(browser_->FindInPage("alpha", back));
  QCOMPARE(browser_->SelectedText(), QString("Alpha"));
  QVERIFY(!browser_->FindInPage("alpha", back));
  QVERIFY(!browser_->FindInPage("missing", top));
}

void BrowserTest::TableHelpersChangeTheRightTable() {
  Load(WritePage("tables.htm",
                 "<html><body><table id=outer><tr><td>A1</td><td>B1</td><td>C1</td></tr>"
                 "<tr><td><table id=inner><tr><td>in</td></tr></table></td><td>B2</td></tr>"
                 "</table><p>outside</p></body></html>"));
  // Tables in document order: the outer table (0) starts before the inner one (1).
  QCOMPARE(browser_->TableCount(), 2);
  QVERIFY(browser_->FindInPage("outside", FindOptions{.from_top = true}));
  // "outside" is in no table.
  QCOMPARE(browser_->CaretTable(), -1);
  QVERIFY(browser_->FindInPage("in", FindOptions{.whole_word = true, .from_top = true}));
  // The innermost table around the selection is the inner one.
  QCOMPARE(browser_->CaretTable(), 1);
  QVERIFY(browser_->FindInPage("B1", FindOptions{.from_top = true}));
  QCOMPARE(browser_->CaretTable(), 0);

  // The inner table's row does not count as a row of the outer one.
  QCOMPARE(browser_->TableRowCount(0), 2);
  QCOMPARE(browser_->TableCellCount(0, 0), 3);
  QCOMPARE(browser_->TableCellCount(0, 1), 2);
  // No row 5: -1.
  QCOMPARE(browser_->TableCellCount(0, 5), -1);
  QVERIFY(browser_->TableAppendRow(0, {"A3", "B3", "C3"}));
  QCOMPARE(browser_->TableRowCount(0), 3);
  QCOMPARE(browser_->TableCellText(0, 2, 1), QString("B3"));
  // One entry for three rows: row 0 gets "D1" as its fourth cell; rows 1 and 2 get "&nbsp;", which
  // reads as U+00A0.
  QVERIFY(browser_->TableAppendColumn(0, {"D1"}));
  QCOMPARE(browser_->TableCellText(0, 0, 3), QString("D1"));
  QCOMPARE(browser_->TableCellText(0, 1, 2), QString("\u00a0"));
  // Row 1 goes back from 3 to 2 cells.
  QVERIFY(browser_->TableDeleteLastCell(0, 1));
  QCOMPARE(browser_->TableCellCount(0, 1), 2);
  QVERIFY(browser_->TableDeleteLastRow(0));
  QCOMPARE(browser_->TableRowCount(0), 2);
  // Row 0 goes back from 4 to 3 cells.
  QVERIFY(browser_->TableDeleteLastColumn(0));
  QCOMPARE(browser_->TableCellCount(0, 0), 3);
  QCOMPARE(browser_->TableRowCount(1), 1);  // the inner table is untouched
  // There is no table 7, so nothing is done.
  QVERIFY(!browser_->TableAppendRow(7, {"x"}));
}

void BrowserTest::StyleSheetRulesApplyAndRefusalIsReported() {
  Load(WritePage("blank.htm", "<html><body><table><tr><td id=c>x</td></tr></table></body></html>"));
  // All three rules go in, so -1; the computed styles below show they apply.
  QCOMPARE(browser_->AddStyleSheet({{"BODY", "background-color:#ff0000"},
                                    {"BODY", "font-family:Arial"},
                                    {"TD", "font-size:21px"}}),
           -1);
  QCOMPARE(browser_->Evaluate("getComputedStyle(document.body).backgroundColor").toString(),
           QString("rgb(255, 0, 0)"));
  QCOMPARE(browser_->Evaluate("getComputedStyle(document.getElementById('c')).fontSize").toString(),
           QString("21px"));
  // A declaration the browser does not understand is refused; the rules before it stay.
  QCOMPARE(browser_->AddStyleSheet({{"BODY", "color:#00ff00"}, {"BODY", "font-size:hugepx"}}), 1);
  QCOMPARE(browser_->Evaluate("getComputedStyle(document.body).color").toString(),
           QString("rgb(0, 255, 0)"));
  // A selector the browser cannot parse is refused at once.
  QCOMPARE(browser_->AddStyleSheet({{"<<bad", "color:red"}}), 0);
  // The style stays when the body is replaced.
  QVERIFY(browser_->SetBodyHtml("<p>new</p>"));
  QCOMPARE(browser_->Evaluate("getComputedStyle(document.body).backgroundColor").toString(),
           QString("rgb(255, 0, 0)"));
}

void BrowserTest::PrintToPdfWritesFile() {
  Load(WritePage("print.htm", "<html><body><h1>Printed page</h1></body></html>"));
  const QString pdf = dir_->filePath("out.pdf");
  QVERIFY(browser_->PrintToPdf(pdf));
  QFile f(pdf);
  QVERIFY(f.open(QIODevice::ReadOnly));
  // Only the first five bytes are checked, for the PDF signature.
  QVERIFY(f.read(5) == "%PDF-");
}

void BrowserTest::SaveAsWritesDocumentHtml() {
  // A page in the notebook's single-byte encoding is saved as UTF-8 and says so.
  const QString page = dir_->filePath("save.htm");
  QFile in(page);
  QVERIFY(in.open(QIODevice::WriteOnly));
  // The char overload writes the bytes as they are, in the encoding the page declares, not as
  // UTF-8.
  in.write(
      "<html><head><meta charset=\"windows-1252\"><title>T</title></head>"
      "<body><p>caf\xe9</p></body></html>");
  in.close();
  Load(page);
  const QString path = dir_->filePath("saved.htm");
  QString error;
  QVERIFY(browser_->SaveAs(path, &error));
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QString saved = QString::fromUtf8(f.readAll());
  // The test expects the saved text to hold the character in UTF-8 and the declaration to be
  // replaced by utf-8.
  QVERIFY(saved.contains("<p>caf\u00e9</p>"));
  QVERIFY(saved.contains("<meta charset=\"utf-8\">"));
  QVERIFY(!saved.contains("windows-1252"));

  // Writing into a folder that does not exist fails and gives a reason.
  QVERIFY(!browser_->SaveAs(dir_->filePath("no such dir/x.htm"), &error));
  QVERIFY(!error.isEmpty());
}

void BrowserTest::HoveringLinkChangesStatusText() {
  Load(WritePage(
      "hover.htm",
      "<html><body style=\"margin:0\"><a id=l href=\"quor:7\" style=\"font-size:40px\">seven</a>"
      "<p style=\"height:300px\">x</p></body></html>"));
  QSignalSpy status(browser_.get(), &Browser::StatusTextChange);
  const QRect r = browser_->ElementRect("#l");
  // Moves the mouse onto the link; QTRY waits for the status text, and the last text must be the
  // link's address.
  QTest::mouseMove(browser_->InputWidget(), r.center());
  QTRY_VERIFY(!status.isEmpty());
  QCOMPARE(status.last()[0].toString(), QString("quor:7"));
}

void BrowserTest::SetFocusRaisesGotFocus() {
  Load(WritePage("blank.htm", "<html><body><p>x</p></body></html>"));
  // A second widget that can take focus, so that giving the view focus is a real change.
  QWidget other(browser_.get());
  other.setFocusPolicy(Qt::StrongFocus);
  other.show();
  browser_->activateWindow();
  // Focus events need an active window.
  QVERIFY(QTest::qWaitForWindowActive(browser_.get()));
  other.setFocus();
  QTRY_VERIFY(other.hasFocus());
  QSignalSpy focus(browser_.get(), &Browser::GotFocus);
  browser_->SetFocus();
  // Exactly one GotFocus for the one SetFocus.
  QTRY_COMPARE(focus.count(), 1);
}

void BrowserTest::RefreshReloadsDocumentFromDisk() {
  const QString path = WritePage("list.htm", "<html><body><p>old</p></body></html>");
  Load(path);
  // The file changes on disk after the load, so only a real reload shows "new".
  WritePage("list.htm", "<html><body><p>new</p></body></html>");
  QSignalSpy before(browser_.get(), &Browser::BeforeNavigate2);
  QSignalSpy complete(browser_.get(), &Browser::NavigateComplete2);
  QVERIFY(browser_->ExecCommand("Refresh"));
  QVERIFY(browser_->WaitUntilReady());
  QCOMPARE(complete.count(), 1);
  // A reload raises no BeforeNavigate2 but ends with NavigateComplete2.
  QCOMPARE(before.count(), 0);  // a reload is no new navigation
  QCOMPARE(browser_->BodyHtml(), QString("<p>new</p>"));
}

void BrowserTest::CancelledPrintDialogPrintsNothing() {
  Load(WritePage("print.htm", "<html><body><p>x</p></body></html>"));
  QString title;
  // Queued with no delay, so it runs inside Print's dialog loop; QTRY polls until the modal dialog
  // is up, then Escape cancels it.
  QTimer::singleShot(0, this, [&title] {
    QWidget* dialog = nullptr;
    QTRY_VERIFY((dialog = QApplication::activeModalWidget()) != nullptr);
    title = dialog->windowTitle();
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  QVERIFY(!browser_->Print(browser_.get()));
  // A title was read, so a dialog really opened before the cancel.
  QVERIFY(!title.isEmpty());
  // A cancel shows no message.
  QVERIFY(shown_.isEmpty());
}

int main(int argc, char** argv) {
  // The scheme is registered before QApplication, as the header requires for "quor:" clicks to
  // reach BeforeNavigate2.
  Browser::RegisterSchemes();
  // Qt WebEngine needs OpenGL contexts shared, set before the QApplication is created.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  BrowserTest test;
  // Runs every private slot of BrowserTest with init and cleanup around each.
  return QTest::qExec(&test, argc, argv);
}

#include "browser_qtest.moc"
