// Page > Options, Format > Quick Font, Format > Font and Search > Find On This Page in the real
// window and browser engine, offscreen, on a notebook made in a temporary directory. Dialogs are
// answered through qApp->activeModalWidget(), message boxes through the message seam.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "editor/core/edit_state.h"
#include "editor/page_style.h"
#include "mainwindow/browser.h"
#include "mainwindow/core/reminder_files.h"
#include "mainwindow/mainform.h"
#include "mainwindow/window_qtest_util.h"
#include "mainwindow/quorw.h"
#include "search/core/reindex.h"
#include "store/quordb.h"
#include "tools/notebook_create.h"

using quor::MainForm;
using quor::MessageKind;

namespace {

// One message passed to the test's message sink, stored in the order the messages arrived.
struct Shown {
  MessageKind kind;
  QString text;
};

// The page text has "alpha" three times in two cases, one of them inside a table cell. This lets
// the tests check that the page style reaches td elements and that Find moves into the table.
constexpr char kTablePage[] =
    "<p>Alpha beta alpha</p><table><tbody><tr><td>cell alpha</td></tr></tbody></table>";

// Runs `act` on the next modal dialog as soon as it is open; the dialog must close itself
// through what `act` does.
void OnDialog(std::function<void(QWidget*)> act) {
  // The lambda captures the shared pointer to itself, so each rescheduled timer can copy it and
  // the function outlives this call.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, poll] {
    QWidget* dialog = qApp->activeModalWidget();
    // Trigger blocks in the dialog's exec(), so these timers fire inside the dialog's own event
    // loop. Until the dialog is visible, the check is repeated every 10 ms.
    if (!dialog || !dialog->isVisible()) {
      QTimer::singleShot(10, *poll);
      return;
    }
    act(dialog);
  };
  // This only queues the first check, so OnDialog must be called before the action that opens the
  // dialog.
  QTimer::singleShot(0, *poll);
}

// Looks a widget up by object name and returns null when none matches.
template <typename T>
T* Child(QWidget* dialog, const char* name) {
  return dialog->findChild<T*>(QString::fromLatin1(name));
}

// A missing button is skipped without a failure. A wrong name then shows up as a dialog that never
// closes, or as later comparisons that fail.
void Click(QWidget* dialog, const char* name) {
  QPushButton* button = Child<QPushButton>(dialog, name);
  if (button) button->click();
}

}  // namespace

class PageStyleTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void DefaultStyleWithoutSettings();
  void OptionsOkReshowsPageAtOnce();
  void OptionsResetThenCancelGivesDefaults();
  void RefusedStyleWarns();
  void StyleShowsAfterHereAndDone();
  void QuickFont_data();
  void QuickFont();
  void FontDialogSizesAndStyles_data();
  void FontDialogSizesAndStyles();
  void FindAndFindNext();
  void FindOnListPageAndTextKept();

 private:
  MainForm* Start();
  // Shows the notebook page with key rn in the form's browser.
  void Show(int32_t rn) { form_->rdrec(rn, true); }
  void Trigger(const char* name);
  QString Computed(const char* selector, const char* property);
  QByteArray Summary() const;

  // A fresh directory is made for each test in init and dropped in cleanup, which removes the
  // notebook made there.
  std::unique_ptr<QTemporaryDir> root_;
  QString data_file_;
  std::unique_ptr<MainForm> form_;
  QList<Shown> shown_;
  // Keys of the two pages that init adds to the notebook.
  int32_t table_ = 0, long_ = 0;
};

