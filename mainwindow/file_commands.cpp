// File > Compact Database, Rebuild Word Index and Update.
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>

#include "mainwindow/core/restart.h"
#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "pagecommands/core/page_history.h"
#include "search/core/reindex.h"
#include "tools/notebook_compact.h"

namespace quor {

void MainForm::FileCompact() {
  if (DeferUntilWaitsEnd([this] { FileCompact(); })) return;
  // The question says what Page > History loses; a count that cannot be made says it plainly.
  int64_t earlier_versions = -1;
  try {
    earlier_versions = db->EarlierVersionCount();
  } catch (const QuorError&) {
  }
  if (!AskYesNo(FromCp1252(CompactQuestion(earlier_versions)))) return;
  SaveRec();
  int32_t shown = PageSource == kPageDatabase ? db->Key() : 0;
  // Compaction takes the notebook's lock itself, so the window lets go of it meanwhile.
  db->CloseQuor();
  QString report;
  try {
    const CompactResult result =
        CompactNotebook(DataDir, {}, [this] { return BackupBeforeCompaction(); });
    if (!result.cancelled) {
      report = QStringLiteral(
                   "The database has been compacted: %1 pages kept, %2 old copies "
                   "removed.")
                   .arg(result.pages)
                   .arg(result.dropped);
    }
  } catch (const std::exception& e) {
    ShowWarning(QString::fromStdString(e.what()));
  }
  try {
    db->OpenQuor(DatabaseBase, true);
  } catch (const QuorError& e) {
    // Without its notebook the window can do nothing more: it ends at its next activation.
    ShowWarning(FromCp1252(e.what()));
    MustQuit = true;
    QuitNow();
    return;
  }
  if (!report.isEmpty()) ShowInfo(report);
  PageSource = kPageNone;  // the blank page is loaded again for the page shown
  try {
    rdrec(shown, false);
  } catch (const std::exception& e) {
    ShowWarning(FromCp1252(e.what()));
  }
}

bool MainForm::RebuildWordIndexWithProgress() {
  QProgressDialog progress(QStringLiteral("Rebuilding the word index..."), QString(), 0, 0, this);
  progress.setObjectName(QStringLiteral("frmReindex"));
  progress.setWindowTitle(QString::fromUtf8(kProgramTitle));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  progress.show();
  ReindexOptions options;
  options.events = [this] { LetEventsRun(); };
  try {
    // The window keeps the notebook and its lock: nothing changes a page meanwhile.
    const ReindexResult result = RebuildWordIndex(
        *db, DataDir, ProgramDir,
        [this, &progress](int32_t done, int32_t total) {
          progress.setMaximum(total);
          progress.setValue(done);
          LetEventsRun();
        },
        options);
    progress.close();
    ShowInfo(QStringLiteral("The word index has been rebuilt: %1 pages.").arg(result.pages));
    return true;
  } catch (const std::exception& e) {
    progress.close();
    ShowWarning(FromCp1252(e.what()));
    return false;
  }
}

void MainForm::RecoverWordIndexAtStart() {
  // A notebook the user may only read is left as it is: nothing here could be mended.
  if (!QFileInfo(FromPath(DataDir.empty() ? std::string(".") : DataDir)).isWritable()) return;
  WordIndexRecovery r;
  try {
    r = RecoverWordIndex(DataDir, ProgramDir, [this] { LetEventsRun(); });
  } catch (const std::exception& e) {
    ShowWarning(FromCp1252(e.what()));
    return;
  }
  for (const std::string& note : r.notes) Log.WriteLog(note);
  if (!r.notes.empty()) {
    // A replaced set may hold the files the store opened: open them afresh.
    db->CloseQuor();
    db->OpenQuor(DatabaseBase, true);
  }
  if (r.rebuild_needed &&
      AskYesNo(FromCp1252(r.reason) + QStringLiteral("\r\n\r\nRebuild the word index now?"))) {
    RebuildWordIndexWithProgress();
  }
}

void MainForm::FileReindex() {
  if (DeferUntilWaitsEnd([this] { FileReindex(); })) return;
  if (!AskYesNo(QStringLiteral(
          "The word index is used for word searches.  You only need to rebuild the index if it "
          "is damaged or deleted.\r\n\r\nRebuild the word index now?\r\n\r\nWhen you click Yes, "
          "Quorvane will exit and the indexing program will start."))) {
    return;
  }
  SaveRec();
  const int32_t shown = PageSource == kPageDatabase ? db->Key() : 0;
  RebuildWordIndexWithProgress();

  // Then the window starts again on the same notebook and page. This one lets go of the
  // notebook (the shutdown steps release its lock) before the new one is started, so the new
  // one always finds it free.
  close();
  QStringList arguments;
  for (const std::string& arg : RestartArguments(options_.data_file_arg, options_.log_on, shown)) {
    arguments << QString::fromStdString(arg);
  }
  const QString program = FromPath(ProgramDir) + QStringLiteral("quorview");
  const bool started = start_program ? start_program(program, arguments)
                                     : QProcess::startDetached(program, arguments);
  if (!started) ShowWarning(QStringLiteral("Could not start ") + program);
  if (on_quit) {
    on_quit();
  } else {
    QCoreApplication::exit(0);
  }
}

void MainForm::FileUpdate() {
  // Updates are published on the product's web page; it opens in the user's web browser.
  FollowLink(QString::fromUtf8(kProductPage), false);
}

}  // namespace quor
