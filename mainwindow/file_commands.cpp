// File > Compact Database, Rebuild Word Index and Update.
#include <QApplication>
#include <QProgressDialog>

#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "search/core/reindex.h"
#include "tools/notebook_compact.h"

namespace quor {

void MainForm::FileCompact() {
  if (!AskYesNo(QStringLiteral("Compacting removes deleted records so the database will take up "
                               "less disk space.\r\n\r\nCompact the database now?"))) {
    return;
  }
  SaveRec();
  int32_t shown = PageSource == kPageDatabase ? db->Key() : 0;
  // Compaction takes the notebook's lock itself, so the window lets go of it meanwhile.
  db->CloseQuor();
  QString report;
  try {
    const CompactResult result = CompactNotebook(DataDir);
    report = QStringLiteral(
                 "The database has been compacted: %1 pages kept, %2 old copies "
                 "removed.")
                 .arg(result.pages)
                 .arg(result.dropped);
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

void MainForm::FileReindex() {
  if (!AskYesNo(QStringLiteral(
          "The word index is used for word searches.  You only need to rebuild the index if it "
          "is damaged or deleted.\r\n\r\nRebuild the word index now?\r\n\r\nWhen you click Yes, "
          "Quorvane will exit and the indexing program will start."))) {
    return;
  }
  const std::string data_dir = DataDir;
  const std::string program_dir = ProgramDir;
  close();  // the shutdown steps: the page is saved, the notebook closed

  QProgressDialog progress(QStringLiteral("Rebuilding the word index..."), QString(), 0, 0);
  progress.setObjectName(QStringLiteral("frmReindex"));
  progress.setWindowTitle(QString::fromUtf8(kProgramTitle));
  progress.setMinimumDuration(0);
  progress.show();
  ReindexOptions options;
  options.events = [] { QCoreApplication::processEvents(); };
  options.warn = [](const std::string& text) { ShowWarning(FromCp1252(text)); };
  try {
    const ReindexResult result = RebuildWordIndex(
        data_dir, program_dir,
        [&progress](int32_t done, int32_t total) {
          progress.setMaximum(total);
          progress.setValue(done);
          QCoreApplication::processEvents();
        },
        options);
    progress.close();
    ShowInfo(QStringLiteral("The word index has been rebuilt: %1 pages.").arg(result.pages));
  } catch (const std::exception& e) {
    progress.close();
    ShowWarning(FromCp1252(e.what()));
  }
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
