// Targets, links and pictures in the real window and browser engine, offscreen. Message boxes
// and file dialogs are answered through their seams, the web location dialog as it opens.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "editor/enterurl.h"
#include "editor/picture_dialog.h"
#include "mainwindow/browser.h"
#include "mainwindow/mainform.h"
#include "mainwindow/quorw.h"
#include "mainwindow/window_qtest_util.h"
#include "pictures/core/picture_store.h"

using quor::MainForm;
using quor::MessageKind;

namespace {

constexpr char kNoCurrentPage[] =
    "No current Quorvane page.\r\n\r\nMany Quorvane commands require some content on the page "
    "first.";

// Answers the web location dialog as soon as it is open: types `text` over the box's preset
// (unless it is null) and presses `button` ("cmdOK", "cmdCancel", "Return" for Enter in the box,
// "close" to close the window).
void AnswerUrl(const QString& button, const std::optional<QString>& text = std::nullopt) {
  quor::testing::WhenModal([button, text](QWidget* modal) {
    auto* dialog = qobject_cast<quor::EnterURL*>(modal);
    if (!dialog) {
      modal->close();
      return;
    }
    if (text) dialog->txtURL->setText(*text);
    if (button == "Return") {
      QTest::keyClick(dialog->txtURL, Qt::Key_Return);
    } else if (button == "close") {
      dialog->close();
    } else {
      dialog->findChild<QPushButton*>(button)->click();
    }
  });
}

}  // namespace

class LinksTest : public QObject, public quor::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void SetTargetAndStatusPanel();
  void SetTargetWithoutPageEmptiesTarget();
  void FileTarget();
  void WebPageTarget_data();
  void WebPageTarget();
  void UrlDialog();
  void LinkToPageTarget();
  void LinkWithoutTarget();
  void WebLink_data();
  void WebLink();
  void RemoveLink();
  void PictureShowsAfterDone();
  void PictureCopiedIntoNotebookStays();
  void PictureDialogRemembersCopyChoice();
  void LinkClickWhileEditingPlacesCaret();

 private:
  MainForm* Open(int32_t rn);
  void Trigger(const char* name);
  void Here();
  void Done();
  QString Panel() const { return form->StatusPanel[0]->text(); }

  int32_t alpha_ = 0, beta_ = 0, linked_ = 0;
  QList<std::tuple<QString, QString, QString>> dialogs_;  // file dialogs: title, filter, name
  std::optional<QString> chosen_file_;
};

void LinksTest::init() {
  SetUp([this](quor::QuorDB& db) {
    alpha_ = quor::testing::StorePage(db, "Alpha", "<p>alpha page words</p>");
    beta_ = quor::testing::StorePage(db, "Beta", "<p>beta page words</p>");
    linked_ =
        quor::testing::StorePage(db, "Linked", "<p>go to <a href=\"quor:1\">Contents</a> now</p>");
  });
  dialogs_.clear();
  chosen_file_.reset();
  // Every test starts as a first run: pictures are copied into the notebook.
  QSettings("Quorvane", "Quorvane").remove(QString::fromLatin1(quor::kCopyPicturesSetting));
  quor::SetFileDialogSink([this](quor::FileDialogKind, const QString& name, const QString& filter,
                                 const QString& title) {
    dialogs_.append({title, filter, name});
    return chosen_file_;
  });
}

void LinksTest::cleanup() {
  quor::SetFileDialogSink({});
  TearDown();
}

MainForm* LinksTest::Open(int32_t rn) {
  if (!form && !Start()) return nullptr;
  form->rdrec(rn, true);
  return form.get();
}

void LinksTest::Trigger(const char* name) {
  QAction* action = form->Action(QString::fromLatin1(name));
  QVERIFY2(action, name);
  QVERIFY2(action->isEnabled(), name);
  action->trigger();
}

void LinksTest::Here() {
  Trigger("EditPage");
  QCOMPARE(form->EditState, quor::kEditEditing);
}

void LinksTest::Done() {
  Trigger("EditDone");
  QCOMPARE(form->EditState, quor::kEditReady);
}