// Runs before every test function, so each one starts from the same new notebook with no settings
// file.
void PageStyleTest::init() {
  root_ = std::make_unique<QTemporaryDir>();
  QVERIFY(root_->isValid());
  shown_.clear();
  // Messages are recorded rather than shown, so they neither block the test nor go unnoticed.
  quor::SetMessageSink([this](MessageKind kind, const QString& text) {
    shown_.append({kind, text});
    return false;
  });
  // The trailing slash matters, because file names such as "quor" are appended straight to this
  // path.
  const std::string data = (root_->filePath("data") + "/").toStdString();
  quor::CreateNotebook(data);
  {
    quor::QuorDB db;
    db.OpenQuor(data + "quor", true);
    db.AddNew();
    db.SetTitle("Table page");
    db.SetText(kTablePage);
    db.Update();
    table_ = db.Key();
    std::string text;
    // The 200 filler paragraphs push the last line far below the first screen, which the Find test
    // uses to check scrolling.
    for (int i = 0; i < 200; ++i) text += "<p>filler line " + std::to_string(i) + "</p>";
    text += "<p>the wombat at the end</p>";
    db.AddNew();
    db.SetTitle("Long page");
    db.SetText(text);
    db.Update();
    long_ = db.Key();
    db.CloseQuor();
  }
  // The word index is rebuilt after the two pages are added, so the index covers them.
  quor::RebuildWordIndex(data, QUOR_BIN_DIR "/");
  quor::WriteReminders(data, quor::LocalToday(), {});
  data_file_ = root_->filePath("datadir.kzd");
  QFile f(data_file_);
  QVERIFY(f.open(QIODevice::WriteOnly));
  // Writes the data file that StartWindow reads: a number line, then the quoted data directory
  // with its trailing slash, each ended by CRLF.
  f.write("231\r\n\"" + root_->filePath("data").toUtf8() + "/\"\r\n");
}

void PageStyleTest::cleanup() {
  // Clears any chooser a test installed, so the next test gets the system dialog again.
  quor::SetFontChooser({});
  if (form_) {
    // The window is closed while the message sink and the temporary directory still exist, because
    // closing writes quor.ini into that directory.
    form_->close();
    form_.reset();
  }
  quor::SetMessageSink({});
  root_.reset();
}

MainForm* PageStyleTest::Start() {
  return quor::testing::StartWindow(form_, data_file_) ? form_.get() : nullptr;
}

// Fails with the action's name when the action is missing or disabled, instead of a disabled
// trigger silently doing nothing.
void PageStyleTest::Trigger(const char* name) {
  QAction* action = form_->Action(QString::fromLatin1(name));
  QVERIFY2(action, name);
  QVERIFY2(action->isEnabled(), name);
  action->trigger();
}

// Reads a computed CSS value from the shown page, or an empty string when the selector matches
// nothing.
QString PageStyleTest::Computed(const char* selector, const char* property) {
  return form_->Web1
      ->Evaluate(QStringLiteral("(function(){var e=document.querySelector('%1');"
                                "return e?getComputedStyle(e).getPropertyValue('%2'):'';})()")
                     .arg(QString::fromLatin1(selector), QString::fromLatin1(property)))
      .toString();
}

// Joins the texts of all recorded messages with " | " for the failure text of the checks that
// expect none.
QByteArray PageStyleTest::Summary() const {
  QStringList all;
  for (const Shown& s : shown_) all << s.text;
  return all.join(" | ").toUtf8();
}

// ---------------------------------------------------------------------------------------------

void PageStyleTest::DefaultStyleWithoutSettings() {
  // With no quor.ini, the built-in defaults apply: verdana, arial at 12px on white.
  QVERIFY(!QFile::exists(root_->filePath("data/quor.ini")));
  QVERIFY(Start());
  Show(table_);
  QCOMPARE(Computed("body", "font-size"), QStringLiteral("12px"));
  QCOMPARE(Computed("td", "font-size"), QStringLiteral("12px"));
  QCOMPARE(Computed("body", "font-family"), QStringLiteral("verdana, arial"));
  QCOMPARE(Computed("body", "background-color"), QStringLiteral("rgb(255, 255, 255)"));
  QVERIFY2(shown_.isEmpty(), Summary().constData());
}

