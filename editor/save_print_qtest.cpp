// File > Save As and File > Print in the window, with the real browser engine: the saved and
// printed files byte for byte, the print dialog answered with a PDF file, the return to the page.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "editor/core/save_print_files.h"
#include "mainwindow/browser.h"
#include "mainwindow/core/list_pages.h"
#include "mainwindow/core/reminder_files.h"
#include "mainwindow/mainform.h"
#include "mainwindow/window_qtest_util.h"
#include "mainwindow/quorw.h"
#include "pictures/core/picture_store.h"
#include "store/cp1252.h"
#include "store/quordb.h"
#include "store/read_only_test_util.h"
#include "tools/notebook_create.h"

using quor::FileDialogKind;
using quor::MainForm;
using quor::MessageKind;

namespace {

constexpr int32_t kHome = 2;      // titled with characters a file name cannot hold
constexpr int32_t kUntitled = 3;  // no title
constexpr int32_t kLong = 4;      // "A<B", long enough for several printed pages
constexpr int32_t kGreek = 5;     // title and text with characters Windows-1252 lacks
constexpr int32_t kSealed = 6;    // encrypted

constexpr char kHomeTitle[] = "To do: \"urgent\"/later";
constexpr char kHomeText[] = "<P>First line</P>\r\n<P>Second line</P>";

// Builds 150 paragraphs joined by CRLF, with none after the last, because the expected print page
// adds its own CRLF after this text. With this many paragraphs the printed PDF runs past one
// sheet.
std::string LongText() {
  std::string text;
  for (int i = 1; i <= 150; ++i) {
    text += "<P>Paragraph " + std::to_string(i) + " of a page that needs several sheets.</P>";
    if (i < 150) text += "\r\n";
  }
  return text;
}

// Saves the record being added and returns its key. init compares each key with kHome to kSealed,
// so the order of its AddNew calls must match those constants.
int32_t Store(quor::QuorDB& db, const std::string& title, const std::string& text) {
  db.SetTitle(title);
  db.SetText(text);
  db.Update();
  return db.Key();
}

// A missing or unreadable file gives an empty array, which then fails the byte comparison.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Keeps every byte of the string, sized by its length rather than by a terminating zero.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

// The pages of a PDF file, counted by their page objects.
int PdfPageCount(const QByteArray& pdf) {
  // The lookahead leaves out page-tree objects: "/Type /Page" counts and "/Type /Pages" does not.
  // Latin-1 maps each byte to one character, so the binary streams convert without loss.
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
  return int(QString::fromLatin1(pdf).count(page));
}

}  // namespace

// Each slot runs against a fresh notebook built by init and a window that the slot starts itself,
// with messages and file dialogs redirected to the test.
class SavePrintTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void SaveAsOffersSafeNameAndWritesThePage_data();
  void SaveAsOffersSafeNameAndWritesThePage();
  void SaveAsCancelledWritesNothing();
  void SaveAsAsksBeforeOverwriting();
  void SaveAsOfAListPageIsTheBrowsersOwn();
  void SealedPageIsNeitherSavedNorPrinted();
  void PrintToPdfWritesPrintPageAndReturns();
  void PrintCancelledReturnsToThePage();
  void ReadOnlyNotebookSavesAndPrints();
  void SavedPageShowsTheNotebooksPictures();

 private:
  MainForm* Start();
  // Ends with a slash so file names can be appended directly; the space in the folder name passes
  // through every path the window builds.
  QString DataDir() const { return root_->filePath("data dir") + "/"; }
  // Runs `answer` on the next modal dialog as soon as it is open.
  void WhenModal(std::function<void(QWidget*)> answer);
  // Answers the print dialog: to the PDF file `path`, or cancelled when `path` is empty.
  void AnswerPrintDialog(const QString& path);
  QStringList Texts(MessageKind kind) const;
  void ShowPage(int32_t rn);

  // Reset in cleanup only after the window, because the notebook, the data-dir file and the saved
  // files all lie under it.
  std::unique_ptr<QTemporaryDir> root_;
  QString data_file_;
  std::unique_ptr<MainForm> form_;
  // Every message the window showed, in order, as captured by the sink set in init.
  QList<QPair<MessageKind, QString>> shown_;
  // Set by AnswerPrintDialog, so a test can tell the print dialog opened even when printing writes
  // nothing.
  bool print_dialog_seen_ = false;
};

