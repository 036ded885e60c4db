// Tables in the real window and browser engine, offscreen: the Insert A Table dialog answered as
// soon as it is open, its checks' warnings caught through the message seam, and the row and
// column commands on tables of every shape.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <functional>

#include "editor/core/edit_state.h"
#include "editor/insert_table_dlg.h"
#include "mainwindow/browser.h"
#include "mainwindow/mainform.h"
#include "mainwindow/quorw.h"
#include "mainwindow/window_qtest_util.h"
#include "store/quordb.h"

using quor::InsertTableDlg;
using quor::MainForm;
using quor::MessageKind;

namespace {

// Pages are stored in the form the browser gives back.
constexpr char kPlain[] = "<p>plain words</p>";
// Two rows of three cells (shape "3 3") between paragraphs, so "before" and "after" put the caret
// outside the table.
constexpr char kOneTable[] =
    "<p>before</p><table border=\"1\"><tbody><tr><td>A1</td><td>B1</td><td>C1</td></tr>"
    "<tr><td>A2</td><td>B2</td><td>C2</td></tr></tbody></table><p>after</p>";
// Two one-row tables of two cells; "between" lies outside both.
constexpr char kTwoTables[] =
    "<p>before</p><table><tbody><tr><td>a1</td><td>b1</td></tr></tbody></table>"
    "<p>between</p><table><tbody><tr><td>x1</td><td>y1</td></tr></tbody></table>";
// The outer table (number 0 in document order) has one row of two cells. The first cell holds a 2
// by 2 inner table (number 1), so Shapes gives "2 ; 2 2".
constexpr char kNested[] =
    "<table><tbody><tr><td>outer<table><tbody><tr><td>i1</td><td>j1</td></tr>"
    "<tr><td>i2</td><td>j2</td></tr></tbody></table></td><td>other</td></tr></tbody></table>";
// The middle row is one cell longer: shape "3 4 3".
constexpr char kRagged[] =
    "<table><tbody><tr><td>A1</td><td>B1</td><td>C1</td></tr>"
    "<tr><td>A2</td><td>B2</td><td>C2</td><td>D2</td></tr>"
    "<tr><td>A3</td><td>B3</td><td>C3</td></tr></tbody></table>";
// A table of one row and one of one column, for the two refusals.
constexpr char kOneRow[] = "<table><tbody><tr><td>A1</td><td>B1</td></tr></tbody></table>";
constexpr char kOneColumn[] =
    "<table><tbody><tr><td>A1</td></tr><tr><td>A2</td></tr></tbody></table>";

// The four lines a table of 2 rows and 2 columns with a border and labels is made of.
constexpr char kTwoByTwo[] =
    "<TABLE BORDER=1 style=\"WIDTH:100px; HEIGHT:100px\"><tbody>\r\n"
    "<tr><td>A1</td><td>B1</td></tr>\r\n"
    "<tr><td>A2</td><td>B2</td></tr>\r\n"
    "</tbody></TABLE>";

}  // namespace

// Each test starts its own window through window_, on the pages stored by init.
class TablesTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before every test function: stores the seven pages and keeps their record numbers for
  // Edit and the data-driven rows.
  void init();
  void cleanup();

  void InsertTwoByTwoExample();
  void DialogOpensWithItsValues();
  void LabelsChoiceIsKeptAfterCancelAndRestart();
  void DialogChecks_data();
  void DialogChecks();
  void CaptionMarkupRendersAndBlankCells();
  void RowAndColumnCommands_data();
  void RowAndColumnCommands();

 private:
  MainForm* Start() { return window_.Start(); }
  void Edit(int32_t rn);
  void Trigger(const char* name);
  // Puts the caret at the start of `word`'s first appearance (nothing: caret left where it is).
  void CaretAt(const QString& word);
  // Opens Insert > Table and lets `answer` work the dialog.
  void InsertTable(std::function<void(InsertTableDlg*)> answer);
  // Each table's cell counts per row ("3 3"), the tables joined by " ; ".
  QString Shapes();
  // The cells' text of a table: cells joined by " ", rows by "|".
  QString Cells(int table);

  quor::testing::WindowFixture window_;
  int32_t plain_ = 0, one_ = 0, two_ = 0, nested_ = 0, ragged_ = 0, one_row_ = 0, one_col_ = 0;
};