void PageStyleTest::OptionsOkReshowsPageAtOnce() {
  MainForm* form = Start();
  QVERIFY(form);
  Show(table_);
  QStringList opened_with;
  // The three boxes are read before they are changed, to check that the dialog opens with the
  // style in force.
  OnDialog([&](QWidget* dialog) {
    for (const char* box : {"txtFace", "txtSize", "txtColor"})
      opened_with << Child<QLineEdit>(dialog, box)->text();
    Child<QLineEdit>(dialog, "txtFace")->setText("courier new,monospace");
    Child<QLineEdit>(dialog, "txtSize")->setText("14");
    Child<QLineEdit>(dialog, "txtColor")->setText("#ffff80");
    Click(dialog, "cmdOK");
  });
  Trigger("mnuPageOptions");
  QCOMPARE(opened_with, (QStringList{"verdana,arial", "12", "white"}));
  QCOMPARE(form->settings.PageFace, std::string("courier new,monospace"));
  QCOMPARE(form->settings.PageFontSize, std::string("14"));
  QCOMPARE(form->settings.PageColor, std::string("#ffff80"));
  // PageSource is 2 here, while list pages show 1 in the tests below, so the notebook page itself
  // was shown again.
  QCOMPARE(form->PageSource, 2);
  QVERIFY(form->Web1->BodyHtml().contains("cell alpha"));
  QCOMPARE(Computed("body", "font-size"), QStringLiteral("14px"));
  QCOMPARE(Computed("td", "font-size"), QStringLiteral("14px"));
  QCOMPARE(Computed("td", "font-family"), QStringLiteral("\"courier new\", monospace"));
  QCOMPARE(Computed("body", "background-color"), QStringLiteral("rgb(255, 255, 128)"));
  QVERIFY2(shown_.isEmpty(), Summary().constData());

  // The settings file written at the end keeps the new style.
  form_->close();
  form_.reset();
  QFile ini(root_->filePath("data/quor.ini"));
  QVERIFY(ini.open(QIODevice::ReadOnly));
  // The face, size and colour are written as one line of quoted, comma-separated values ended by
  // CRLF.
  QVERIFY(ini.readAll().contains("\"courier new,monospace\",\"14\",\"#ffff80\"\r\n"));
}

void PageStyleTest::OptionsResetThenCancelGivesDefaults() {
  MainForm* form = Start();
  QVERIFY(form);
  // The settings are set directly instead of through the dialog, so that Reset has values to
  // replace.
  form->settings.PageFontSize = "20";
  form->settings.PageColor = "black";
  form->ShowRecent();  // a list page, so that the notebook page is shown on a new blank page
  Show(table_);
  QCOMPARE(Computed("body", "font-size"), QStringLiteral("20px"));
  QStringList after_reset;
  OnDialog([&](QWidget* dialog) {
    Child<QLineEdit>(dialog, "txtSize")->setText("30");
    // Reset is pressed after the size box was typed into, and it still puts all three boxes back
    // to their defaults.
    Click(dialog, "cmdReset");
    for (const char* box : {"txtFace", "txtSize", "txtColor"})
      after_reset << Child<QLineEdit>(dialog, box)->text();
    // Cancel after Reset keeps the defaults that Reset has already applied, as the checks below
    // show.
    Click(dialog, "cmdCancel");
  });
  Trigger("mnuPageOptions");
  QCOMPARE(after_reset, (QStringList{"verdana,arial", "12", "white"}));
  QCOMPARE(form->settings.PageFontSize, std::string("12"));
  QCOMPARE(Computed("body", "font-size"), QStringLiteral("12px"));
  QCOMPARE(Computed("body", "background-color"), QStringLiteral("rgb(255, 255, 255)"));

  // Cancel alone changes nothing.
  OnDialog([&](QWidget* dialog) {
    Child<QLineEdit>(dialog, "txtSize")->setText("30");
    Click(dialog, "cmdCancel");
  });
  Trigger("mnuPageOptions");
  QCOMPARE(form->settings.PageFontSize, std::string("12"));
  QCOMPARE(Computed("body", "font-size"), QStringLiteral("12px"));
}

