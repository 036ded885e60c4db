// The support routines: message boxes and their seam, file dialogs, help window, About box.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "mainwindow/frmabout.h"
#include "mainwindow/frmgoto.h"
#include "mainwindow/quorw.h"

using quor::FileDialogKind;
using quor::MessageKind;

namespace {

// The help pages of the source tree (the tests run before anything is installed).
const QString kHelpSource = QDir::cleanPath(QStringLiteral(QUOR_TESTDATA_DIR "/../../help")) + "/";

// Runs `check` on the modal widget once it is up, while the caller's exec() waits.
void WhenModal(std::function<void(QWidget*)> check) {
  // Posted with zero delay, so it runs from the event loop that the caller's exec() starts next.
  QTimer::singleShot(0, [check] {
    QWidget* modal = nullptr;
    // Polls for up to five seconds while processing events, because the dialog may need a moment
    // to become the active modal widget. The assignment keeps the widget it found.
    QTRY_VERIFY_WITH_TIMEOUT((modal = QApplication::activeModalWidget()) != nullptr, 5000);
    check(modal);
  });
}

// Clicks the first link of the help window whose text is `text`, as the desktop would: through
// the window, so that a window blocked by a modal dialog does not get the click.
void ClickHelpLink(QWidget* help, const QString& text) {
  // Found by the object name that HelpWindowWidget gives its viewer.
  auto* viewer = help->findChild<QTextBrowser*>("txtHelp");
  QVERIFY(viewer);
  // Walks every block and every fragment. A fragment is a run of text with one character format,
  // so a link's text is matched as a whole fragment.
  for (QTextBlock block = viewer->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isAnchor() || fragment.text() != text) continue;
      QTextCursor cursor(viewer->document());
      // The cursor is placed in the middle of the fragment, so the click lands inside the link and
      // not on its edge.
      cursor.setPosition(fragment.position() + fragment.length() / 2);
      // cursorRect is in viewport coordinates. Mapping it to the help widget gives a point
      // relative to the window that receives the click.
      const QPoint at = viewer->viewport()->mapTo(help, viewer->cursorRect(cursor).center());
      // The click is sent to the QWindow rather than the widget, so Qt's modal blocking applies as
      // it would to a real click.
      QTest::mouseClick(help->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
      return;
    }
  }
  // Reached only when no anchor with that text was found.
  QFAIL(qPrintable("no link " + text));
}

// Saves a picture of `w` when QUOR_SCREENSHOT_DIR is set (looking at the windows by eye).
void Screenshot(QWidget* w, const QString& name) {
  // With the variable unset nothing is saved, so an ordinary run writes no files.
  const QString dir = qEnvironmentVariable("QUOR_SCREENSHOT_DIR");
  if (!dir.isEmpty()) w->grab().save(QDir(dir).filePath(name));
}

}  // namespace

// QTEST_MAIN runs each private slot as a test case. A slot ending in _data supplies rows for its
// namesake, and init and cleanup run around every case and row.
class QuorwTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void MessagesGoThroughSeam_data();
  void MessagesGoThroughSeam();
  void RealBoxesHaveTitleIconAndButtons_data();
  void RealBoxesHaveTitleIconAndButtons();
  void OpenDialogThroughSeam();
  void RealOpenDialogGetsConvertedFilter();
  void EveryTopicHasAHelpPage_data();
  void EveryTopicHasAHelpPage();
  void HelpDirIsBesideTheProgram();
  void HelpWindowShowsTopicAndCloses();
  void F1InDialogOpensItsTopic();
  void HelpFromAModalDialogCanBeUsed_data();
  void HelpFromAModalDialogCanBeUsed();
  void AboutBoxShowsProgramAndPlaces();

 private:
  // Every box the message sink received, in order, with its kind and text.
  QList<QPair<MessageKind, QString>> shown_;
  // The texts the log sink received during the current case.
  QStringList logged_;
};

void QuorwTest::init() {
  shown_.clear();
  logged_.clear();
  // Each case starts from the source tree's help pages, not the copy next to the program.
  quor::SetHelpDir(kHelpSource);
  // The lambda captures this. cleanup removes the sink so it is never called after the case.
  quor::SetLogSink([this](const QString& text) { logged_ << text; });
}

void QuorwTest::cleanup() {
  // Empty sinks bring back the real dialogs, and the help window is closed, so no state carries
  // over into the next case.
  quor::SetMessageSink({});
  quor::SetFileDialogSink({});
  quor::SetLogSink({});
  quor::CloseHelp();
}

