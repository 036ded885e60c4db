// The page editor in the real window and browser engine, offscreen, on notebooks made in
// temporary directories with their word index built by the real engine. Message boxes are
// answered through the message seam.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "editor/editor.h"
#include "mainwindow/browser.h"
#include "mainwindow/core/reminder_files.h"
#include "mainwindow/launch_file.h"
#include "mainwindow/mainform.h"
#include "mainwindow/window_qtest_util.h"
#include "mainwindow/quorw.h"
#include "search/core/reindex.h"
#include "search/core/run_engine.h"
#include "store/quordb.h"
#include "store/record_format.h"
#include "tools/notebook_create.h"

using quor::MainForm;
using quor::MessageKind;

namespace {

// One message that reached the message sink, kept in the order shown so a test can compare kinds,
// texts and counts.
struct Shown {
  MessageKind kind;
  QString text;
};

// Handed to the window by `ask_password` in Start, so the encrypted page opens without a dialog.
constexpr char kPassword[] = "open sesame";
// Pages are stored in the form the browser gives back, so that a Done without changes finds
// nothing to write.
constexpr char kNotesText[] = "<p>alpha beta gamma</p>";
// Stored as numeric character references, the form the browser gives back, so an unchanged Done on
// this page must find nothing to write.
constexpr char kGreekText[] = "<p>&#945;&#946;&#947; delta</p>";
// Text of the encrypted page: its words are never expected in the word index, before or after an
// edit.
constexpr char kSecretText[] = "<p>hidden words</p>";

// Fills the record made by the caller's AddNew, writes it and returns its key; SetEncrypted,
// SetPassword or Protect must come before or after it as each page needs.
int32_t Store(quor::QuorDB& db, const char* title, const std::string& text) {
  db.SetTitle(title);
  db.SetText(text);
  db.Update();
  return db.Key();
}

// Types the text into the widget as key presses (any characters, not only Latin-1 ones).
void Type(QWidget* widget, const QString& text) {
  // Each character goes as the event's text with Qt::Key_unknown, so letters outside any keyboard
  // layout (Greek, say) still arrive as typed.
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// An empty array when the file cannot be opened, so a missing data file compares like an empty
// one.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Every slot runs on a fresh notebook: init builds it in a new temporary directory and cleanup
// closes the window and removes it.
class EditorTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void EditStateSwitchesControls_data();
  void EditStateSwitchesControls();
  void EditedPageIsStoredAsNewCopy();
  void DoneWithoutChangesWritesNothing_data();
  void DoneWithoutChangesWritesNothing();
  void TitleOnlyChange_data();
  void TitleOnlyChange();
  void EncryptedPageIndexesTitleWordsOnly();
  void UndoTwiceThenRedoRestoresStoredPage();
  void ClosingWhileEditingStoresPage();
  void FailedUpdateKeepsEditModeAndText();
  void EditOnListPageIsRefused();
  void HelpWebCommandFinishesEditingFirst();

 private:
  MainForm* Start();
  void Show(int32_t rn);
  void Trigger(const char* name);
  // The status letters of the copies of record rn in the data file, oldest first ("DA").
  QString Copies(int32_t rn) const;
  QString DataDir() const { return root_->filePath("data") + "/"; }
  // The pages the word index lists for a word (after the engine runs of the window ended).
  std::vector<int32_t> Search(const char* word);
  QByteArray Summary() const;

  std::unique_ptr<QTemporaryDir> root_;
  QString data_file_;
  std::unique_ptr<MainForm> form_;
  QList<Shown> shown_;
  bool answer_yes_ = false;
  // Record keys of the pages init stores, used to show pages and to check copies and search
  // results.
  int32_t notes_ = 0, greek_ = 0, secret_ = 0, protected_ = 0, outside_ = 0;
};

// The sink records every message and answers Yes only to questions while answer_yes_ is set; any
// other kind returns false.
void EditorTest::init() {
  root_ = std::make_unique<QTemporaryDir>();
  QVERIFY(root_->isValid());
  shown_.clear();
  answer_yes_ = true;
  quor::SetMessageSink([this](MessageKind kind, const QString& text) {
    shown_.append({kind, text});
    return kind == MessageKind::kQuestion && answer_yes_;
  });

  const std::string data = DataDir().toStdString();
  // Each page below is stored after its own AddNew, so each gets a key of its own.
  quor::CreateNotebook(data);  // page 1, the welcome page, is the home page
  {
    quor::QuorDB db;
    db.OpenQuor(data + "quor", true);
    db.AddNew();
    notes_ = Store(db, "Quokka notes", kNotesText);
    db.AddNew();
    greek_ = Store(db, "Greek letters", kGreekText);
    db.AddNew();
    // Encryption and password are set before Store, so the page's first stored copy is already
    // sealed.
    db.SetEncrypted(true);
    db.SetPassword(kPassword);
    secret_ = Store(db, "Secret hamster", kSecretText);
    db.AddNew();
    protected_ = Store(db, "Kept", "<p>kept</p>");
    // Protected after it is written; such a page shows in edit state 0, where Here and the Edit
    // button are off.
    db.Protect();
    db.AddNew();
    // Stored in another form than the browser's: upper-case tags and CR LF.
    outside_ = Store(db, "Old form", "<P>old</P>\r\n<P>form</P>");
    db.CloseQuor();
  }
  // Built by the real engine, so the tests' first searches find the stored pages' words.
  quor::RebuildWordIndex(data, QUOR_BIN_DIR "/");
  quor::WriteReminders(data, quor::LocalToday(), {});
  data_file_ = root_->filePath("datadir.kzd");
  QFile f(data_file_);
  QVERIFY(f.open(QIODevice::WriteOnly));
  // The file the window is started with: a first line "231", then the data directory in quotes,
  // each ended by CR LF.
  f.write("231\r\n\"" + DataDir().toUtf8() + "\"\r\n");
}

// The window is closed while the sink and the directory still exist, since closing can store a
// page or ask a question.
void EditorTest::cleanup() {
  if (form_) {
    form_->close();
    form_.reset();
  }
  quor::SetMessageSink({});
  root_.reset();
}

// Null when the window did not start, which each test checks with QVERIFY before going on.
MainForm* EditorTest::Start() {
  return quor::testing::StartWindow(form_, data_file_, [](MainForm& f) {
    f.ask_password = [](const QString&) { return QString::fromLatin1(kPassword); };
  }) ? form_.get() : nullptr;
}

void EditorTest::Show(int32_t rn) { form_->rdrec(rn, true); }

// A user can only reach an enabled command, so the command must exist and be enabled before it is
// triggered.
void EditorTest::Trigger(const char* name) {
  QAction* action = form_->Action(QString::fromLatin1(name));
  QVERIFY2(action, name);
  QVERIFY2(action->isEnabled(), name);
  action->trigger();
}

QString EditorTest::Copies(int32_t rn) const {
  const QByteArray data = ReadAll(DataDir() + "quor.qdb");
  // Record keys sit zero-padded to six digits at offset 2 of a record line, with the status letter
  // at offset 1; for rn 12 the key matched is "000012".
  const QByteArray key = QByteArray::number(rn).rightJustified(6, '0');
  QString letters;
  for (const QByteArray& line : data.split('\n')) {
    // Only lines at least a record header long that start with 'R' are looked at, so short lines
    // and other kinds of line are skipped.
    if (line.size() >= int(quor::kRecordHeaderLength) && line[0] == 'R' && line.mid(2, 6) == key) {
      letters += QChar::fromLatin1(line[1]);
    }
  }
  return letters;
}

std::vector<int32_t> EditorTest::Search(const char* word) {
  quor::WordEngine engine(QUOR_BIN_DIR "/", DataDir().toStdString());
  const quor::SearchResult result = quor::SearchWords(engine, word);
  // A failed search gives {-1}, which matches no expected list, not even an empty one.
  return result.ok ? result.references : std::vector<int32_t>{-1};
}

// Every message shown, joined by " | ", used as the failure text where a test expects none.
QByteArray EditorTest::Summary() const {
  QStringList all;
  for (const Shown& s : shown_) all << s.text;
  return all.join(" | ").toUtf8();
}

// ---------------------------------------------------------------------------------------------

void EditorTest::EditStateSwitchesControls_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<int>("state");
  // What is enabled, in this order: the File, Go and Format menus, Home, the search box, Here,
  // Done, the Edit button, Cut, Copy, Select All; then whether the Edit button is pressed and
  // the title box takes typing.
  QTest::addColumn<QList<bool>>("expected");
  using L = QList<bool>;
  // Showing a page gives state 1: the leave commands and Here are on, Format and Done off, the
  // button up and the title read-only.
  QTest::newRow("page shown") << "show" << 1 << L{1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 0, 0};
  // Editing (state 2) turns it round: File, Go, Home, the search box and Here off, Format, Done
  // and the button on, the button pressed and the title typeable.
  QTest::newRow("editing") << "here" << 2 << L{0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
  // A protected page gives state 0: like a shown page but with Here and the Edit button disabled
  // as well.
  QTest::newRow("protected page") << "protected" << 0 << L{1, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0};
}

void EditorTest::EditStateSwitchesControls() {
  QFETCH(QString, how);
  QFETCH(int, state);
  QFETCH(QList<bool>, expected);
  MainForm* form = Start();
  QVERIFY(form);
  Show(how == "protected" ? protected_ : notes_);
  // Only the "here" row switches into edit mode; the other two rows check the state that showing
  // the page set.
  if (how == "here") Trigger("EditPage");
  QCOMPARE(form->EditState, state);
  const QList<bool> got = {
      form->Menu("mnuFile")->isEnabled(),
      form->Menu("mnuGo")->isEnabled(),
      form->Menu("mnuFormat")->isEnabled(),
      form->cmdHome->isEnabled(),
      form->txtSearch->isEnabled(),
      form->Action("EditPage")->isEnabled(),
      form->Action("EditDone")->isEnabled(),
      form->ToolbarButton("Edit")->isEnabled(),
      form->Action("mnuEditCut")->isEnabled(),
      form->Action("mnuEditCopy")->isEnabled(),
      form->Action("mnuEditSelectAll")->isEnabled(),
      form->ToolbarButton("Edit")->isChecked(),
      !form->txtTitle->isReadOnly(),
  };
  QCOMPARE(got, expected);
  // Switching states must not show any message.
  QVERIFY2(shown_.isEmpty(), Summary().constData());
}

void EditorTest::EditedPageIsStoredAsNewCopy() {
  MainForm* form = Start();
  QVERIFY(form);
  Show(notes_);
  QCOMPARE(Search("GAMMA"), std::vector<int32_t>{notes_});
  // The toolbar's Edit button, pressed by a click, opens the page for editing.
  form->ToolbarButton("Edit")->trigger();
  QCOMPARE(form->EditState, quor::kEditEditing);
  QVERIFY(form->Web1->DesignMode());
  QVERIFY(form->Web1->FindInPage("beta"));
  QVERIFY(form->Web1->ExecCommand("Bold"));
  QVERIFY(form->Web1->FindInPage("gamma"));
  // insertText replaces the selection "gamma" made by FindInPage, so "gamma" leaves the page and
  // "omega" takes its place.
  QVERIFY(form->Web1->ExecCommand("insertText", "omega"));
  // Released, it stores the page and leaves edit mode.
  form->ToolbarButton("Edit")->trigger();
  QCOMPARE(form->EditState, quor::kEditReady);
  QVERIFY(!form->ToolbarButton("Edit")->isChecked());
  QVERIFY(!form->Web1->DesignMode());
  QVERIFY2(shown_.isEmpty(), Summary().constData());

  // The written edit leaves two copies of the record, the old one first; a page never written has
  // one.
  QCOMPARE(Copies(notes_), QString("DA"));
  QCOMPARE(QString::fromStdString(form->db->Text()), QString("<p>alpha <b>beta</b> omega</p>"));
  QCOMPARE(form->Web1->BodyHtml(), QString("<p>alpha <b>beta</b> omega</p>"));
  // The page stored is the newest of the recent pages.
  QCOMPARE(form->RecentList.Title(form->RecentList.FindLast()), std::string("Quokka notes"));
  QCOMPARE(Search("OMEGA"), std::vector<int32_t>{notes_});
  // The word index update follows the stored text: the replaced word is gone and the new one
  // listed.
  QCOMPARE(Search("GAMMA"), std::vector<int32_t>{});
  QCOMPARE(Search("BETA"), std::vector<int32_t>{notes_});
}

void EditorTest::DoneWithoutChangesWritesNothing_data() {
  QTest::addColumn<QString>("page");
  QTest::newRow("page in the browser's form") << "notes";
  QTest::newRow("Greek text, stored as character references") << "greek";
}

void EditorTest::DoneWithoutChangesWritesNothing() {
  QFETCH(QString, page);
  MainForm* form = Start();
  QVERIFY(form);
  const int32_t rn = page == "notes" ? notes_ : greek_;
  Show(rn);
  // The whole data file is kept to show that Here then Done leaves it byte for byte unchanged.
  const QByteArray before = ReadAll(DataDir() + "quor.qdb");
  const int16_t history = form->BackList.FindLast();
  Trigger("EditPage");
  Trigger("EditDone");
  QCOMPARE(form->EditState, quor::kEditReady);
  QCOMPARE(ReadAll(DataDir() + "quor.qdb"), before);
  QCOMPARE(form->BackList.FindLast(), history);
  // No engine command file appears, so no word index update was handed on either.
  QVERIFY(!QFile::exists(DataDir() + "in.txt"));
  QVERIFY2(shown_.isEmpty(), Summary().constData());

  // A page stored in another form is written once, in the browser's form, and then no more.
  Show(outside_);
  Trigger("EditPage");
  Trigger("EditDone");
  QCOMPARE(Copies(outside_), QString("DA"));
  Trigger("EditPage");
  Trigger("EditDone");
  // The second Edit and Done finds the page already in the browser's form and adds no third copy.
  QCOMPARE(Copies(outside_), QString("DA"));
}

void EditorTest::TitleOnlyChange_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QByteArray>("stored");
  QTest::newRow("plain") << "Journal" << QByteArray("Journal");
  QTest::newRow("Greek, kept as character references")
      << QString::fromUtf8("Journal \u03A9\u03BC\u03AD\u03B3\u03B1")
      << QByteArray("Journal &#937;&#956;&#941;&#947;&#945;");
}

