// Spell checking in the real window and browser engine, offscreen: a word typed while editing
// is checked by the engine with the dictionary built beside the programs, and the context menu
// offers its suggestions; not on a page being read, and not once switched off.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "editor/core/edit_state.h"
#include "editor/spell_check.h"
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

constexpr char kMisspelt[] = "recieve";
constexpr char kCorrect[] = "garden";

void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

}  // namespace

class SpellCheckTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void MisspeltWordIsReportedWhileEditing();
  void SettingOffIsKeptAndApplied();

 private:
  MainForm* Start();
  // Middle of the first occurrence of `word` in the page, in InputWidget coordinates.
  QPoint WordAt(const QString& word);
  // Opens the page's context menu at `at` and closes it again; the captions it offered.
  QStringList ContextMenuAt(QPoint at);
  // The misspelt word the context menu reports at `word` (empty when none).
  QString ReportedAt(const QString& word);
  void StartEditingAndType(const QString& text);

  std::unique_ptr<QTemporaryDir> root_;
  QString data_file_;
  std::unique_ptr<MainForm> form_;
  int32_t page_ = 0;
};

void SpellCheckTest::initTestCase() {
  if (quor::SpellCheck::Language().isEmpty()) {
    QSKIP("No spelling dictionary was built (qtwebengine_dictionaries beside the test program "
          "is empty): install hunspell-en-us and qt6-webengine-dev-tools and build again.");
  }
}

void SpellCheckTest::init() {
  root_ = std::make_unique<QTemporaryDir>();
  QVERIFY(root_->isValid());
  QSettings("Quorvane", "Quorvane").remove(quor::kSpellCheckSetting);
  quor::SetMessageSink([](MessageKind, const QString&) { return false; });
  const std::string data = (root_->filePath("data") + "/").toStdString();
  quor::CreateNotebook(data);
  {
    quor::QuorDB db;
    db.OpenQuor(data + "quor", true);
    db.AddNew();
    db.SetTitle("Letters");
    db.SetText("<p>start</p>");
    db.Update();
    page_ = db.Key();
    db.CloseQuor();
  }
  quor::RebuildWordIndex(data, QUOR_BIN_DIR "/");
  quor::WriteReminders(data, quor::LocalToday(), {});
  data_file_ = root_->filePath("datadir.kzd");
  QFile f(data_file_);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("231\r\n\"" + QByteArray::fromStdString(data) + "\"\r\n");
}

void SpellCheckTest::cleanup() {
  if (form_) {
    form_->close();
    form_.reset();
  }
  quor::SetMessageSink({});
  root_.reset();
}

MainForm* SpellCheckTest::Start() {
  if (!quor::testing::StartWindow(form_, data_file_)) return nullptr;
  form_->rdrec(page_, true);
  return form_.get();
}

QPoint SpellCheckTest::WordAt(const QString& word) {
  const QVariant box = form_->Web1->Evaluate(
      QStringLiteral("(() => { const w = '%1';"
                     " const it = document.createNodeIterator(document.body, NodeFilter.SHOW_TEXT);"
                     " for (let n = it.nextNode(); n; n = it.nextNode()) {"
                     "   const i = n.data.indexOf(w); if (i < 0) continue;"
                     "   const r = document.createRange(); r.setStart(n, i); r.setEnd(n, i + w.length);"
                     "   const b = r.getBoundingClientRect();"
                     "   return [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)]; }"
                     " return []; })()")
          .arg(word));
  const QVariantList xy = box.toList();
  return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint();
}

QStringList SpellCheckTest::ContextMenuAt(QPoint at) {
  QStringList captions;
  bool closed = false;
  QTimer closer;
  connect(&closer, &QTimer::timeout, this, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) captions << action->text();
      }
      menu->close();
      closed = true;
    }
  });
  closer.start(10);
  QWidget* input = form_->Web1->InputWidget();
  QTest::mousePress(input, Qt::RightButton, {}, at);
  QTest::mouseRelease(input, Qt::RightButton, {}, at);
  if (!QTest::qWaitFor([&] { return closed; }, 10000)) return {};
  return captions;
}