void TablesTest::init() {
  window_.SetUp([this](quor::QuorDB& db) {
    plain_ = quor::testing::StorePage(db, "Plain", kPlain);
    one_ = quor::testing::StorePage(db, "One table", kOneTable);
    two_ = quor::testing::StorePage(db, "Two tables", kTwoTables);
    nested_ = quor::testing::StorePage(db, "Nested", kNested);
    ragged_ = quor::testing::StorePage(db, "Ragged", kRagged);
    one_row_ = quor::testing::StorePage(db, "One row", kOneRow);
    one_col_ = quor::testing::StorePage(db, "One column", kOneColumn);
  });
}

void TablesTest::cleanup() { window_.TearDown(); }

void TablesTest::Edit(int32_t rn) {
  // rdrec shows the page; the EditPage command then switches it to editing, which the state check
  // confirms.
  window_.form->rdrec(rn, true);
  Trigger("EditPage");
  QCOMPARE(window_.form->EditState, quor::kEditEditing);
}

// A missing or disabled command fails with the command's name instead of doing nothing quietly.
void TablesTest::Trigger(const char* name) {
  QAction* action = window_.form->Action(QString::fromLatin1(name));
  QVERIFY2(action, name);
  QVERIFY2(action->isEnabled(), name);
  action->trigger();
}

void TablesTest::CaretAt(const QString& word) {
  if (word.isEmpty()) return;
  quor::Browser& web = *window_.form->Web1;
  // Searching from the top finds the word's first appearance; collapsing the selection leaves the
  // caret before it.
  QVERIFY2(web.FindInPage(word, {.from_top = true}), qPrintable(word));
  QVERIFY(web.CollapseSelection(true));
}

void TablesTest::InsertTable(std::function<void(InsertTableDlg*)> answer) {
  bool answered = false;
  // The callback gets the modal widget the trigger opens; answered records whether it was the
  // table dialog.
  quor::testing::WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<InsertTableDlg*>(modal);
    if (dialog) answer(dialog);
    answered = dialog != nullptr;
    // Whatever the answer did, the dialog goes.
    if (modal->isVisible()) modal->close();
  });
  // The callback is set up first, because the dialog's exec blocks until it closes.
  Trigger("mnuInsertTable");
  QVERIFY(answered);
}

QString TablesTest::Shapes() {
  quor::Browser& web = *window_.form->Web1;
  QStringList tables;
  // For kTwoTables this gives "2 ; 2"; a page without tables gives an empty string.
  for (int t = 0; t < web.TableCount(); ++t) {
    QStringList rows;
    for (int r = 0; r < web.TableRowCount(t); ++r)
      rows << QString::number(web.TableCellCount(t, r));
    tables << rows.join(' ');
  }
  return tables.join(" ; ");
}

QString TablesTest::Cells(int table) {
  quor::Browser& web = *window_.form->Web1;
  QStringList rows;
  for (int r = 0; r < web.TableRowCount(table); ++r) {
    QStringList cells;
    for (int c = 0; c < web.TableCellCount(table, r); ++c) {
      // Blank cells hold a non-breaking space, which becomes '_' so it shows in the expected
      // strings.
      cells << web.TableCellText(table, r, c).replace(QChar(0xA0), '_');
    }
    rows << cells.join(' ');
  }
  return rows.join('|');
}

// ---------------------------------------------------------------------------------------------