void SavePrintTest::init() {
  root_ = std::make_unique<QTemporaryDir>();
  QVERIFY(root_->isValid());
  shown_.clear();
  print_dialog_seen_ = false;
  // Every message goes into shown_, so tests compare exact texts by kind.
  quor::SetMessageSink([this](MessageKind kind, const QString& text) {
    shown_.append({kind, text});
    return false;
  });
  const std::string data = DataDir().toStdString();
  quor::CreateNotebook(data);
  quor::QuorDB db;
  // Opened writable to add the pages. SetHomePage right after the first page makes kHome the start
  // page, which SaveAsCancelledWritesNothing relies on.
  db.OpenQuor(data + "quor", true);
  db.AddNew();
  QCOMPARE(Store(db, kHomeTitle, kHomeText), kHome);
  db.SetHomePage();
  db.AddNew();
  QCOMPARE(Store(db, "", "<P>No title</P>"), kUntitled);
  db.AddNew();
  QCOMPARE(Store(db, "A<B", LongText()), kLong);
  db.AddNew();
  // The UTF-8 title and text are turned into their stored Windows-1252 forms. The matching data
  // row expects the characters that Windows-1252 lacks as numeric character references and the
  // others as single bytes.
  QCOMPARE(Store(db, quor::Utf8ToCp1252Title("\xCF\x80 is not \xC3\xA9"),
                 quor::Utf8ToCp1252Text("<P>\xCE\xB1\xCE\xB2\xCE\xB3 caf\xC3\xA9</P>")),
           kGreek);
  db.AddNew();
  // Encrypted with a password that Start's prompt never gives, so this page can only be reached
  // sealed.
  db.SetEncrypted(true);
  db.SetPassword("pw");
  QCOMPARE(Store(db, "Sealed", "<P>hidden</P>"), kSealed);
  db.CloseQuor();
  // The file the window starts from: a number line, then the quoted data directory, each ending in
  // CRLF.
  data_file_ = root_->filePath("datadir.kzd");
  QFile f(data_file_);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("231\r\n\"" + DataDir().toUtf8() + "\"\r\n");
  f.close();
  quor::WriteReminders(data, quor::LocalToday(), {});
}

// The window is closed before the sinks are cleared and before the temporary directory holding its
// files is removed.
void SavePrintTest::cleanup() {
  if (form_) form_->close();
  form_.reset();
  quor::SetMessageSink({});
  quor::SetFileDialogSink({});
  root_.reset();
}

MainForm* SavePrintTest::Start() {
  // Each password prompt answers with an empty string, so the encrypted page stays closed. A
  // failed start gives null, which every test checks with QVERIFY.
  return quor::testing::StartWindow(form_, data_file_, [](MainForm& f) {
    f.ask_password = [](const QString&) { return QString(); };
  }) ? form_.get() : nullptr;
}

void SavePrintTest::ShowPage(int32_t rn) {
  // Loads the record and confirms it is the one shown; as SealedPageIsNeitherSavedNorPrinted
  // shows, a sealed record without its password is not.
  form_->rdrec(rn, true);
  QCOMPARE(form_->db->Key(), rn);
}

void SavePrintTest::WhenModal(std::function<void(QWidget*)> answer) {
  // The poll holds a shared pointer to itself, so each timer's copy keeps the function alive until
  // a dialog appears. The first check runs from the event loop, which keeps running while the
  // triggered action's modal dialog executes.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [answer, poll] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
      answer(modal);
    } else {
      // No visible modal widget yet, so look again in 10 ms; the answer runs once, on the first
      // one found.
      QTimer::singleShot(10, *poll);
    }
  };
  QTimer::singleShot(0, *poll);
}