void LinksTest::SetTargetAndStatusPanel() {
  QVERIFY(Open(alpha_));
  QCOMPARE(Panel(), QString());
  Trigger("mnuPageSetTarget");
  QCOMPARE(form->Target, QString("quor:%1").arg(alpha_));
  QCOMPARE(Panel(), QString("Target page"));
  form->rdrec(beta_, true);
  QCOMPARE(Panel(), QString());
  form->rdrec(alpha_, true);
  QCOMPARE(Panel(), QString("Target page"));
  // The toolbar's "Target" does the same, and only while the page is not being edited.
  form->rdrec(beta_, true);
  QVERIFY(form->ToolbarButton("Target")->isEnabled());
  form->ToolbarButton("Target")->trigger();
  QCOMPARE(form->Target, QString("quor:%1").arg(beta_));
  QCOMPARE(Panel(), QString("Target page"));
  Here();
  QVERIFY(!form->ToolbarButton("Target")->isEnabled());
  QVERIFY(form->ToolbarButton("Link")->isEnabled());
  QVERIFY(form->ToolbarButton("Unlink")->isEnabled());
  QVERIFY2(shown.isEmpty(), Summary().constData());
}

void LinksTest::SetTargetWithoutPageEmptiesTarget() {
  QVERIFY(Open(alpha_));
  Trigger("mnuPageSetTarget");
  // A page that is no page: the target is gone, and the warning says why.
  form->FollowLink("about:blank", false);
  QTRY_COMPARE(form->PageSource, int(quor::kPageNone));
  form->ToolbarButton("Target")->setEnabled(true);
  form->ToolbarButton("Target")->trigger();
  QCOMPARE(form->Target, QString());
  QCOMPARE(Texts(MessageKind::kWarning), QStringList{kNoCurrentPage});
  QCOMPARE(Panel(), QString());
  form->rdrec(alpha_, true);
  QCOMPARE(Panel(), QString());
}

void LinksTest::FileTarget() {
  QVERIFY(Open(alpha_));
  Trigger("mnuPageSetTarget");
  // Cancelled: nothing changes.
  Trigger("mnuFileFileTarget");
  QCOMPARE(form->Target, QString("quor:%1").arg(alpha_));
  QVERIFY(shown.isEmpty());
  chosen_file_ = QStringLiteral("/home/ann/My Papers/plan.pdf");
  Trigger("mnuFileFileTarget");
  QCOMPARE(dialogs_.size(), 2);
  QCOMPARE(std::get<0>(dialogs_[1]), QString("Select Target"));
  QCOMPARE(std::get<1>(dialogs_[1]), QString("All Files (*.*)|*.*|Acrobat Files (*.pdf)|*.pdf|"
                                             "Web Pages (*.htm;*.html)|*.htm;*.html"));
  QCOMPARE(std::get<2>(dialogs_[1]), QString());
  QCOMPARE(form->Target, *chosen_file_);
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{"Target page:\r\n" + *chosen_file_});
  // The status panel is left as it was.
  QCOMPARE(Panel(), QString("Target page"));

  // A link to it holds the plain path.
  form->rdrec(beta_, true);
  Here();
  QVERIFY(form->Web1->FindInPage("beta"));
  Trigger("mnuInsertLinkToTarget");
  QCOMPARE(form->Web1->BodyHtml(),
           QString("<p><a href=\"/home/ann/My Papers/plan.pdf\">beta</a> page words</p>"));
}

void LinksTest::WebPageTarget_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("typed");  // "-": the preset left as it is
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("warning");
  QTest::newRow("untouched preset") << "cmdOK"
                                    << "-"
                                    << "http://"
                                    << "";
  QTest::newRow("typed, trimmed") << "cmdOK"
                                  << "  example.org/a b  "
                                  << "example.org/a b"
                                  << "";
  QTest::newRow("Enter in the box") << "Return"
                                    << "http://example.org/"
                                    << "http://example.org/"
                                    << "";
  QTest::newRow("empty") << "cmdOK"
                         << "   "
                         << "keep"
                         << "No Web location specified.";
  QTest::newRow("cancel") << "cmdCancel"
                          << "http://example.org/"
                          << "keep"
                          << "";
  QTest::newRow("closed") << "close"
                          << "http://example.org/"
                          << "keep"
                          << "";
  QTest::newRow("script") << "cmdOK"
                          << "javascript:alert(1)"
                          << "keep"
                          << "A script cannot be a link target:\r\njavascript:alert(1)";
}

