// The formatting commands of the toolbar and the Format and Insert menus in the real window and
// browser engine, offscreen: each command on a selection, the engine's Undo after it, text
// colour through the colour dialog, absolute position, and pasted HTML that must stay inert.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDateTime>
#include <QMimeData>
#include <QStandardPaths>
#include <QTest>

#include "editor/core/edit_state.h"
#include "editor/format_commands.h"
#include "mainwindow/browser.h"
#include "mainwindow/window_qtest_util.h"

using quor::Browser;
using quor::FindOptions;
using quor::testing::WhenModal;

namespace {

// Every test edits this one stored page. Its text is also the default body that Select puts back
// before a command.
constexpr char kPage[] = "<p>alpha beta gamma</p>";

}  // namespace

// Each test function, and each data row, gets a fresh window and data file from init and loses
// them in cleanup, so nothing carries over between rows.
class FormatTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void CommandOnSelection_data();
  void CommandOnSelection();
  void KeysOfBoldItalicUnderline_data();
  void KeysOfBoldItalicUnderline();
  void TextColorThroughDialog_data();
  void TextColorThroughDialog();
  void InsertDateAndTime();
  void AbsolutePositionToggles();
  void PastedHostileHtmlIsNotStored();
  void HostileHtmlIsNotStoredOnDone();

 private:
  void EditPage();
  // Sets the body being edited and selects `word` (or, with `caret`, puts the caret before it).
  void Select(const QString& body, const QString& word, bool caret);
  void Trigger(const QString& name);
  Browser& Web() { return *fixture_.form->Web1; }

  quor::testing::WindowFixture fixture_;
  // The record id of the stored page, set in init's database callback and read by EditPage.
  int32_t page_ = 0;
};

void FormatTest::init() {
  // The page is stored before the window starts, so it is already in the data file when the window
  // opens.
  fixture_.SetUp(
      [this](quor::QuorDB& db) { page_ = quor::testing::StorePage(db, "Notes", kPage); });
  QVERIFY(fixture_.Start());
}

void FormatTest::cleanup() { fixture_.TearDown(); }

void FormatTest::EditPage() {
  // EditPage checks both the editing state and design mode, because Run ignores every formatting
  // command unless the state is editing.
  fixture_.form->rdrec(page_, true);
  Trigger(QString::fromLatin1(quor::kHereCommand));
  QCOMPARE(fixture_.form->EditState, quor::kEditEditing);
  QVERIFY(Web().DesignMode());
}

void FormatTest::Select(const QString& body, const QString& word, bool caret) {
  // The body is put in through the engine's editing, as a paste would, so its Undo stops there.
  QVERIFY(Web().SelectAll());
  // The engine's results are polled for with QTRY rather than read at once. The body must read
  // back exactly as given for the expected strings to hold.
  QVERIFY(Web().ExecCommand(QStringLiteral("InsertHTML"), body));
  QTRY_COMPARE(Web().BodyHtml(), body);
  if (word.isEmpty()) {
    // An empty word leaves the caret at the start of the body, with nothing selected.
    Web().CollapseSelection(true);
    return;
  }
  // Searching from the top selects the first occurrence, which is the only one in each row's body.
  QVERIFY(Web().FindInPage(word, FindOptions{.from_top = true}));
  if (caret) QVERIFY(Web().CollapseSelection(true));
}

void FormatTest::Trigger(const QString& name) {
  QAction* action = fixture_.form->Action(name);
  // A missing or disabled action fails here, instead of trigger() silently doing nothing.
  QVERIFY2(action, qPrintable(name));
  QVERIFY2(action->isEnabled(), qPrintable(name));
  action->trigger();
}