void EditorTest::TitleOnlyChange() {
  QFETCH(QString, typed);
  QFETCH(QByteArray, stored);
  MainForm* form = Start();
  QVERIFY(form);
  Show(notes_);
  Trigger("EditPage");
  form->txtTitle->selectAll();
  // selectAll first, so the typed text replaces the whole title; the title box sets TitleChanged.
  Type(form->txtTitle, typed);
  QVERIFY(form->TitleChanged);
  Trigger("EditDone");
  QCOMPARE(Copies(notes_), QString("DA"));
  // The store keeps non-Latin-1 letters as character references, while the box goes on showing
  // them as typed.
  QCOMPARE(QByteArray::fromStdString(form->db->Title()), stored);
  QCOMPARE(QString::fromStdString(form->db->Text()), QString(kNotesText));
  QCOMPARE(form->txtTitle->text(), typed);
  QCOMPARE(form->RecentList.Title(form->RecentList.FindLast()), stored.toStdString());
  QCOMPARE(Search("JOURNAL"), std::vector<int32_t>{notes_});
  // The old title's words leave the index and the new title's come in.
  QCOMPARE(Search("QUOKKA"), std::vector<int32_t>{});
  QCOMPARE(Search("ALPHA"), std::vector<int32_t>{notes_});  // the text's words stay
  // Shown again and left unchanged, the page is not written again.
  Trigger("EditPage");
  Trigger("EditDone");
  QCOMPARE(Copies(notes_), QString("DA"));
  QVERIFY2(shown_.isEmpty(), Summary().constData());
}