void TablesTest::InsertTwoByTwoExample() {
  MainForm* form = Start();
  QVERIFY(form);
  Edit(plain_);
  // The test relies on labels being on at start, which gives the cells A1 to B2.
  QVERIFY(form->settings.TableLabels);
  CaretAt("words");
  InsertTable([](InsertTableDlg* d) {
    d->Rows->setText("2");
    d->Cols->setText("2");
    QTest::mouseClick(d->OkCmd, Qt::LeftButton);
  });
  // DialogText holds the HTML exactly as the dialog made it, with CRLF lines and upper-case tags,
  // before the engine rewrites it.
  QCOMPARE(form->DialogText.toUtf8(), QByteArray(kTwoByTwo));
  QCOMPARE(Shapes(), QString("2 2"));
  QCOMPARE(Cells(0), QString("A1 B1|A2 B2"));
  // Put in at the caret, through the engine's own (undoable) editing: between the paragraph's
  // two words, in the form the engine gives a table inside a paragraph.
  const QString body = form->Web1->BodyHtml();
  // A table found after "plain" and before "words" shows it went in where CaretAt put the caret.
  const qsizetype table = body.indexOf("<table");
  QVERIFY2(table > 0 && body.lastIndexOf("plain", table) >= 0 &&
               body.indexOf("words", table) > table,
           qPrintable(body));

  Trigger("EditDone");
  // Storing the page shows no message.
  QVERIFY2(window_.shown.isEmpty(), window_.Summary().constData());
  const QString stored = QString::fromStdString(form->db->Text());
  QVERIFY2(stored.contains("<td>A1</td><td>B1</td></tr>"), qPrintable(stored));
  QVERIFY2(stored.contains("<td>A2</td><td>B2</td></tr>"), qPrintable(stored));
  // The size style survives storing.
  QVERIFY2(stored.contains("100px"), qPrintable(stored));
}

void TablesTest::DialogOpensWithItsValues() {
  MainForm* form = Start();
  QVERIFY(form);
  Edit(plain_);
  // Labels off here, so the dialog must open with Blank Space chosen.
  form->settings.TableLabels = false;
  InsertTable([](InsertTableDlg* d) {
    QCOMPARE(d->windowTitle(), QString("Insert A Table"));
    // The help context and the topic file opened below share the same number.
    QCOMPARE(quor::HelpContext(d), 2214);
    QCOMPARE(d->Rows->text(), QString("2"));
    QCOMPARE(d->Cols->text(), QString("3"));
    QCOMPARE(d->TableCaption->text(), QString());
    QVERIFY(d->chkBorder->isChecked());
    QVERIFY(!d->optLabel->isChecked());
    QVERIFY(d->optSpace->isChecked());
    QVERIFY(d->OkCmd->isDefault());
    QCOMPARE(d->cmdHelp->text(), QString("&Help"));
    for (const char* name : {"Rows", "Cols", "TableCaption", "chkBorder", "optLabel", "optSpace",
                             "OkCmd", "CancelCmd", "cmdHelp"}) {
      QVERIFY2(d->findChild<QWidget*>(name), name);
    }
    // Help opens the dialog's topic beside it.
    QTest::mouseClick(d->cmdHelp, Qt::LeftButton);
    QVERIFY(quor::HelpWindow());
    auto* viewer = quor::HelpWindow()->findChild<QTextBrowser*>("txtHelp");
    QVERIFY(viewer && viewer->source().toLocalFile().endsWith("topic2214.htm"));
    QVERIFY(d->isVisible());
    quor::CloseHelp();
    // The fields typed last time are not kept: every opening starts afresh.
    d->Rows->setText("7");
    QTest::mouseClick(d->CancelCmd, Qt::LeftButton);
  });
  // A cancel leaves the host's dialog text empty.
  QCOMPARE(form->DialogText, QString());
  InsertTable([](InsertTableDlg* d) {
    QCOMPARE(d->Rows->text(), QString("2"));
    // reject closes the dialog without a button, like Cancel.
    d->reject();
  });
  QCOMPARE(Shapes(), QString());
  // Nothing was inserted, so the body is still the stored HTML.
  QCOMPARE(form->Web1->BodyHtml(), QString(kPlain));
}