void LinksTest::WebPageTarget() {
  QFETCH(QString, button);
  QFETCH(QString, typed);
  QFETCH(QString, target);
  QFETCH(QString, warning);
  QVERIFY(Open(alpha_));
  Trigger("mnuPageSetTarget");
  const QString earlier = QString("quor:%1").arg(alpha_);
  if (target == "keep") target = earlier;
  AnswerUrl(button, typed == "-" ? std::nullopt : std::optional<QString>(typed));
  Trigger("mnuFileWebTarget");
  QCOMPARE(form->Target, target);
  QCOMPARE(Texts(MessageKind::kWarning), warning.isEmpty() ? QStringList() : QStringList{warning});
  const bool set = target != earlier;
  QCOMPARE(Texts(MessageKind::kInfo),
           set ? QStringList{"Target page:\r\n" + target} : QStringList());
  // A cancel leaves a single blank as the dialog's reply.
  if (button == "cmdCancel" || button == "close") QCOMPARE(form->DialogText, QString(" "));
}

void LinksTest::UrlDialog() {
  quor::EnterURL dialog;
  QCOMPARE(dialog.windowTitle(), QString("Enter Web Location"));
  QCOMPARE(dialog.txtURL->text(), QString("http://"));
  QCOMPARE(dialog.Reply(), QString(" "));
  QCOMPARE(quor::HelpContext(&dialog), quor::kHelpEnterUrl);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  dialog.txtURL->selectAll();
  dialog.cmdOK->setFocus();
  dialog.txtURL->setFocus();
  // The caret goes to the end, so typing adds to "http://".
  QTRY_COMPARE(dialog.txtURL->cursorPosition(), 7);
  QTRY_VERIFY(!dialog.txtURL->hasSelectedText());
  QTest::keyClicks(dialog.txtURL, "host");
  QTest::keyClick(dialog.txtURL, Qt::Key_Return);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(dialog.Reply(), QString("http://host"));
}

void LinksTest::LinkToPageTarget() {
  QVERIFY(Open(alpha_));
  Trigger("mnuPageSetTarget");
  form->rdrec(beta_, true);
  Here();
  QVERIFY(form->Web1->FindInPage("words"));
  // Ctrl+E, typed in the page, is Insert > Link To Target.
  form->activateWindow();
  form->Web1->SetFocus();
  QTRY_VERIFY(form->Web1->InputWidget()->hasFocus());
  QTest::keyClick(form->Web1->InputWidget(), Qt::Key_E, Qt::ControlModifier);
  const QString linked = QString("<p>beta page <a href=\"quor:%1\">words</a></p>").arg(alpha_);
  QTRY_COMPARE(form->Web1->BodyHtml(), linked);
  Done();
  QCOMPARE(QString::fromStdString(form->db->Text()), linked);
  QVERIFY2(shown.isEmpty(), Summary().constData());

  // Read, the link leads to the target, which the status bar names.
  QCOMPARE(Panel(), QString());
  const QRect link = form->Web1->ElementRect("a");
  QVERIFY(!link.isEmpty());
  QTest::mouseClick(form->Web1->InputWidget(), Qt::LeftButton, {}, link.center());
  QTRY_COMPARE(form->db->Key(), alpha_);
  QCOMPARE(Panel(), QString("Target page"));
}

void LinksTest::LinkWithoutTarget() {
  QVERIFY(Open(beta_));
  Here();
  QVERIFY(form->Web1->FindInPage("words"));
  form->ToolbarButton("Link")->trigger();
  QCOMPARE(Texts(MessageKind::kWarning), QStringList{"No current target."});
  QCOMPARE(form->Web1->BodyHtml(), QString("<p>beta page words</p>"));
}

void LinksTest::WebLink_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("href");  // empty: no link made
  QTest::addColumn<QString>("warning");
  QTest::newRow("host and path") << "cmdOK"
                                 << "example.org/notes"
                                 << "http://example.org/notes"
                                 << "";
  QTest::newRow("ftp keeps its form") << "cmdOK"
                                      << "ftp://files.example.org/a"
                                      << "ftp://files.example.org/a"
                                      << "";
  QTest::newRow("mail address gets http") << "cmdOK"
                                          << "mailto:ann@example.org"
                                          << "http://mailto:ann@example.org"
                                          << "";
  QTest::newRow("empty") << "cmdOK"
                         << ""
                         << ""
                         << "No Web location specified.";
  QTest::newRow("cancel") << "cmdCancel"
                          << "example.org"
                          << ""
                          << "";
  QTest::newRow("script with slashes") << "cmdOK"
                                       << "javascript://%0aalert(1)"
                                       << ""
                                       << "A script cannot be a link target:\r\n"
                                          "javascript://%0aalert(1)";
}