void EditorTest::EncryptedPageIndexesTitleWordsOnly() {
  MainForm* form = Start();
  QVERIFY(form);
  Show(secret_);
  QCOMPARE(form->db->Key(), secret_);
  QCOMPARE(Search("HAMSTER"), std::vector<int32_t>{secret_});
  QCOMPARE(Search("HIDDEN"), std::vector<int32_t>{});
  Trigger("EditPage");
  QVERIFY(form->Web1->FindInPage("words"));
  QVERIFY(form->Web1->ExecCommand("insertText", "zebra"));
  form->txtTitle->selectAll();
  Type(form->txtTitle, "Secret zoo");
  Trigger("EditDone");
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  // Text and title were both changed, so one new copy was written.
  QCOMPARE(Copies(secret_), QString("DA"));
  QVERIFY(form->db->Encrypted());
  // The stored copy is sealed: no clear text in the data file.
  QVERIFY(!ReadAll(DataDir() + "quor.qdb").contains("zebra"));
  QCOMPARE(Search("ZOO"), std::vector<int32_t>{secret_});
  QCOMPARE(Search("HAMSTER"), std::vector<int32_t>{});
  QCOMPARE(Search("SECRET"), std::vector<int32_t>{secret_});
  // Only the title's words are indexed for an encrypted page: the new title word is found, the new
  // and old text words are not.
  QCOMPARE(Search("ZEBRA"), std::vector<int32_t>{});
  QCOMPARE(Search("HIDDEN"), std::vector<int32_t>{});
}