void TablesTest::LabelsChoiceIsKeptAfterCancelAndRestart() {
  MainForm* form = Start();
  QVERIFY(form);
  Edit(one_);
  // Blank space chosen, then the dialog closed by its close box: the choice is kept.
  InsertTable([](InsertTableDlg* d) {
    // Labels are on at the start of a fresh window.
    QVERIFY(d->optLabel->isChecked());
    d->optSpace->setChecked(true);
    d->close();
  });
  QVERIFY(!form->settings.TableLabels);
  // Closing the dialog inserted nothing: still two rows of three.
  QCOMPARE(Shapes(), QString("3 3"));
  // Add Row and Add Column follow it.
  Trigger("mnuTableAddRow");
  Trigger("mnuTableAddColumn");
  // Add Row appends a blank row of three. Add Column then adds a blank cell to each of the three
  // rows, so the new row ends as four blanks.
  QCOMPARE(Cells(0), QString("A1 B1 C1 _|A2 B2 C2 _|_ _ _ _"));
  Trigger("EditDone");
  QVERIFY2(window_.shown.isEmpty(), window_.Summary().constData());

  // The settings file keeps it for the next start.
  form->close();
  // Dropping the form lets Start build a new window, which reads the settings file again.
  window_.form.reset();
  form = Start();
  QVERIFY(form);
  QVERIFY(!form->settings.TableLabels);
  Edit(plain_);
  InsertTable([](InsertTableDlg* d) {
    QVERIFY(d->optSpace->isChecked());
    d->optLabel->setChecked(true);
    QTest::mouseClick(d->OkCmd, Qt::LeftButton);
  });
  QVERIFY(form->settings.TableLabels);
  // With labels back on and the default 2 rows by 3 columns, the cells read A1 to C2.
  QCOMPARE(Cells(0), QString("A1 B1 C1|A2 B2 C2"));
}

void TablesTest::DialogChecks_data() {
  QTest::addColumn<QString>("rows");
  QTest::addColumn<QString>("cols");
  QTest::addColumn<QString>("warning");
  QTest::addColumn<QString>("focus");  // the field to correct
  const QString bad_rows = "Please specify a positive number for the number of table rows.";
  const QString bad_cols = "Please specify a positive number for the number of table columns.";
  QTest::newRow("rows empty") << ""
                              << "3"
                              << "Please specify the number of table rows."
                              << "Rows";
  QTest::newRow("rows 0") << "0"
                          << "3" << bad_rows << "Rows";
  QTest::newRow("rows -1") << "-1"
                           << "3" << bad_rows << "Rows";
  QTest::newRow("rows two") << "two"
                            << "3" << bad_rows << "Rows";
  QTest::newRow("rows 0.5, rounded to 0") << "0.5"
                                          << "3" << bad_rows << "Rows";
  QTest::newRow("columns empty") << "2"
                                 << ""
                                 << "Please specify the number of table columns."
                                 << "Cols";
  QTest::newRow("columns 0") << "2"
                             << "0" << bad_cols << "Cols";
  QTest::newRow("columns x") << "2"
                             << "x" << bad_cols << "Cols";
  // 655 is the highest accepted count; 656 is the first one refused.
  QTest::newRow("rows too many") << "656"
                                 << "3"
                                 << "Please specify at most 655 table rows."
                                 << "Rows";
  QTest::newRow("columns too many") << "2"
                                    << "99999"
                                    << "Please specify at most 655 table columns."
                                    << "Cols";
}

void TablesTest::DialogChecks() {
  QFETCH(QString, rows);
  QFETCH(QString, cols);
  QFETCH(QString, warning);
  QFETCH(QString, focus);
  MainForm* form = Start();
  QVERIFY(form);
  Edit(plain_);
  InsertTable([&](InsertTableDlg* d) {
    d->Rows->setText(rows);
    d->Cols->setText(cols);
    d->TableCaption->setText("kept");
    // OK with bad values must not close the dialog.
    QTest::mouseClick(d->OkCmd, Qt::LeftButton);
    // Refused: the dialog stays open with the fields as typed, the field to correct selected.
    QVERIFY(d->isVisible());
    // The result stays Rejected because the dialog was never accepted.
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(d->Rows->text(), rows);
    QCOMPARE(d->Cols->text(), cols);
    QCOMPARE(d->TableCaption->text(), QString("kept"));
    QCOMPARE(d->focusWidget() ? d->focusWidget()->objectName() : QString(), focus);
    QTest::mouseClick(d->CancelCmd, Qt::LeftButton);
  });
  // Exactly one warning, with the text for this row, and no other message.
  QCOMPARE(window_.Texts(MessageKind::kWarning), QStringList{warning});
  QCOMPARE(window_.shown.size(), 1);
  QCOMPARE(form->DialogText, QString());
  // The later Cancel inserts nothing.
  QCOMPARE(form->Web1->BodyHtml(), QString(kPlain));
}