void SavePrintTest::AnswerPrintDialog(const QString& path) {
  WhenModal([this, path](QWidget* modal) {
    // Any other modal widget fails the test, and the failure message names its class.
    auto* dialog = qobject_cast<QPrintDialog*>(modal);
    QVERIFY2(dialog, qPrintable(modal->metaObject()->className()));
    print_dialog_seen_ = true;
    QCOMPARE(dialog->objectName(), QString("dlgPrint"));
    // An empty path cancels the dialog; this is the case where the command must still return to
    // the page.
    if (path.isEmpty()) {
      dialog->reject();
      return;
    }
    // The printer list of the dialog: its last entry is "Print to File (PDF)".
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    QVERIFY(printers);
    printers->setCurrentIndex(printers->count() - 1);
    auto* file_name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    QVERIFY(file_name);
    // Once the file printer is chosen, the file name box takes the PDF path.
    file_name->setText(path);
    dialog->accept();
  });
}

QStringList SavePrintTest::Texts(MessageKind kind) const {
  QStringList texts;
  for (const auto& [k, text] : shown_) {
    if (k == kind) texts << text;
  }
  return texts;
}

// ---------------------------------------------------------------------------------------------

void SavePrintTest::SaveAsOffersSafeNameAndWritesThePage_data() {
  // Each row gives the page to save, the name the Save dialog offers, and the exact bytes expected
  // in the written file.
  QTest::addColumn<int>("page");
  QTest::addColumn<QString>("offered");
  QTest::addColumn<QByteArray>("file");
  const QByteArray head = "<HTML><HEAD><TITLE>";
  // Characters a file name cannot hold become underscores and double quotes become single ones;
  // the file's TITLE is the offered name without its extension.
  QTest::newRow("title a file name cannot hold")
      << kHome << "To do_ 'urgent'_later.htm"
      << head + "To do_ 'urgent'_later</TITLE></HEAD><BODY>\r\n"
                "<P>First line</P>\r\n<P>Second line</P>\r\n</BODY></HTML>\r\n";
  QTest::newRow("untitled") << kUntitled << "Quorvane Page 3.htm"
                            << head + "Quorvane Page 3</TITLE></HEAD><BODY>\r\n"
                                      "<P>No title</P>\r\n</BODY></HTML>\r\n";
  QTest::newRow("characters Windows-1252 lacks")
      << kGreek << QString::fromUtf8("\xCF\x80 is not \xC3\xA9.htm")
      << head + "&#960; is not \xE9</TITLE></HEAD><BODY>\r\n"
                "<P>&#945;&#946;&#947; caf\xE9</P>\r\n</BODY></HTML>\r\n";
}

void SavePrintTest::SaveAsOffersSafeNameAndWritesThePage() {
  QFETCH(int, page);
  QFETCH(QString, offered);
  QFETCH(QByteArray, file);
  MainForm* form = Start();
  QVERIFY(form);
  ShowPage(page);
  const QString path = root_->filePath("saved page.htm");
  QString asked_name, asked_filter, asked_title;
  quor::SetFileDialogSink([&](FileDialogKind kind, const QString& name, const QString& filter,
                              const QString& title) -> std::optional<QString> {
    // Only the Save dialog gets a path; any other file dialog is cancelled.
    if (kind != FileDialogKind::kSave) return std::nullopt;
    asked_name = name;
    asked_filter = filter;
    asked_title = title;
    return path;
  });
  QAction* save_as = form->Action("mnuFileSaveAs");
  QVERIFY(save_as->isEnabled());
  save_as->trigger();
  QCOMPARE(asked_name, offered);
  QCOMPARE(asked_filter, QString("Web Page (*.htm;*.html)|*.htm;*.html"));
  QCOMPARE(asked_title, QString("Save A Quorvane Page"));
  QCOMPARE(ReadAll(path), file);
  // A single info message, with CRLF between the label and the path.
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{"Saved as:\r\n" + path});
  // Saving leaves the saved page shown.
  QCOMPARE(form->db->Key(), page);

  // Opened in a browser, the saved file shows the title's and the text's characters.
  if (page == kGreek) {
    // A separate browser checks that the written bytes decode to the intended title and text.
    quor::Browser viewer;
    viewer.resize(400, 300);
    viewer.show();
    viewer.Navigate(QUrl::fromLocalFile(path).toString());
    QVERIFY(viewer.WaitUntilReady());
    QCOMPARE(viewer.Title(), QString::fromUtf8("\xCF\x80 is not \xC3\xA9"));
    const QString body = viewer.BodyHtml();
    QVERIFY2(body.contains(QString::fromUtf8("\xCE\xB1\xCE\xB2\xCE\xB3 caf\xC3\xA9")),
             qPrintable(body));
  }
}

