// The notebook's backups, made by the window: at the first start of a day and before a
// compaction. The copying and the keeping rule are the tools' (tools/notebook_backup.h). The
// notebook's lock is held while they copy: by the window at its start, by the compaction before
// it changes anything.
#include <ctime>

#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "tools/notebook_backup.h"

namespace quor {
namespace {

// The log holds what went wrong, not what went well: only an old backup that could not be
// removed is written there. The log is Windows-1252 text; paths are UTF-8.
void LogBackup(QuorLog& log, const BackupResult& result) {
  for (const std::string& problem : result.problems) {
    log.WriteLog(ToCp1252(QString::fromStdString(problem)));
  }
}

}  // namespace

void MainForm::MakeDailyBackup() {
  // A backup opened to look at makes no backups of its own.
  if (IsBackupFolder(DataDir)) return;
  const std::time_t now = options_.clock ? options_.clock() : std::time(nullptr);
  try {
    LogBackup(Log, MakeDailyBackupIfDue(DataDir, now));
  } catch (const std::exception& e) {
    // Never in the way of the start: the next start tries again.
    ShowWarning(QStringLiteral("The daily backup of the notebook could not be made (%1).\r\n\r\n"
                               "The notebook opens as usual; the backup is tried again at the "
                               "next start.")
                    .arg(QString::fromStdString(e.what())));
  }
}

bool MainForm::BackupBeforeCompaction() {
  const std::time_t now = options_.clock ? options_.clock() : std::time(nullptr);
  try {
    LogBackup(Log, MakeBackup(DataDir, BackupKind::kCompaction, now));
    return true;
  } catch (const std::exception& e) {
    const QString text = QStringLiteral(
                             "The backup before compaction could not be made (%1).\r\n\r\n"
                             "Compact the database anyway, without a backup?")
                             .arg(QString::fromStdString(e.what()));
    Log.WriteLog(ToCp1252(text));
    return AskYesNoDefaultNo(text);
  }
}

}  // namespace quor