// The columns are the kind, the sink's answer, what the call must return, and whether the text
// must be logged. Only questions return the answer; only warnings and errors are logged.
void QuorwTest::MessagesGoThroughSeam_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<bool>("answer");
  QTest::addColumn<bool>("expected_result");
  QTest::addColumn<bool>("logged");
  QTest::newRow("warning") << int(MessageKind::kWarning) << false << false << true;
  QTest::newRow("error") << int(MessageKind::kError) << false << false << true;
  QTest::newRow("info") << int(MessageKind::kInfo) << false << false << false;
  QTest::newRow("question yes") << int(MessageKind::kQuestion) << true << true << false;
  QTest::newRow("question no") << int(MessageKind::kQuestion) << false << false << false;
}

void QuorwTest::MessagesGoThroughSeam() {
  QFETCH(int, kind);
  QFETCH(bool, answer);
  QFETCH(bool, expected_result);
  QFETCH(bool, logged);
  // The sink records each box and returns the row's answer.
  quor::SetMessageSink([this, answer](MessageKind k, const QString& text) {
    shown_.append({k, text});
    return answer;
  });
  // A text with CR LF checks that multi-line text reaches the sink unchanged.
  const QString text = QStringLiteral("Error reading page 12\r\nNo such page");
  // Stays false for the kinds that return nothing.
  bool result = false;
  switch (MessageKind(kind)) {
    case MessageKind::kWarning:
      quor::ShowWarning(text);
      break;
    case MessageKind::kError:
      quor::ShowError(text);
      break;
    case MessageKind::kInfo:
      quor::ShowInfo(text);
      break;
    case MessageKind::kQuestion:
      result = quor::AskYesNo(text);
      break;
  }
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(int(shown_[0].first), kind);
  QCOMPARE(shown_[0].second, text);
  QCOMPARE(result, expected_result);
  // Warnings and errors log exactly the box text once; info and questions log nothing.
  QCOMPARE(logged_, logged ? QStringList{text} : QStringList{});
}

void QuorwTest::RealBoxesHaveTitleIconAndButtons_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("icon");
  QTest::newRow("warning") << int(MessageKind::kWarning) << int(QMessageBox::Warning);
  QTest::newRow("error") << int(MessageKind::kError) << int(QMessageBox::Critical);
  QTest::newRow("info") << int(MessageKind::kInfo) << int(QMessageBox::Information);
  QTest::newRow("question") << int(MessageKind::kQuestion) << int(QMessageBox::Question);
}

// No message sink is set in this case, so a real QMessageBox appears. WhenModal reads its title,
// text, icon and buttons, then presses Escape.
void QuorwTest::RealBoxesHaveTitleIconAndButtons() {
  QFETCH(int, kind);
  QFETCH(int, icon);
  QString title, text;
  int seen_icon = -1;
  QMessageBox::StandardButtons buttons;
  // The lambda writes to these locals by reference. It runs inside the box's exec(), before the
  // Show call returns.
  WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    QVERIFY(box);
    title = box->windowTitle();
    text = box->text();
    seen_icon = box->icon();
    buttons = box->standardButtons();
    // Closing the box (Escape) is never a Yes.
    QTest::keyClick(box, Qt::Key_Escape);
  });
  // Starts as true, so a false result can only come from the Escape key.
  bool result = true;
  switch (MessageKind(kind)) {
    case MessageKind::kWarning:
      quor::ShowWarning("Not a valid number.");
      break;
    case MessageKind::kError:
      quor::ShowError("Not a valid number.");
      break;
    case MessageKind::kInfo:
      quor::ShowInfo("Not a valid number.");
      break;
    case MessageKind::kQuestion:
      result = quor::AskYesNo("Not a valid number.");
      break;
  }
  QCOMPARE(title, QString("Quorvane 3"));
  QCOMPARE(text, QString("Not a valid number."));
  QCOMPARE(seen_icon, icon);
  if (MessageKind(kind) == MessageKind::kQuestion) {
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
    // For a question, Escape must give false.
    QVERIFY(!result);
  } else {
    // All other kinds offer only OK.
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }
}