void FormatTest::CommandOnSelection_data() {
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("word");  // selected; empty: the caret at the start
  QTest::addColumn<bool>("caret");    // only the caret, before the word
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("expected");
  const QString page = QString::fromLatin1(kPage);
  QTest::newRow("bold") << page << "beta" << false << "tbBold"
                        << "<p>alpha <b>beta</b> gamma</p>";
  QTest::newRow("italic") << page << "beta" << false << "tbItalic"
                          << "<p>alpha <i>beta</i> gamma</p>";
  QTest::newRow("underline") << page << "beta" << false << "tbUnderline"
                             << "<p>alpha <u>beta</u> gamma</p>";
  QTest::newRow("numbers") << page << "beta" << false << "tbNumbers"
                           << "<p><ol><li>alpha beta gamma</li></ol></p>";
  QTest::newRow("bullets") << page << "beta" << false << "tbBullets"
                           << "<p><ul><li>alpha beta gamma</li></ul></p>";
  QTest::newRow("indent") << page << "beta" << false << "tbIndent"
                          << "<blockquote style=\"margin: 0 0 0 40px; border: none; padding: "
                             "0px;\"><p>alpha beta gamma</p></blockquote>";
  QTest::newRow("outdent") << "<ul><li>alpha beta gamma</li></ul>"
                           << "beta" << false << "tbOutdent"
                           << "alpha beta gamma";
  QTest::newRow("centre") << page << "beta" << false << "tbCenter"
                          << "<p style=\"text-align: center;\">alpha beta gamma</p>";
  QTest::newRow("right") << page << "beta" << false << "tbRightJustify"
                         << "<p style=\"text-align: right;\">alpha beta gamma</p>";
  QTest::newRow("left") << "<p style=\"text-align: right;\">alpha beta gamma</p>"
                        << "beta" << false << "tbLeftJustify"
                        << "<p style=\"text-align: left;\">alpha beta gamma</p>";
  QTest::newRow("highlight") << page << "beta" << false << "mnuFormatHighlight"
                             << "<p>alpha <span style=\"background-color: rgb(255, 255, "
                                "128);\">beta</span> gamma</p>";
  QTest::newRow("remove highlight")
      << page << "beta" << false << "mnuFormatRemoveHighlight"
      << "<p>alpha <span style=\"background-color: white;\">beta</span> gamma</p>";
  QTest::newRow("subscript") << page << "beta" << false << "mnuFormatSubscript"
                             << "<p>alpha <sub>beta</sub> gamma</p>";
  // A word at the end of the paragraph checks that the wrap also works with no text after it.
  QTest::newRow("subscript at the end") << page << "gamma" << false << "mnuFormatSubscript"
                                        << "<p>alpha beta <sub>gamma</sub></p>";
  QTest::newRow("superscript") << page << "beta" << false << "mnuFormatSuperscript"
                               << "<p>alpha <sup>beta</sup> gamma</p>";
  QTest::newRow("remove formatting") << "<p>alpha <b><i>beta</i></b> gamma</p>"
                                     << "beta" << false << "mnuFormatRemoveFormatting"
                                     << "<p>alpha beta gamma</p>";
  QTest::newRow("line break") << page << "beta" << true << "mnuInsertLineBreak"
                              << "<p>alpha <br>beta gamma</p>";
  // The engine writes the spaces beside a line break it puts in as "&nbsp;" (they part words
  // as spaces do).
  QTest::newRow("line break for selection") << page << "beta" << false << "mnuInsertLineBreak"
                                            << "<p>alpha&nbsp;<br>&nbsp;gamma</p>";
}

// Each command changes the page as the table says, and the engine's own Undo (Ctrl+Z, as the
// user presses it) takes it back.
void FormatTest::CommandOnSelection() {
  QFETCH(QString, body);
  QFETCH(QString, word);
  QFETCH(bool, caret);
  QFETCH(QString, command);
  QFETCH(QString, expected);
  EditPage();
  Select(body, word, caret);
  Trigger(command);
  QTRY_COMPARE(Web().BodyHtml(), expected);
  // Ctrl+Z goes to the engine's input widget, so the undo is the engine's own and not an
  // application command.
  QTest::keyClick(Web().InputWidget(), Qt::Key_Z, Qt::ControlModifier);
  // Undo must restore the body exactly as Select set it, because that insert was the previous undo
  // step.
  QTRY_COMPARE(Web().BodyHtml(), body);
}

void FormatTest::KeysOfBoldItalicUnderline_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("tag");
  QTest::newRow("Ctrl+B") << int(Qt::Key_B) << "b";
  QTest::newRow("Ctrl+I") << int(Qt::Key_I) << "i";
  QTest::newRow("Ctrl+U") << int(Qt::Key_U) << "u";
}

void FormatTest::KeysOfBoldItalicUnderline() {
  QFETCH(int, key);
  QFETCH(QString, tag);
  EditPage();
  Select(QString::fromLatin1(kPage), QStringLiteral("beta"), false);
  // The keys are pressed in the engine's widget rather than through Trigger. The result must match
  // the toolbar's bold, italic and underline rows.
  QTest::keyClick(Web().InputWidget(), Qt::Key(key), Qt::ControlModifier);
  QTRY_COMPARE(Web().BodyHtml(), QStringLiteral("<p>alpha <%1>beta</%1> gamma</p>").arg(tag));
}