void SavePrintTest::SaveAsCancelledWritesNothing() {
  MainForm* form = Start();
  QVERIFY(form);
  int asked = 0;
  quor::SetFileDialogSink([&](FileDialogKind, const QString&, const QString&,
                              const QString&) -> std::optional<QString> {
    ++asked;
    return std::nullopt;
  });
  form->Action("mnuFileSaveAs")->trigger();
  // The dialog was asked once, and the cancel leaves no message and the start page, kHome, still
  // shown.
  QCOMPARE(asked, 1);
  QVERIFY(shown_.isEmpty());
  QCOMPARE(form->db->Key(), kHome);
}

// The real Save dialog: a file that exists is only replaced after the dialog's own question.
void SavePrintTest::SaveAsAsksBeforeOverwriting() {
  MainForm* form = Start();
  QVERIFY(form);
  const QString path = root_->filePath("existing.htm");
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("keep me");
  f.close();
  QString question;
  // Three nested answers follow the dialogs as they open: the Save dialog, its overwrite question,
  // then the Save dialog again.
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY2(dialog, qPrintable(modal->metaObject()->className()));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // The overwrite question comes from the dialog itself, so the option that would skip it must
    // be off.
    QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
    WhenModal([&](QWidget* box) {
      auto* message = qobject_cast<QMessageBox*>(box);
      QVERIFY2(message, qPrintable(box->metaObject()->className()));
      question = message->text();
      message->button(QMessageBox::No)->click();
      // Back in the file dialog: cancel it.
      WhenModal([](QWidget* again) { qobject_cast<QDialog*>(again)->reject(); });
    });
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept, which asks
  });
  form->Action("mnuFileSaveAs")->trigger();
  QVERIFY2(question.contains("existing.htm"), qPrintable(question));
  // The file keeps its bytes and no "Saved as" message appeared, so nothing was written.
  QCOMPARE(ReadAll(path), QByteArray("keep me"));
  QVERIFY(Texts(MessageKind::kInfo).isEmpty());
}

void SavePrintTest::SaveAsOfAListPageIsTheBrowsersOwn() {
  MainForm* form = Start();
  QVERIFY(form);
  // The marked-pages view is a list page, not a notebook page, so Save As takes the browser's
  // path; QTRY waits for the view to load.
  form->Action("mnuViewMarked")->trigger();
  QTRY_COMPARE(form->PageSource, int(quor::kPageExternal));
  const QString path = root_->filePath("marked copy.htm");
  QString asked_name;
  quor::SetFileDialogSink([&](FileDialogKind, const QString& name, const QString&,
                              const QString&) -> std::optional<QString> {
    asked_name = name;
    return path;
  });
  form->Action("mnuFileSaveAs")->trigger();
  // The browser path names the file after the document title plus the saved page extension.
  QCOMPARE(asked_name, QString("Marked Pages.htm"));
  const QByteArray saved = ReadAll(path);
  QVERIFY2(saved.contains("No marked pages"), saved.constData());
  QVERIFY(shown_.isEmpty());

  // A place that cannot be written: the browser's failure is reported.
  quor::SetFileDialogSink([&](FileDialogKind, const QString&, const QString&,
                              const QString&) -> std::optional<QString> {
    // A folder that does not exist makes the browser's save fail.
    return root_->filePath("no such folder/x.htm");
  });
  form->Action("mnuFileSaveAs")->trigger();
  const QStringList errors = Texts(MessageKind::kError);
  // Exactly one error, made of the fixed text, CRLF, then the reason.
  QCOMPARE(errors.size(), 1);
  QVERIFY2(errors[0].startsWith("Error occurred while saving the document:\r\n"),
           qPrintable(errors[0]));
}