void PageStyleTest::RefusedStyleWarns() {
  MainForm* form = Start();
  QVERIFY(form);
  Show(table_);
  OnDialog([&](QWidget* dialog) {
    // "big" is not a valid size, while the colour given with it is valid.
    Child<QLineEdit>(dialog, "txtSize")->setText("big");
    Child<QLineEdit>(dialog, "txtColor")->setText("#ffff80");
    Click(dialog, "cmdOK");
  });
  Trigger("mnuPageOptions");
  // A single warning is expected for the refused style, not one per field.
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0].kind, MessageKind::kWarning);
  QCOMPARE(shown_[0].text, QStringLiteral("Error in page options"));
  // The rules before the refused one stay.
  QCOMPARE(Computed("body", "background-color"), QStringLiteral("rgb(255, 255, 128)"));
  QCOMPARE(Computed("body", "font-family"), QStringLiteral("verdana, arial"));
}

// The style set in the settings must survive entering and leaving edit mode, checked on both body
// and td.
void PageStyleTest::StyleShowsAfterHereAndDone() {
  MainForm* form = Start();
  QVERIFY(form);
  form->settings.PageFontSize = "17";
  form->ShowRecent();
  Show(table_);
  QCOMPARE(Computed("td", "font-size"), QStringLiteral("17px"));
  Trigger("EditPage");
  QCOMPARE(form->EditState, quor::kEditEditing);
  QCOMPARE(Computed("body", "font-size"), QStringLiteral("17px"));
  QCOMPARE(Computed("td", "font-size"), QStringLiteral("17px"));
  Trigger("EditDone");
  QCOMPARE(form->EditState, quor::kEditReady);
  QCOMPARE(Computed("body", "font-size"), QStringLiteral("17px"));
  QCOMPARE(Computed("td", "font-size"), QStringLiteral("17px"));
  // And again on another page after a list page was shown in between.
  form->ShowRecent();
  QCOMPARE(form->PageSource, 1);
  Show(long_);
  Trigger("EditPage");
  QCOMPARE(Computed("body", "font-size"), QStringLiteral("17px"));
  Trigger("EditDone");
  QCOMPARE(Computed("body", "font-size"), QStringLiteral("17px"));
  QVERIFY2(shown_.isEmpty(), Summary().constData());
}

void PageStyleTest::QuickFont_data() {
  // The face and size columns are row numbers in the dialog's two lists, and -1 leaves a list as
  // it opened.
  QTest::addColumn<int>("face");  // -1: as the dialog opens
  QTest::addColumn<int>("size");
  QTest::addColumn<bool>("reset");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("expected");  // the font element around "beta", empty: none
  QTest::newRow("defaults") << -1 << -1 << false << true
                            << R"(<font face="Times New Roman" size="3">beta</font>)";
  // Row 2 of the faces is Courier New and row 6 of the sizes gives size 7, the last of the seven
  // sizes.
  QTest::newRow("chosen") << 2 << 6 << false << true
                          << R"(<font face="Courier New" size="7">beta</font>)";
  // Reset after choosing row 4 and size row 0 gives the same element as the defaults row.
  QTest::newRow("reset") << 4 << 0 << true << true
                         << R"(<font face="Times New Roman" size="3">beta</font>)";
  // On Cancel, no font element appears in the body and no dialog text is recorded.
  QTest::newRow("cancel") << 1 << 1 << false << false << "";
}