void TablesTest::CaptionMarkupRendersAndBlankCells() {
  MainForm* form = Start();
  QVERIFY(form);
  Edit(plain_);
  CaretAt("plain");
  InsertTable([](InsertTableDlg* d) {
    d->Rows->setText(" 1.5 ");  // rounds to 2
    d->Cols->setText("1");
    d->TableCaption->setText("<b>Plan</b> & more");
    d->chkBorder->setChecked(false);
    d->optSpace->setChecked(true);
    QTest::mouseClick(d->OkCmd, Qt::LeftButton);
  });
  // With one column the width is 50px, where two columns gave 100px. There is no BORDER attribute
  // once unchecked, and the caption goes in as typed, with the bare &.
  QCOMPARE(form->DialogText.toUtf8(),
           QByteArray("<TABLE style=\"WIDTH:50px; HEIGHT:100px\">\r\n"
                      "<CAPTION><b>Plan</b> & more</CAPTION><tbody>\r\n"
                      "<tr><td>&nbsp;</td></tr>\r\n<tr><td>&nbsp;</td></tr>\r\n"
                      "</tbody></TABLE>"));
  // Two rows of one blank cell each, as 1.5 rounded to 2.
  QCOMPARE(Cells(0), QString("_|_"));
  const QString body = form->Web1->BodyHtml();
  // The engine escapes the & when it gives the page back.
  QVERIFY2(body.contains("<caption><b>Plan</b> &amp; more</caption>"), qPrintable(body));
  // An unchecked border leaves no border anywhere in the page.
  QVERIFY2(!body.contains("border"), qPrintable(body));
  QVERIFY2(window_.shown.isEmpty(), window_.Summary().constData());
}

void TablesTest::RowAndColumnCommands_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<QString>("caret");  // the caret goes before this text; empty: page start
  QTest::addColumn<bool>("labels");
  QTest::addColumn<QString>("command");
  QTest::addColumn<int>("table");       // the table whose cells are compared
  QTest::addColumn<QString>("shapes");  // every table's cell counts afterwards
  QTest::addColumn<QString>("cells");
  QTest::addColumn<QStringList>("warnings");
  using L = QStringList;
  const QString row = "mnuTableAddRow", del_row = "mnuTableRemoveRow";
  const QString col = "mnuTableAddColumn", del_col = "mnuTableRemoveColumn";

  // With one table, the caret outside it still picks it; with labels the new row is number 3.
  QTest::newRow("add row, one table, caret outside it") << "one"
                                                        << "before" << true << row << 0 << "3 3 3"
                                                        << "A1 B1 C1|A2 B2 C2|A3 B3 C3" << L{};
  QTest::newRow("add row with blank cells") << "one"
                                            << "B2" << false << row << 0 << "3 3 3"
                                            << "A1 B1 C1|A2 B2 C2|_ _ _" << L{};
  QTest::newRow("add column, one table, caret outside it") << "one"
                                                           << "after" << true << col << 0 << "4 4"
                                                           << "A1 B1 C1 D1|A2 B2 C2 D2" << L{};
  // The last row goes although the caret is in the first.
  QTest::newRow("remove row: the last one, whatever the caret's row")
      << "one"
      << "A1" << true << del_row << 0 << "3"
      << "A1 B1 C1" << L{};
  QTest::newRow("remove column") << "one"
                                 << "C1" << true << del_col << 0 << "2 2"
                                 << "A1 B1|A2 B2" << L{};
  // Table -1 and empty cells: nothing is compared beyond the warning and the empty shapes.
  QTest::newRow("no table on the page") << "plain"
                                        << "words" << true << row << -1 << ""
                                        << "" << L{"There are no tables on this page."};
  // With two tables the caret must be in one; outside both, nothing changes.
  QTest::newRow("two tables, caret outside both")
      << "two"
      << "between" << true << row << 0 << "2 ; 2"
      << "a1 b1" << L{"Click in a table cell to show which table you wish to change."};
  // The second table (number 1) had one row of two cells, so the new row has two cells labelled
  // for row 2.
  QTest::newRow("two tables, caret in the second") << "two"
                                                   << "y1" << true << row << 1 << "2 ; 2 2"
                                                   << "x1 y1|A2 B2" << L{};
  // Only the first table loses a column: "1 ; 2".
  QTest::newRow("two tables, caret in the first, remove column")
      << "two"
      << "a1" << true << del_col << 0 << "1 ; 2"
      << "a1" << L{};
  // The caret in the inner table picks it (number 1): its third row is labelled A3 B3.
  QTest::newRow("nested: the inner table gets the row") << "nested"
                                                        << "j2" << true << row << 1 << "2 ; 2 2 2"
                                                        << "i1 j1|i2 j2|A3 B3" << L{};
  QTest::newRow("nested: the inner table gets the column") << "nested"
                                                           << "i1" << true << col << 1 << "2 ; 3 3"
                                                           << "i1 j1 C1|i2 j2 C2" << L{};
  // The caret in the outer table's other cell picks the outer table, which gains a two-cell row;
  // its cells are not compared.
  QTest::newRow("nested: caret in the outer table's other cell")
      << "nested"
      << "other" << true << row << 0 << "2 2 ; 2 2"
      << "" << L{};
  // An empty caret leaves it at the page start. The new row copies the first row's three cells and
  // is labelled as row 4.
  QTest::newRow("ragged: a new row as long as the first")
      << "ragged"
      << "" << true << row << 0 << "3 4 3 3"
      << "A1 B1 C1|A2 B2 C2 D2|A3 B3 C3|A4 B4 C4" << L{};
  // The 4-cell row keeps its cells with a warning; the 3-cell rows each lose their last cell.
  QTest::newRow("ragged: remove column leaves the longer row, with a warning")
      << "ragged"
      << "" << true << del_col << 0 << "2 4 2"
      << "A1 B1|A2 B2 C2 D2|A3 B3" << L{"Row 2 has 4 cells.  Expected 3."};
  // The refusal leaves the row and the page as they were.
  QTest::newRow("the only row stays")
      << "one_row"
      << "B1" << true << del_row << 0 << "2"
      << "A1 B1" << L{"You cannot delete the only row in the table."};
  QTest::newRow("the only column stays")
      << "one_col"
      << "A2" << true << del_col << 0 << "1 1"
      << "A1|A2" << L{"You cannot delete the only column in the table."};
}