void QuorwTest::OpenDialogThroughSeam() {
  // One entry per request: the kind as text, the preset name, the filter and the title.
  QList<QStringList> asked;
  quor::SetFileDialogSink([&asked](FileDialogKind kind, const QString& name, const QString& filter,
                                   const QString& title) -> std::optional<QString> {
    asked << QStringList{kind == FileDialogKind::kOpen ? "open" : "save", name, filter, title};
    // The first request returns a chosen path; every later one cancels.
    if (asked.size() == 1) return QStringLiteral("/tmp/chosen file.pdf");
    return std::nullopt;
  });
  QString file = "start.htm";
  QVERIFY(quor::ShowOpenDialog(&file, nullptr, "All Files (*.*)|*.*", "Select Target"));
  QCOMPARE(file, QString("/tmp/chosen file.pdf"));
  // The sink receives the filter in its original pipe form, not Qt's.
  QCOMPARE(asked[0], (QStringList{"open", "start.htm", "All Files (*.*)|*.*", "Select Target"}));
  // Cancelled: false, and the name stays as it was.
  QVERIFY(!quor::ShowOpenDialog(&file, nullptr, "All Files (*.*)|*.*", "Select Target"));
  QCOMPARE(file, QString("/tmp/chosen file.pdf"));
}

// No file sink is set, so getOpenFileName shows a real dialog. The dialog is rejected at once
// after the test reads its name filters and title.
void QuorwTest::RealOpenDialogGetsConvertedFilter() {
  QStringList filters;
  QString title;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    filters = dialog->nameFilters();
    title = dialog->windowTitle();
    dialog->reject();
  });
  QString file = "keep.htm";
  // The three pairs trace through QtFilter: "*.*" becomes "*", and "*.htm;*.html" becomes "*.htm
  // *.html".
  QVERIFY(!quor::ShowOpenDialog(
      &file, nullptr,
      "All Files (*.*)|*.*|Acrobat Files (*.pdf)|*.pdf|Web Pages (*.htm;*.html)|*.htm;*.html",
      "Select Target"));
  // Rejected, so the preset name is kept.
  QCOMPARE(file, QString("keep.htm"));
  QCOMPARE(title, QString("Select Target"));
  QCOMPARE(filters,
           (QStringList{"All Files (*)", "Acrobat Files (*.pdf)", "Web Pages (*.htm *.html)"}));
}

void QuorwTest::EveryTopicHasAHelpPage_data() {
  QTest::addColumn<int>("topic");
  // Every topic constant from the header, each as its own row named by its number.
  for (int topic : {quor::kHelpMainForm, quor::kHelpContents, quor::kHelpSearch, quor::kHelpFind,
                    quor::kHelpNumber, quor::kHelpOptions, quor::kHelpGoto, quor::kHelpTable,
                    quor::kHelpFont, quor::kHelpEnterUrl, quor::kHelpPwd, quor::kHelpDate}) {
    QTest::newRow(qPrintable(QString::number(topic))) << topic;
  }
}

void QuorwTest::EveryTopicHasAHelpPage() {
  QFETCH(int, topic);
  // On failure, the message names the missing path.
  QVERIFY2(QFileInfo::exists(quor::HelpTopicFile(topic)), qPrintable(quor::HelpTopicFile(topic)));
  // The contents page leads to every topic.
  QFile contents(quor::HelpTopicFile(quor::kHelpContents));
  QVERIFY(contents.open(QIODevice::ReadOnly));
  const QByteArray html = contents.readAll();
  if (topic != quor::kHelpContents) {
    // Requires an exact href to the topic's page. The contents page itself is skipped.
    QVERIFY(html.contains(QStringLiteral("href=\"topic%1.htm\"").arg(topic).toLatin1()));
  }
  // Every row also checks that the tutorial page exists.
  QVERIFY(QFileInfo::exists(quor::TutorialFile()));
}

void QuorwTest::HelpDirIsBesideTheProgram() {
  // The build copies the pages to help/ next to the programs, where quorview looks first.
  quor::SetHelpDir(QString());
  // SetHelpDir with an empty string cleared the override, so HelpDir searches from the test
  // program's own folder.
  QCOMPARE(quor::HelpDir(), QCoreApplication::applicationDirPath() + "/help/");
  QVERIFY(QFileInfo::exists(quor::HelpTopicFile(quor::kHelpMainForm)));
  QCOMPARE(quor::TutorialFile(), QCoreApplication::applicationDirPath() + "/help/tutquor.htm");
}