void SavePrintTest::SealedPageIsNeitherSavedNorPrinted() {
  MainForm* form = Start();
  QVERIFY(form);
  int32_t rn = kSealed;
  form->rdrec(rn, true);  // the password is not given: the home page is shown
  QCOMPARE(form->db->Key(), kHome);
  form->PageSealed = true;  // as when the home page itself is encrypted and not opened
  int asked = 0;
  quor::SetFileDialogSink([&](FileDialogKind, const QString&, const QString&,
                              const QString&) -> std::optional<QString> {
    ++asked;
    return std::nullopt;
  });
  form->Action("mnuFileSaveAs")->trigger();
  form->Action("mnuFilePrint")->trigger();
  // Neither command reached a file dialog. Each gave the sealed warning once, and no print page
  // was written.
  QCOMPARE(asked, 0);
  const QString refusal = QString::fromStdString(std::string(quor::kTextStillSealed));
  QCOMPARE(Texts(MessageKind::kWarning), (QStringList{refusal, refusal}));
  QVERIFY(!QFileInfo::exists(DataDir() + "print.htm"));
}

void SavePrintTest::PrintToPdfWritesPrintPageAndReturns() {
  MainForm* form = Start();
  QVERIFY(form);
  ShowPage(kLong);
  const QString pdf = root_->filePath("printed.pdf");
  // Set before the trigger, because the print dialog is modal and the trigger only returns after
  // it closes.
  AnswerPrintDialog(pdf);
  QAction* print = form->Action("mnuFilePrint");
  QCOMPARE(print->shortcut(), QKeySequence("Ctrl+P"));
  QVERIFY(print->isEnabled());
  print->trigger();
  QVERIFY(print_dialog_seen_);
  // On failure, the first message's text is shown.
  QVERIFY2(shown_.isEmpty(), qPrintable(shown_.isEmpty() ? QString() : shown_[0].second));

  // "print.htm": the title escaped on its own line, then the stored text.
  const std::string style = quor::StyleBlock(form->settings);
  // The expected print page: the key-based title, the STYLE block built from the window's
  // settings, a bold escaped title paragraph, the long text, then CRLF and the closing tags.
  QCOMPARE(ReadAll(DataDir() + "print.htm"),
           Bytes("<HTML><HEAD><TITLE>Quorvane Page 4</TITLE>" + style + "</HEAD><BODY>\r\n"
                 "<P><B>A&lt;B</B></P>\r\n" + LongText() + "\r\n</BODY></HTML>\r\n"));
  const QByteArray bytes = ReadAll(pdf);
  // The output is a PDF, and its page objects show it runs longer than one sheet.
  QVERIFY2(bytes.startsWith("%PDF"), bytes.left(16).constData());
  QVERIFY2(PdfPageCount(bytes) > 1, qPrintable(QString::number(PdfPageCount(bytes))));

  // Back on the printed page; the print page does not stay shown.
  QTRY_COMPARE(form->PageSource, int(quor::kPageDatabase));
  QCOMPARE(form->db->Key(), kLong);
  // The page shown again is the long page with its text and title, not the print page.
  QVERIFY(form->Web1->BodyHtml().contains("Paragraph 150"));
  QCOMPARE(form->txtTitle->text(), QString("A<B"));
}

void SavePrintTest::PrintCancelledReturnsToThePage() {
  MainForm* form = Start();
  QVERIFY(form);
  ShowPage(kUntitled);
  AnswerPrintDialog(QString());
  form->Action("mnuFilePrint")->trigger();
  QVERIFY(print_dialog_seen_);
  // Even after a cancel, the print page is left and the notebook page comes back.
  QTRY_COMPARE(form->PageSource, int(quor::kPageDatabase));
  QCOMPARE(form->db->Key(), kUntitled);
  QVERIFY(form->Web1->BodyHtml().contains("No title"));
  QVERIFY(shown_.isEmpty());
}