void LinksTest::WebLink() {
  QFETCH(QString, button);
  QFETCH(QString, typed);
  QFETCH(QString, href);
  QFETCH(QString, warning);
  QVERIFY(Open(beta_));
  Trigger("mnuPageSetTarget");
  Here();
  QVERIFY(form->Web1->FindInPage("page"));
  AnswerUrl(button, typed);
  Trigger("mnuInsertWebLink");
  QCOMPARE(Texts(MessageKind::kWarning), warning.isEmpty() ? QStringList() : QStringList{warning});
  if (href.isEmpty()) {
    QCOMPARE(form->Web1->BodyHtml(), QString("<p>beta page words</p>"));
    QCOMPARE(form->Target, QString("quor:%1").arg(beta_));
    return;
  }
  QCOMPARE(form->Web1->BodyHtml(),
           QString("<p>beta <a href=\"%1\">page</a> words</p>").arg(href.toHtmlEscaped()));
  // A web link also becomes the target.
  QCOMPARE(form->Target, href);
}

void LinksTest::RemoveLink() {
  QVERIFY(Open(linked_));
  Here();
  QVERIFY(form->Web1->FindInPage("to Contents now"));
  form->ToolbarButton("Unlink")->trigger();
  QCOMPARE(form->Web1->BodyHtml(), QString("<p>go to Contents now</p>"));
  Done();
  QCOMPARE(QString::fromStdString(form->db->Text()), QString("<p>go to Contents now</p>"));
  QVERIFY2(shown.isEmpty(), Summary().constData());
}

void LinksTest::PictureShowsAfterDone() {
  // The user chose to link pictures where they are.
  quor::SetCopyPicturesSetting(false);
  // A name that must be escaped to be loaded: a blank, a "#" and a non-ASCII letter.
  QTemporaryDir pictures;
  const QString path = pictures.filePath("my pictures #1/caf\u00e9.png");
  QVERIFY(QDir().mkpath(QFileInfo(path).path()));
  QImage image(37, 23, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QVERIFY(image.save(path));

  QVERIFY(Open(beta_));
  Here();
  QVERIFY(form->Web1->FindInPage("page"));
  form->Web1->CollapseSelection(false);
  Trigger("mnuInsertPicture");  // cancelled: nothing
  QCOMPARE(form->Web1->BodyHtml(), QString("<p>beta page words</p>"));
  chosen_file_ = path;
  Trigger("mnuInsertPicture");
  QCOMPARE(dialogs_.size(), 2);
  QCOMPARE(std::get<0>(dialogs_.last()), QString("Select Image"));
  QCOMPARE(std::get<1>(dialogs_.last()),
           QString("GIF and JPEG (*.gif, *.jpg)|*.gif;*.jpg;*.jpeg|Bitmap (*.bmp)|*.bmp|"
                   "All Files (*.*)|*.*"));
  const QString natural =
      QStringLiteral("document.images.length ? document.images[0].naturalWidth : -1");
  QTRY_COMPARE(form->Web1->Evaluate(natural).toInt(), 37);

  Done();
  QVERIFY2(shown.isEmpty(), Summary().constData());
  const QString stored = QString::fromStdString(form->db->Text());
  QVERIFY2(stored.contains("src=\"file://" +
                           QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded().mid(7)) + "\""),
           qPrintable(stored));
  // Shown again from the notebook, in another page first and then its own.
  form->rdrec(alpha_, true);
  form->rdrec(beta_, true);
  QCOMPARE(form->Web1->Evaluate("document.images.length").toInt(), 1);
  QTRY_COMPARE(form->Web1->Evaluate(natural).toInt(), 37);
}