void TablesTest::RowAndColumnCommands() {
  QFETCH(QString, page);
  QFETCH(QString, caret);
  QFETCH(bool, labels);
  QFETCH(QString, command);
  QFETCH(int, table);
  QFETCH(QString, shapes);
  QFETCH(QString, cells);
  QFETCH(QStringList, warnings);
  // Maps the data row's page name to the record number stored by init.
  const QHash<QString, int32_t> pages = {
      {"plain", plain_},   {"one", one_},         {"two", two_},        {"nested", nested_},
      {"ragged", ragged_}, {"one_row", one_row_}, {"one_col", one_col_}};
  MainForm* form = Start();
  QVERIFY(form);
  // Set before the command, which reads the setting when it runs.
  form->settings.TableLabels = labels;
  Edit(pages.value(page));
  // An empty caret text leaves the caret where opening the page put it.
  CaretAt(caret);
  const QString before = form->Web1->BodyHtml();
  Trigger(command.toLatin1().constData());
  QCOMPARE(window_.Texts(MessageKind::kWarning), warnings);
  // Each expected warning is shown once, and no other message appears.
  QCOMPARE(window_.shown.size(), warnings.size());
  QCOMPARE(Shapes(), shapes);
  if (!cells.isEmpty()) QCOMPARE(Cells(table), cells);
  // A refusal changes nothing.
  const bool refused = !warnings.isEmpty() && !warnings.front().startsWith("Row ");
  if (refused) QCOMPARE(form->Web1->BodyHtml(), before);
}

int main(int argc, char** argv) {
  QTemporaryDir home;
  // HOME and the XDG folders point into a temporary folder, so settings written by the tests go
  // there and are removed at exit.
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  // Qt's test mode moves the standard locations to test folders, away from the user's own files.
  QStandardPaths::setTestModeEnabled(true);
  // Custom URL schemes must be registered before the application object is made.
  quor::Browser::RegisterSchemes();
  // The browser engine needs shared OpenGL contexts, set before QApplication exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  TablesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tables_qtest.moc"