void QuorwTest::HelpWindowShowsTopicAndCloses() {
  // cleanup closes the help window after every case, so none exists yet.
  QVERIFY(!quor::HelpWindow());
  QWidget* window = quor::ShowHelpTopic(nullptr, quor::kHelpGoto);
  QVERIFY(window);
  QCOMPARE(quor::HelpWindow(), window);
  QVERIFY(window->isVisible());
  auto* viewer = window->findChild<QTextBrowser*>("txtHelp");
  QVERIFY(viewer);
  // topic2205.htm is the page of kHelpGoto.
  QVERIFY(viewer->source().toLocalFile().endsWith("topic2205.htm"));
  QVERIFY(viewer->toPlainText().contains("Go To Quorvane Page"));
  Screenshot(window, "help-2205.png");

  // One window, reused for the next topic.
  QCOMPARE(quor::ShowHelpTopic(nullptr, quor::kHelpMainForm), window);
  QVERIFY(viewer->toPlainText().contains("The main window"));

  // A link to another help page stays in the window.
  viewer->setSource(QUrl("topic1040.htm"));
  // The relative URL was resolved against the main window page, so the contents page loads from
  // the same folder.
  QVERIFY(viewer->toPlainText().contains("Contents"));

  // A topic without a page falls back to the contents with a note.
  quor::ShowHelpTopic(nullptr, 9999);
  // The note is inserted into the contents page, so it appears in the viewer's text.
  QVERIFY(viewer->toPlainText().contains("There is no help page for topic 9999."));

  // The spy is attached before CloseHelp so that the deletion is counted.
  QSignalSpy destroyed(window, &QObject::destroyed);
  quor::CloseHelp();
  // CloseHelp deletes the window directly, so the signal has already fired.
  QCOMPARE(destroyed.count(), 1);
  QVERIFY(!quor::HelpWindow());
}

void QuorwTest::F1InDialogOpensItsTopic() {
  // A QDialog, so SetHelpContext also adds the F1 shortcut.
  QDialog dialog;
  quor::SetHelpContext(&dialog, quor::kHelpDate);
  QCOMPARE(quor::HelpContext(&dialog), quor::kHelpDate);
  dialog.show();
  dialog.activateWindow();
  // The shortcut fires only while its window is active, so the test waits for activation first.
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  QTest::keyClick(&dialog, Qt::Key_F1);
  // Polls because the shortcut is handled through the event loop.
  QTRY_VERIFY(quor::HelpWindow());
  auto* viewer = quor::HelpWindow()->findChild<QTextBrowser*>("txtHelp");
  // topic2232.htm is the page of kHelpDate.
  QVERIFY(viewer->source().toLocalFile().endsWith("topic2232.htm"));
  QVERIFY(dialog.isVisible());  // help opens beside the dialog, which stays
  // A form without a topic gets the contents.
  QWidget plain;
  // A plain widget has no topic property, so the topic is 0 and ShowFormHelp opens the contents
  // page. The window opened by F1 is reused, so the same viewer shows it.
  quor::ShowFormHelp(&plain);
  QVERIFY(viewer->source().toLocalFile().endsWith("topic1040.htm"));
}

// Three ways help can meet a modal dialog: F1, the dialog's Help button, or a help window that was
// already open before the dialog.
void QuorwTest::HelpFromAModalDialogCanBeUsed_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("F1") << "F1";
  QTest::newRow("Help button") << "button";
  QTest::newRow("help already open") << "open";
}