void LinksTest::PictureCopiedIntoNotebookStays() {
  QCOMPARE(quor::CopyPicturesSetting(), true);  // on at first
  QTemporaryDir outside;
  QImage image(41, 19, QImage::Format_RGB32);
  image.fill(Qt::darkRed);
  const QString path = outside.filePath("holiday photo.PNG");
  QVERIFY(image.save(path, "PNG"));
  QVERIFY(QFile::copy(path, outside.filePath("same again.png")));

  QVERIFY(Open(beta_));
  Here();
  QVERIFY(form->Web1->FindInPage("page"));
  form->Web1->CollapseSelection(false);
  chosen_file_ = path;
  Trigger("mnuInsertPicture");
  chosen_file_ = outside.filePath("same again.png");
  Trigger("mnuInsertPicture");
  const QString natural = QStringLiteral(
      "Array.from(document.images).map(i => i.naturalWidth).join(',')");
  QTRY_COMPARE(form->Web1->Evaluate(natural).toString(), QString("41,41"));
  Done();
  QVERIFY2(shown.isEmpty(), Summary().constData());
  // The same picture twice is one file, linked relative to the notebook.
  const QDir pictures(QString::fromStdString(form->DataDir) + "pictures");
  const QStringList files = pictures.entryList(QDir::Files);
  QCOMPARE(files.size(), 1);
  QVERIFY(files[0].endsWith(".png"));
  const QString link = "src=\"pictures/" + files[0] + "\"";
  QString stored = QString::fromStdString(form->db->Text());
  QCOMPARE(stored.count(link), 2);

  // The original gone, the page shown again still has its pictures.
  QVERIFY(outside.remove());
  form->rdrec(alpha_, true);
  form->rdrec(beta_, true);
  QTRY_COMPARE(form->Web1->Evaluate(natural).toString(), QString("41,41"));
  // Edited and stored again, the links stay relative.
  Here();
  QVERIFY(form->Web1->FindInPage("beta"));
  QVERIFY(form->Web1->ExecCommand("insertText", "Gamma"));
  Done();
  stored = QString::fromStdString(form->db->Text());
  QVERIFY2(stored.contains("Gamma"), qPrintable(stored));
  QCOMPARE(stored.count(link), 2);
}

void LinksTest::PictureDialogRemembersCopyChoice() {
  // The real dialog: its check box shows the setting and its answer becomes it.
  quor::SetFileDialogSink({});
  QTemporaryDir outside;
  QImage image(5, 5, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const QString path = outside.filePath("dot.gif");
  QVERIFY(image.save(path, "PNG"));
  bool seen_checked = false;
  quor::testing::WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
      modal->close();
      return;
    }
    auto* box = dialog->findChild<QCheckBox*>("chkCopyPicture");
    seen_checked = box && box->isChecked() &&
                   box->text() == QString("Copy the picture into the notebook");
    if (box) box->setChecked(false);
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();
  });
  const std::optional<quor::PictureChoice> choice = quor::AskPicture(nullptr);
  QVERIFY(seen_checked);
  QVERIFY(choice);
  QCOMPARE(choice->file, path);
  QCOMPARE(choice->copy, false);
  QCOMPARE(quor::CopyPicturesSetting(), false);
}

void LinksTest::LinkClickWhileEditingPlacesCaret() {
  QVERIFY(Open(linked_));
  Here();
  const QRect link = form->Web1->ElementRect("a");
  QVERIFY(!link.isEmpty());
  QWidget* input = form->Web1->InputWidget();
  QTest::mouseClick(input, Qt::LeftButton, {}, link.center());
  // The caret is in the link's text: what is typed next goes there.
  QTest::keyClicks(input, "Q");
  const QString link_text = QStringLiteral("document.querySelector('a').textContent");
  QTRY_VERIFY2(form->Web1->Evaluate(link_text).toString().contains("Q"),
               qPrintable(form->Web1->BodyHtml()));
  QCOMPARE(form->Web1->Evaluate(link_text).toString().size(), 9);
  // A middle click (a new window elsewhere) does not leave the page either.
  QTest::mouseClick(input, Qt::MiddleButton, {}, link.center());
  QTest::keyClicks(input, "Z");
  QTRY_VERIFY2(form->Web1->BodyHtml().contains("Z"), qPrintable(form->Web1->BodyHtml()));
  QCOMPARE(form->db->Key(), linked_);
  QCOMPARE(form->EditState, quor::kEditEditing);
  QVERIFY(form->Web1->DesignMode());
  QVERIFY2(shown.isEmpty(), Summary().constData());
}

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  quor::Browser::RegisterSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  LinksTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "links_qtest.moc"