void EditorTest::UndoTwiceThenRedoRestoresStoredPage() {
  MainForm* form = Start();
  QVERIFY(form);
  Show(notes_);
  // Redo before any Undo asks nothing and does nothing.
  Trigger("EditPage");
  // Redo is refused before any Undo, without asking, since RedoReady is still false.
  Trigger("EditRedo");
  QVERIFY(shown_.isEmpty());
  QVERIFY(form->Web1->FindInPage("alpha"));
  QVERIFY(form->Web1->ExecCommand("insertText", "first"));
  form->txtTitle->selectAll();
  Type(form->txtTitle, "Changed");
  const QString edited = form->Web1->BodyHtml();
  // insertText replaced the selected "alpha".
  QCOMPARE(edited, QString("<p>first beta gamma</p>"));

  // Undo keeps the edited body and title for Redo, then shows the stored page again while design
  // mode stays on.
  Trigger("EditUndo");
  QCOMPARE(form->Web1->BodyHtml(), QString(kNotesText));
  QCOMPARE(form->txtTitle->text(), QString("Quokka notes"));
  QVERIFY(form->Web1->DesignMode());
  Trigger("EditRedo");
  QCOMPARE(form->Web1->BodyHtml(), edited);
  QCOMPARE(form->txtTitle->text(), QString("Changed"));
  QVERIFY(form->TitleChanged);

  // Undo twice: the second saves the restored page as the redo text.
  Trigger("EditUndo");
  // The second Undo finds the stored page already shown and keeps that as the redo text, so Redo
  // brings back the stored page.
  Trigger("EditUndo");
  Trigger("EditRedo");
  QCOMPARE(form->Web1->BodyHtml(), QString(kNotesText));
  QCOMPARE(form->txtTitle->text(), QString("Quokka notes"));
  QStringList questions;
  for (const Shown& s : shown_) questions << s.text;
  QCOMPARE(questions,
           QStringList({"Undo all changes to this page?", "Redo all changes to this page?",
                        "Undo all changes to this page?", "Undo all changes to this page?",
                        "Redo all changes to this page?"}));
  // No answers the question and changes nothing.
  answer_yes_ = false;
  Trigger("EditUndo");
  QCOMPARE(form->Web1->BodyHtml(), QString(kNotesText));
}