// The help window asked for from a modal dialog is not held by the dialog's modality: its links
// work while the dialog is open, and it stays open and usable once the dialog is closed.
void QuorwTest::HelpFromAModalDialogCanBeUsed() {
  QFETCH(QString, how);
  // The owner for the Go To dialog is shown and exposed first, so the dialog has a real parent on
  // screen.
  QWidget owner;
  owner.setGeometry(100, 100, 700, 500);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  if (how == "open") {
    // Opened while no modal dialog exists, so the window starts with no transient parent and must
    // be re-attached when the dialog asks for help.
    QWidget* help = quor::ShowHelpTopic(&owner, quor::kHelpMainForm);
    QVERIFY(QTest::qWaitForWindowExposed(help));
  }
  QString source_in_dialog;
  bool dialog_open = false;
  // Runs inside dialog.exec() below; every check that needs the dialog open happens here.
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<quor::frmGoto*>(modal);
    QVERIFY(dialog);
    // The dialog closes whatever happens here, so that a failure cannot leave it waiting.
    const auto close = qScopeGuard([dialog] { dialog->reject(); });
    // Activated so that F1 and clicks reach the dialog.
    dialog->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
    if (how == "button") {
      QTest::mouseClick(dialog->cmdHelp, Qt::LeftButton);
    } else {
      // The key is sent through the dialog's window, so it takes the same path as a real key
      // press.
      QTest::keyClick(dialog->windowHandle(), Qt::Key_F1);
    }
    QWidget* help = nullptr;
    QTRY_VERIFY((help = quor::HelpWindow()) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    auto* viewer = help->findChild<QTextBrowser*>("txtHelp");
    // The dialog's own topic, kHelpGoto.
    QTRY_VERIFY(viewer->source().toLocalFile().endsWith("topic2205.htm"));
    // ClickHelpLink goes through the window. Reaching the contents page therefore shows the help
    // window is not blocked by the dialog's modality.
    ClickHelpLink(help, "Contents");
    QTRY_VERIFY_WITH_TIMEOUT(viewer->source().toLocalFile().endsWith("topic1040.htm"), 2000);
    // Stored for the checks after exec() returns.
    source_in_dialog = viewer->source().fileName();
    dialog_open = dialog->isVisible();
    Screenshot(help, "help-over-dialog-" + how + ".png");
  });
  // Created after WhenModal is queued; exec() starts the loop that runs the queued check.
  quor::frmGoto dialog(&owner);
  // The scope guard rejected the dialog, so exec() returns Rejected.
  QCOMPARE(dialog.exec(), int(QDialog::Rejected));
  QCOMPARE(source_in_dialog, QString("topic1040.htm"));
  QVERIFY(dialog_open);
  // The dialog is gone; the help window stays, a window of its own, and goes on working.
  QWidget* help = quor::HelpWindow();
  QVERIFY(help && help->isVisible());
  // The visibleChanged hook cleared the transient parent once the dialog hid.
  QVERIFY(!help->windowHandle()->transientParent());
  // The link still works after the dialog has closed.
  ClickHelpLink(help, "Main window");
  QTRY_VERIFY(
      help->findChild<QTextBrowser*>("txtHelp")->source().toLocalFile().endsWith("topic2231.htm"));
}

// Reads the About box's fields directly first, then shows it through ShowAbout.
void QuorwTest::AboutBoxShowsProgramAndPlaces() {
  QWidget owner;
  owner.setGeometry(100, 100, 900, 700);
  owner.show();
  // Built without showing it, so its labels can be read.
  quor::frmAbout about(&owner, "/usr/bin/", "/home/ann/.local/share/Quorvane/");
  QCOMPARE(about.windowTitle(), QString("About Quorvane 3"));
  QCOMPARE(about.lblTitle->text(), QString("Quorvane 3"));
  QVERIFY(about.lblTitle->font().bold());
  // Version 3.8 is written with two digits for the minor version.
  QCOMPARE(about.lblVersion->text(), QString("Version 3.08"));
  // The maker line, the web address and both folders, joined with CR LF, with a blank line between
  // the groups.
  QCOMPARE(about.lblDescription->text(),
           QString("The Quorvane developers\r\nhttps://quorvane.github.io/\r\n\r\n"
                   "Program Location:\r\n/usr/bin/\r\n\r\nData Location:\r\n"
                   "/home/ann/.local/share/Quorvane/"));
  QVERIFY(about.cmdOK->isDefault());
  QCOMPARE(about.cmdOK->text(), QString("OK"));
  QVERIFY(!about.picIcon->pixmap().isNull());
  QCOMPARE(about.minimumSize(), about.maximumSize());  // not resizable

  // Shown modally on its owner, centred, and closed by OK.
  bool centred = false;
  WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<quor::frmAbout*>(modal);
    QVERIFY(box);
    // The box counts as centred when its centre is within 40 pixels of the owner's centre in
    // Manhattan distance, which allows for frame and rounding differences.
    centred =
        (box->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength() < 40;
    Screenshot(box, "about.png");
    QTest::mouseClick(box->cmdOK, Qt::LeftButton);
  });
  // Blocks until the queued check clicks OK.
  quor::ShowAbout(&owner, "/usr/bin/", "/home/ann/.local/share/Quorvane/");
  // No modal widget is left once the box has closed.
  QVERIFY(!QApplication::activeModalWidget());
  QVERIFY(centred);
}

QTEST_MAIN(QuorwTest)

#include "quorw_qtest.moc"