void FormatTest::TextColorThroughDialog_data() {
  QTest::addColumn<QString>("body");
  QTest::addColumn<QColor>("color");  // invalid: the dialog is cancelled
  QTest::addColumn<QString>("expected");
  const QString page = QString::fromLatin1(kPage);
  // The chosen colour reaches the page as a font tag carrying the lowercase hex value that
  // HtmlColor produced.
  QTest::newRow("red") << page << QColor(255, 0, 0)
                       << "<p>alpha <font color=\"#ff0000\">beta</font> gamma</p>";
  QTest::newRow("blue") << page << QColor(0, 0, 255)
                        << "<p>alpha <font color=\"#0000ff\">beta</font> gamma</p>";
  // Black is the text's own colour: on red text the engine drops the red.
  QTest::newRow("black") << "<p>alpha <font color=\"#ff0000\">beta</font> gamma</p>"
                         << QColor(0, 0, 0) << page;
  // Cancelling must leave the body unchanged and, as the test's last check confirms, show no
  // message.
  QTest::newRow("cancelled") << page << QColor() << page;
}

void FormatTest::TextColorThroughDialog() {
  QFETCH(QString, body);
  QFETCH(QColor, color);
  QFETCH(QString, expected);
  EditPage();
  Select(body, QStringLiteral("beta"), false);
  bool asked = false;
  // The callback ignores any modal that is not a QColorDialog. The asked flag records that the
  // colour dialog itself appeared.
  WhenModal([&asked, color](QWidget* modal) {
    auto* dialog = qobject_cast<QColorDialog*>(modal);
    if (!dialog) return;
    asked = true;
    if (color.isValid()) {
      dialog->setCurrentColor(color);
      dialog->accept();
    } else {
      dialog->reject();
    }
  });
  Trigger(QStringLiteral("tbColor"));
  QVERIFY(asked);
  QTRY_COMPARE(Web().BodyHtml(), expected);
  // fixture_.shown must stay empty, so neither a chosen nor a cancelled colour shows a message.
  // Summary describes what appeared if one did.
  QVERIFY2(fixture_.shown.isEmpty(), fixture_.Summary());
}

void FormatTest::InsertDateAndTime() {
  EditPage();
  Select(QString::fromLatin1(kPage), QStringLiteral("beta"), false);
  // now is read before the trigger, so the expected date matches the inserted one unless midnight
  // passes in between.
  const QDateTime now = QDateTime::currentDateTime();
  Trigger(QStringLiteral("mnuInsertDate"));
  const QString date = quor::FormatCommands::DateInsertText(now, false);
  QVERIFY(!date.isEmpty());
  // The inserted date replaced the selected beta. It is compared escaped because Run escapes it
  // before inserting.
  QTRY_COMPARE(Web().BodyHtml(), QStringLiteral("<p>alpha %1 gamma</p>").arg(date.toHtmlEscaped()));

  // This time only the caret sits before beta, so the date and time go in before it and beta
  // stays.
  Select(QString::fromLatin1(kPage), QStringLiteral("beta"), true);
  Trigger(QStringLiteral("mnuInsertDateTime"));
  const QString body = Web().BodyHtml();
  // The date, a space, then the time in the locale's long form (seconds may have ticked on).
  QVERIFY2(body.startsWith(QStringLiteral("<p>alpha ") + date.toHtmlEscaped() + " "),
           qPrintable(body));
  QVERIFY2(body.endsWith(QStringLiteral("beta gamma</p>")), qPrintable(body));
}

void FormatTest::AbsolutePositionToggles() {
  EditPage();
  // Nothing selected: nothing happens.
  Select(QString::fromLatin1(kPage), QString(), false);
  Trigger(QStringLiteral("mnuFormatAbsolute"));
  // QCOMPARE rather than QTRY is enough here, because AbsolutePosition returns before any engine
  // call when the command is not enabled.
  QCOMPARE(Web().BodyHtml(), QString::fromLatin1(kPage));

  // The element has an id so that ElementRect can find it with the #s selector after it moves.
  Select(QStringLiteral("<p>alpha <span id=\"s\">beta</span> gamma</p>"), QStringLiteral("beta"),
         false);
  Trigger(QStringLiteral("mnuFormatAbsolute"));
  QTRY_VERIFY(Web().BodyHtml().contains(QStringLiteral("position: absolute")));
  // Positioned, it can be dragged about with the mouse.
  const QRect before = Web().ElementRect(QStringLiteral("#s"));
  QVERIFY(!before.isEmpty());
  QWidget* input = Web().InputWidget();
  // Press, move and release from the element's centre drag it by (50, 30), so its top-left must
  // move by exactly that offset.
  QTest::mousePress(input, Qt::LeftButton, Qt::NoModifier, before.center());
  QTest::mouseMove(input, before.center() + QPoint(50, 30));
  QTest::mouseRelease(input, Qt::LeftButton, Qt::NoModifier, before.center() + QPoint(50, 30));
  QTRY_COMPARE(Web().ElementRect(QStringLiteral("#s")).topLeft(),
               before.topLeft() + QPoint(50, 30));
  // The second use returns it to the flow.
  QVERIFY(Web().FindInPage(QStringLiteral("beta"), FindOptions{.from_top = true}));
  Trigger(QStringLiteral("mnuFormatAbsolute"));
  QTRY_VERIFY(!Web().BodyHtml().contains(QStringLiteral("absolute")));
}