void EditorTest::ClosingWhileEditingStoresPage() {
  MainForm* form = Start();
  QVERIFY(form);
  Show(notes_);
  Trigger("EditPage");
  QVERIFY(form->Web1->FindInPage("beta"));
  QVERIFY(form->Web1->ExecCommand("insertText", "kappa"));
  form->close();
  form_.reset();
  QVERIFY2(shown_.isEmpty(), Summary().constData());
  // The page is read back through a new store object after the window is gone, to see what was
  // written on close.
  quor::QuorDB db;
  db.OpenQuor(DataDir().toStdString() + "quor", true);
  db.SeekQuor(notes_);
  QCOMPARE(QString::fromStdString(db.Text()), QString("<p>alpha kappa gamma</p>"));
  db.CloseQuor();
  QCOMPARE(Search("KAPPA"), std::vector<int32_t>{notes_});
}

void EditorTest::FailedUpdateKeepsEditModeAndText() {
  // Fill the data file up to a few bytes below its limit, so that no new copy fits.
  {
    quor::QuorDB db;
    db.OpenQuor(DataDir().toStdString() + "quor", true);
    const qint64 size = QFile(DataDir() + "quor.qdb").size();
    db.AddNew();
    // The filler leaves about 120 bytes below the limit, less the filler record's own overhead; a
    // page of 5000 bytes, say, gets a filler of the limit less 5120 bytes.
    Store(db, "Filler", std::string(quor::kMaxDataFileSize - size - 120, 'x'));
    db.CloseQuor();
  }
  MainForm* form = Start();
  QVERIFY(form);
  Show(notes_);
  Trigger("EditPage");
  QVERIFY(form->Web1->FindInPage("gamma"));
  // Long enough that the new copy of the page cannot fit in what is left.
  QVERIFY(form->Web1->ExecCommand("insertText", "a much longer text than the page had before"));
  const QString edited = form->Web1->BodyHtml();
  Trigger("EditDone");
  // Exactly one warning, the store's "data file full" message; the failed Done leaves edit mode,
  // the pressed button and the edited body as they were.
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0].kind, MessageKind::kWarning);
  QCOMPARE(shown_[0].text,
           QString::fromLatin1(quor::kDataFileFull.data(), int(quor::kDataFileFull.size())));
  QCOMPARE(form->EditState, quor::kEditEditing);
  QVERIFY(form->ToolbarButton("Edit")->isChecked());
  QVERIFY(form->Web1->DesignMode());
  QCOMPARE(form->Web1->BodyHtml(), edited);
  // Only the original copy: nothing was written and no word index command file was left behind.
  QCOMPARE(Copies(notes_), QString("A"));
  QVERIFY(!QFile::exists(DataDir() + "in.txt"));

  // The toolbar's button, released, tries again and stays pressed.
  form->ToolbarButton("Edit")->trigger();
  QCOMPARE(shown_.size(), 2);
  QVERIFY(form->ToolbarButton("Edit")->isChecked());
  QCOMPARE(form->Web1->BodyHtml(), edited);

  // Closing asks before the edits are dropped; No keeps the window.
  answer_yes_ = false;
  // With unwritable edits, closing asks; a No refuses the close and the edits stay.
  QVERIFY(!form->close());
  QCOMPARE(shown_.last().kind, MessageKind::kQuestion);
  QCOMPARE(form->Web1->BodyHtml(), edited);
  answer_yes_ = true;
  // A Yes drops the edits and lets the window close; the data file still holds only the original
  // copy.
  QVERIFY(form->close());
  form_.reset();
  QCOMPARE(Copies(notes_), QString("A"));
}