void PageStyleTest::QuickFont() {
  QFETCH(int, face);
  QFETCH(int, size);
  QFETCH(bool, reset);
  QFETCH(bool, ok);
  QFETCH(QString, expected);
  MainForm* form = Start();
  QVERIFY(form);
  Show(table_);
  Trigger("EditPage");
  // Selecting "beta" first gives the font commands a selection to act on in edit mode.
  QVERIFY(form->Web1->FindInPage("beta", quor::FindOptions{.from_top = true}));
  QString opened_on;
  OnDialog([&](QWidget* dialog) {
    auto* faces = Child<QListWidget>(dialog, "lstFace");
    auto* sizes = Child<QListWidget>(dialog, "lstSize");
    // Records the current face, the current size and the number of entries in each list, as
    // "face/size/faces/sizes".
    opened_on = faces->currentItem()->text() + "/" + sizes->currentItem()->text() + "/" +
                QString::number(faces->count()) + "/" + QString::number(sizes->count());
    if (face >= 0) faces->setCurrentRow(face);
    if (size >= 0) sizes->setCurrentRow(size);
    if (reset) Click(dialog, "cmdReset");
    Click(dialog, ok ? "cmdOK" : "cmdCancel");
  });
  Trigger("mnuFormatQuickFont");
  QCOMPARE(opened_on, QStringLiteral("Times New Roman/3 - Normal/5/7"));
  const QString body = form->Web1->BodyHtml();
  if (expected.isEmpty()) {
    QVERIFY2(!body.contains("<font"), qPrintable(body));
    QCOMPARE(form->DialogText, QString());
  } else {
    QVERIFY2(body.contains(expected), qPrintable(body));
    // The recorded dialog text is the face, which is the text between the first two quotes. For
    // the defaults row that is Times New Roman.
    QCOMPARE(form->DialogText, expected.section('"', 1, 1));
  }
}

// Point sizes map to HTML font sizes here as 8 to 1, 12 to 2, 14 to 3 and 36 to 7.
void PageStyleTest::FontDialogSizesAndStyles_data() {
  QTest::addColumn<double>("points");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<bool>("italic");
  QTest::addColumn<bool>("start_bold");
  QTest::addColumn<QString>("size");
  QTest::newRow("12 points") << 12.0 << false << false << false << "2";
  QTest::newRow("14 points, bold stays") << 14.0 << true << false << true << "3";
  QTest::newRow("36 points, bold removed, italic") << 36.0 << false << true << true << "7";
  QTest::newRow("8 points, bold added") << 8.0 << true << false << false << "1";
}

void PageStyleTest::FontDialogSizesAndStyles() {
  QFETCH(double, points);
  QFETCH(bool, bold);
  QFETCH(bool, italic);
  QFETCH(bool, start_bold);
  QFETCH(QString, size);
  MainForm* form = Start();
  QVERIFY(form);
  Show(table_);
  Trigger("EditPage");
  QVERIFY(form->Web1->FindInPage("beta", quor::FindOptions{.from_top = true}));
  // Making "beta" bold first tests the toggles: in one row bold is kept, and in another a bold
  // selection must lose it.
  if (start_bold) QVERIFY(form->Web1->ExecCommand("Bold"));
  // The chooser replaces the system dialog, so no modal window has to be answered. It captures the
  // fetched values by reference, which are alive while Trigger runs.
  quor::SetFontChooser([&](QWidget*) {
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return std::optional<QFont>(font);
  });
  Trigger("mnuFormatFont");
  const QString body = form->Web1->BodyHtml();
  QVERIFY2(body.contains(QStringLiteral(R"(face="Courier New" size="%1")").arg(size)),
           qPrintable(body));
  QCOMPARE(form->Web1->QueryCommandState("Bold"), bold);
  QCOMPARE(form->Web1->QueryCommandState("Italic"), italic);
  // The selection is still "beta" after the font commands, so further formatting applies to the
  // same text.
  QCOMPARE(form->Web1->SelectedText(), QStringLiteral("beta"));

  // A cancelled dialog changes nothing.
  quor::SetFontChooser([](QWidget*) { return std::optional<QFont>(); });
  Trigger("mnuFormatFont");
  QCOMPARE(form->Web1->BodyHtml(), body);
}