QString SpellCheckTest::ReportedAt(const QString& word) {
  const QPoint at = WordAt(word);
  if (at.isNull()) return QStringLiteral("(not on the page)");
  if (ContextMenuAt(at).isEmpty()) return QStringLiteral("(no menu)");
  return form_->Web1->ContextMenuSpelling().first;
}

void SpellCheckTest::StartEditingAndType(const QString& text) {
  form_->ToolbarButton("Edit")->trigger();
  QCOMPARE(form_->EditState, quor::kEditEditing);
  QWidget* input = form_->Web1->InputWidget();
  input->setFocus();
  QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
  Type(input, text);
  QTRY_VERIFY(form_->Web1->BodyHtml().contains(kCorrect));
}

void SpellCheckTest::MisspeltWordIsReportedWhileEditing() {
  MainForm* form = Start();
  QVERIFY(form);
  QAction* menu_entry = form->Action(quor::kSpellCheckCommand);
  QVERIFY(menu_entry && menu_entry->isEnabled() && menu_entry->isChecked());
  QVERIFY(form->Web1->SpellCheckOn());

  StartEditingAndType(QStringLiteral(" %1 %2 ").arg(kMisspelt, kCorrect));
  // The engine checks in the background: ask until it has marked the word.
  QTRY_COMPARE_WITH_TIMEOUT(ReportedAt(kMisspelt), QString(kMisspelt), 20000);
  const QStringList suggestions = form->Web1->ContextMenuSpelling().second;
  QVERIFY2(suggestions.contains("receive"), qPrintable(suggestions.join(", ")));
  // The menu offers them first; choosing one replaces the word.
  const QStringList captions = ContextMenuAt(WordAt(kMisspelt));
  QVERIFY2(!captions.isEmpty() && captions.first() == suggestions.first(),
           qPrintable(captions.join(", ")));
  QCOMPARE(ReportedAt(kCorrect), QString());

  // Once the page is stored and only being read, nothing is reported.
  form->ToolbarButton("Edit")->trigger();
  QCOMPARE(form->EditState, quor::kEditReady);
  QVERIFY(!form->Web1->DesignMode());
  QCOMPARE(ReportedAt(kMisspelt), QString());
}

void SpellCheckTest::SettingOffIsKeptAndApplied() {
  MainForm* form = Start();
  QVERIFY(form);
  StartEditingAndType(QStringLiteral(" %1 %2 ").arg(kMisspelt, kCorrect));
  QTRY_COMPARE_WITH_TIMEOUT(ReportedAt(kMisspelt), QString(kMisspelt), 20000);

  // Edit > Check Spelling switches it off at once and remembers that.
  form->Action(quor::kSpellCheckCommand)->trigger();
  QVERIFY(!form->Action(quor::kSpellCheckCommand)->isChecked());
  QVERIFY(!form->Web1->SpellCheckOn());
  QCOMPARE(QSettings("Quorvane", "Quorvane").value(quor::kSpellCheckSetting).toBool(), false);
  QTRY_COMPARE_WITH_TIMEOUT(ReportedAt(kMisspelt), QString(), 10000);
  form->ToolbarButton("Edit")->trigger();
  form_->close();
  form_.reset();

  // The next window starts with it off.
  form = Start();
  QVERIFY(form);
  QVERIFY(!form->Action(quor::kSpellCheckCommand)->isChecked());
  QVERIFY(!form->Web1->SpellCheckOn());
  // And switched on again it checks.
  form->Action(quor::kSpellCheckCommand)->trigger();
  QVERIFY(form->Web1->SpellCheckOn());
  QCOMPARE(QSettings("Quorvane", "Quorvane").value(quor::kSpellCheckSetting).toBool(), true);
  StartEditingAndType(QStringLiteral(" %1 %2 ").arg(kMisspelt, kCorrect));
  QTRY_COMPARE_WITH_TIMEOUT(ReportedAt(kMisspelt), QString(kMisspelt), 20000);
}

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  // The dictionary follows the locale; the test's words are English.
  qputenv("LC_ALL", "en_US.UTF-8");
  QStandardPaths::setTestModeEnabled(true);
  quor::Browser::RegisterSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  SpellCheckTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "spell_check_qtest.moc"