namespace {

// Markup with event handlers, a script link, a script element and a frame, which are the parts
// ExpectInert looks for. Around them sit plain text and an image source that must survive.
constexpr char kHostile[] =
    "<p onclick=\"steal()\">pasted <a href=\"javascript:alert(1)\">link</a>"
    "<img src=\"a.png\" onerror=\"steal()\"></p><script>steal()</script>"
    "<iframe src=\"http://example.com/\"></iframe>";

// The page's record as the data file holds it now (its newest copy).
QByteArray NewestCopy(const QString& data_dir) {
  const QByteArray data = quor::testing::ReadBytes(data_dir + "quor.qdb");
  const qsizetype at = data.lastIndexOf("pasted");
  // The slice starts at the last "\nR" before the last "pasted" and takes up to 4096 bytes. With
  // no "pasted" in the file the result is empty, so the callers' contains checks fail.
  return at < 0 ? QByteArray() : data.mid(data.lastIndexOf("\nR", at), 4096);
}

void ExpectInert(const QByteArray& html) {
  // The HTML is lowercased first, so handler names written in any case also fail the check.
  for (const char* bad : {"onclick", "onerror", "javascript:", "<script", "steal", "<iframe"}) {
    QVERIFY2(!html.toLower().contains(bad), html.constData());
  }
}

}  // namespace

void FormatTest::PastedHostileHtmlIsNotStored() {
  EditPage();
  Select(QString::fromLatin1(kPage), QStringLiteral("beta"), false);
  // The clipboard takes ownership of the mime data, so it is not deleted here.
  auto* mime = new QMimeData;
  mime->setHtml(QString::fromLatin1(kHostile));
  mime->setText(QStringLiteral("pasted link"));
  QGuiApplication::clipboard()->setMimeData(mime);
  // Ctrl+V in the engine's widget pastes as a user would. The view is checked before Done, so the
  // paste must already be cleaned on its way in.
  QTest::keyClick(Web().InputWidget(), Qt::Key_V, Qt::ControlModifier);
  QTRY_VERIFY(Web().BodyHtml().contains(QStringLiteral("pasted")));
  ExpectInert(Web().BodyHtml().toUtf8());
  // The image itself survives, and only its handler is gone.
  QVERIFY(Web().BodyHtml().contains(QStringLiteral("a.png")));

  // Done leaves editing and stores the page. The record on disk is checked, not only the view.
  Trigger(QString::fromLatin1(quor::kDoneCommand));
  QCOMPARE(fixture_.form->EditState, quor::kEditReady);
  const QByteArray stored = NewestCopy(fixture_.DataDir());
  QVERIFY(stored.contains("pasted"));
  ExpectInert(stored);
}

// What the view holds when Done is pressed is cleaned again before it is stored, however it
// came into the page.
void FormatTest::HostileHtmlIsNotStoredOnDone() {
  EditPage();
  // SetBodyHtml puts the markup straight into the view, bypassing the paste path. The next check
  // confirms the handler is still there before Done.
  QVERIFY(Web().SetBodyHtml(QString::fromLatin1(kHostile)));
  QVERIFY(Web().BodyHtml().contains(QStringLiteral("onclick")));
  Trigger(QString::fromLatin1(quor::kDoneCommand));
  QCOMPARE(fixture_.form->EditState, quor::kEditReady);
  const QByteArray stored = NewestCopy(fixture_.DataDir());
  // The text and the image must still be stored, so the cleaning keeps the content and drops only
  // the handlers, script and frame.
  QVERIFY(stored.contains("pasted"));
  QVERIFY(stored.contains("a.png"));
  ExpectInert(stored);
  QVERIFY2(fixture_.shown.isEmpty(), fixture_.Summary());
}

int main(int argc, char** argv) {
  QTemporaryDir home;
  // HOME and the XDG folders point into a temporary directory, with test mode on, so the run reads
  // and writes no real user settings or data.
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  Browser::RegisterSchemes();
  // Qt requires this attribute to be set before the QApplication is created, so it comes before
  // the app is built.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  FormatTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "format_qtest.moc"