void EditorTest::EditOnListPageIsRefused() {
  MainForm* form = Start();
  QVERIFY(form);
  // The marked list is not a notebook page; QTRY_COMPARE waits until it is shown.
  form->ViewMarked();
  QTRY_COMPARE(form->PageSource, int(quor::kPageExternal));
  // Called directly, EditOn refuses with an error naming the page source and changes neither the
  // edit state nor design mode.
  form->PageEditor().EditOn();
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0].kind, MessageKind::kError);
  QCOMPARE(shown_[0].text, QString("Cannot edit this page.\r\nEditOn: PageSource=1"));
  QCOMPARE(form->EditState, quor::kEditReadOnly);
  QVERIFY(!form->Web1->DesignMode());
}

void EditorTest::HelpWebCommandFinishesEditingFirst() {
  QList<QUrl> opened;
  // URLs are recorded instead of opened, and the application finder is fixed, so no outside
  // program starts.
  quor::SetUrlOpener([&opened](const QUrl& url) {
    opened.append(url);
    return true;
  });
  quor::SetApplicationFinder([](const QString&) { return QStringLiteral("viewer.desktop"); });
  MainForm* form = Start();
  QVERIFY(form);
  Show(notes_);
  Trigger("EditPage");
  QVERIFY(form->Web1->FindInPage("beta"));
  QVERIFY(form->Web1->ExecCommand("insertText", "lambda"));
  // The Help command finishes editing first: the page is stored and edit mode left before the one
  // URL is handed on.
  Trigger("mnuHelpWeb");
  QCOMPARE(form->EditState, quor::kEditReady);
  QVERIFY(!form->Web1->DesignMode());
  QCOMPARE(Copies(notes_), QString("DA"));
  QCOMPARE(opened.size(), 1);
  // The seams go back to their defaults so later tests open URLs and find applications as normal.
  quor::SetUrlOpener({});
  quor::SetApplicationFinder({});
}

int main(int argc, char** argv) {
  QTemporaryDir home;
  // Home, config and data folders point into a temporary directory and QStandardPaths runs in test
  // mode, so settings written by the window land there.
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  quor::Browser::RegisterSchemes();
  // Set before the QApplication is built, as Qt requires for this attribute.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  EditorTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "editor_qtest.moc"