// Saving and printing do not write the notebook: a read-only one has both, and its print page
// goes to the user's own folder for the notebook, as its other list pages do.
void SavePrintTest::ReadOnlyNotebookSavesAndPrints() {
  // Makes the data directory unwritable. Where that cannot be done, the test is skipped, or fails
  // if ReadOnlyDir::Required says it must run.
  quor::testing::ReadOnlyDir read_only(DataDir().toStdString());
  if (!read_only.ok()) {
    if (quor::testing::ReadOnlyDir::Required()) QFAIL(read_only.how().c_str());
    QSKIP(read_only.how().c_str());
  }
  MainForm* form = Start();
  QVERIFY(form);
  // The window found the notebook unwritable and opened it read-only.
  QVERIFY(form->ReadOnly);
  ShowPage(kLong);
  const QString saved = root_->filePath("read-only copy.htm");
  quor::SetFileDialogSink([&](FileDialogKind, const QString&, const QString&,
                              const QString&) -> std::optional<QString> { return saved; });
  QVERIFY(form->Action("mnuFileSaveAs")->isEnabled());
  form->Action("mnuFileSaveAs")->trigger();
  QVERIFY(ReadAll(saved).contains("Paragraph 150"));
  QVERIFY(form->Action("mnuFilePrint")->isEnabled());
  AnswerPrintDialog(QString());
  form->Action("mnuFilePrint")->trigger();
  QVERIFY(print_dialog_seen_);
  QTRY_COMPARE(form->PageSource, int(quor::kPageDatabase));
  QCOMPARE(form->db->Key(), kLong);
  // The print page went to the window's work directory, which differs from the data directory, and
  // not into the read-only one.
  const QString work_dir = QString::fromStdString(form->WorkDir);
  QVERIFY(work_dir != DataDir());
  QVERIFY(ReadAll(work_dir + "print.htm").contains("<P><B>A&lt;B</B></P>"));
  QVERIFY(!QFileInfo::exists(DataDir() + "print.htm"));
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{"Saved as:\r\n" + saved});
  QCOMPARE(Texts(MessageKind::kWarning), QStringList{});
  // The window is closed here, before Restore, so cleanup finds no window left to close.
  form_->close();
  form_.reset();
  read_only.Restore();
}

// A page's pictures kept in the notebook are linked relative to it; the saved file lies
// elsewhere and links them whole.
void SavePrintTest::SavedPageShowsTheNotebooksPictures() {
  // A 29 by 13 image; its natural width of 29 proves it loaded, first in the window and then from
  // the saved file.
  QImage image(29, 13, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  const QString original = root_->filePath("dot.png");
  QVERIFY(image.save(original, "PNG"));
  const std::string data = DataDir().toStdString();
  // StorePicture returns the link that the page text uses for the stored copy.
  const std::string link = quor::StorePicture(data, original.toStdString());
  quor::QuorDB db;
  db.OpenQuor(data + "quor", true);
  db.AddNew();
  const int32_t rn = Store(db, "Pictured", "<P><IMG src=\"" + link + "\"></P>");
  db.CloseQuor();
  MainForm* form = Start();
  QVERIFY(form);
  ShowPage(rn);
  const QString natural = QStringLiteral("document.images[0].naturalWidth");
  // The picture must load in the window first, so a later failure can only come from the saved
  // file's links.
  QTRY_COMPARE(form->Web1->Evaluate(natural).toInt(), 29);
  // Saved in another folder, where a link relative to the notebook would not find the picture.
  const QString saved = root_->filePath("elsewhere/saved.htm");
  QVERIFY(QDir().mkpath(root_->filePath("elsewhere")));
  quor::SetFileDialogSink([&](FileDialogKind, const QString&, const QString&,
                              const QString&) -> std::optional<QString> { return saved; });
  form->Action("mnuFileSaveAs")->trigger();
  QCOMPARE(Texts(MessageKind::kInfo), QStringList{"Saved as:\r\n" + saved});
  quor::Browser viewer;
  viewer.resize(400, 300);
  viewer.show();
  viewer.Navigate(QUrl::fromLocalFile(saved).toString());
  QVERIFY(viewer.WaitUntilReady());
  // Only a whole link, as SaveQuor writes, lets the copy in the other folder load the picture at
  // its full 29 pixels.
  QTRY_COMPARE(viewer.Evaluate(natural).toInt(), 29);
}

int main(int argc, char** argv) {
  // Home and the XDG folders point into a temporary directory and test mode is on, so the user's
  // own settings and data are neither read nor written.
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  // The schemes are registered and OpenGL context sharing is set before the QApplication is built.
  quor::Browser::RegisterSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  SavePrintTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "save_print_qtest.moc"