void PageStyleTest::FindAndFindNext() {
  MainForm* form = Start();
  QVERIFY(form);
  Show(table_);
  // Each step: the button, then what is selected afterwards and its place (the text before it
  // in the body), or the message shown.
  QStringList log;
  // Returns the selected text, "@", and the length of the body text before the selection. It gets
  // the length by stretching a copy of the range back to the body start and subtracting the
  // selected length.
  auto selection = [&] {
    return form->Web1
        ->Evaluate(
            "(function(){var s=getSelection();if(!s.rangeCount)return '';"
            "var r=s.getRangeAt(0).cloneRange();var t=r.toString();"
            "r.setStart(document.body,0);return t+'@'+(r.toString().length-t.length);})()")
        .toString();
  };
  OnDialog([&](QWidget* dialog) {
    auto* box = Child<QLineEdit>(dialog, "txtSearch");
    log << "opened:" + box->text();
    box->setText("ALPHA");  // upper and lower case match each other
    for (const char* button :
         {"cmdSearch", "cmdSearch", "cmdNext", "cmdNext", "cmdNext", "cmdNext", "cmdSearch"}) {
      // The message count before each click tells whether that click showed a message or changed
      // the selection.
      const qsizetype messages = shown_.size();
      Click(dialog, button);
      log << QString::fromLatin1(button) + ":" +
                 (shown_.size() > messages ? shown_.last().text : selection());
    }
    box->clear();
    Click(dialog, "cmdSearch");  // an empty text does nothing
    log << "empty:" + selection();
    Click(dialog, "cmdCancel");
  });
  Trigger("mnuSearchFind");
  // The offsets follow from the page text: "Alpha beta " is 11 characters, and the 16 characters
  // of the first paragraph plus "cell " give 21.
  const QStringList expected = {
      "opened:",
      "cmdSearch:Alpha@0",
      "cmdSearch:Alpha@0",
      "cmdNext:alpha@11",
      "cmdNext:alpha@21",  // "cell alpha" in the table
      "cmdNext:Not found: ALPHA",
      "cmdNext:Not found: ALPHA",
      "cmdSearch:Alpha@0",
      "empty:Alpha@0",
  };
  QCOMPARE(log, expected);
  // The text of the last Find, even an empty one, is what the dialog opens with next time.
  QCOMPARE(form->FindText, QString());
  // The last match stays selected after the dialog closed.
  QCOMPARE(form->Web1->SelectedText(), QStringLiteral("Alpha"));
}

void PageStyleTest::FindOnListPageAndTextKept() {
  MainForm* form = Start();
  QVERIFY(form);
  Show(long_);
  // Find Next as the first action searches from the top; the match far down is scrolled to.
  QString scrolled;
  OnDialog([&](QWidget* dialog) {
    Child<QLineEdit>(dialog, "txtSearch")->setText("Wombat");
    Click(dialog, "cmdNext");
    // The scroll position is read while the dialog is still open, right after the match.
    scrolled = form->Web1->Evaluate("String(window.scrollY > 0)").toString();
    Click(dialog, "cmdCancel");
  });
  QTest::keyClick(form, Qt::Key_F3);  // the menu's shortcut
  // The selection is the page's own "wombat", so the search for "Wombat" ignored case.
  QCOMPARE(form->Web1->SelectedText(), QStringLiteral("wombat"));
  QCOMPARE(scrolled, QStringLiteral("true"));

  // On a list page; the dialog opens with the text searched for last, on another page.
  form->ShowRecent();
  QCOMPARE(form->PageSource, 1);
  QString opened_with;
  OnDialog([&](QWidget* dialog) {
    auto* box = Child<QLineEdit>(dialog, "txtSearch");
    opened_with = box->text();
    box->setText("long PAGE");
    Click(dialog, "cmdSearch");
    Click(dialog, "cmdCancel");
  });
  Trigger("mnuSearchFind");
  QCOMPARE(opened_with, QStringLiteral("Wombat"));
  // On a list page the match is the page title "Long page", found from "long PAGE" regardless of
  // case.
  QCOMPARE(form->Web1->SelectedText(), QStringLiteral("Long page"));
  QVERIFY2(shown_.isEmpty(), Summary().constData());
}

int main(int argc, char** argv) {
  // HOME and the XDG folders point into a temporary directory, and test mode is enabled, so the
  // run does not use the real user's files.
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  // The schemes are registered and the attribute is set before the QApplication is constructed,
  // because application attributes like this one take effect only when set before that.
  quor::Browser::RegisterSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  PageStyleTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "page_style_qtest.moc"
