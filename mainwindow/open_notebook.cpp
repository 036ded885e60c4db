// File > Open Notebook: the window leaves its notebook for another one. And one window per
// notebook: the window answers a later start of quorview on its notebook.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>

#include "editor/editor.h"
#include "mainwindow/core/data_dir.h"
#include "mainwindow/core/normalize_dir.h"
#include "mainwindow/core/notebook_access.h"
#include "mainwindow/core/window_message.h"
#include "mainwindow/mainform.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "mainwindow/single_instance.h"
#include "search/core/run_engine.h"
#include "store/notebook_recovery.h"

namespace quor {

void MainForm::FileOpenNotebook() {
  const QString folder = choose_notebook_folder
                             ? choose_notebook_folder()
                             : QFileDialog::getExistingDirectory(
                                   this, QStringLiteral("Open Notebook"), FromPath(DataDir));
  if (folder.isEmpty()) return;
  OpenNotebook(ToPath(folder));
}

bool MainForm::OpenNotebook(const std::string& folder) {
  if (MustQuit || !load_done_ || shutdown_done_) return false;
  if (DeferUntilWaitsEnd([this, folder] { OpenNotebook(folder); })) return false;
  const std::string new_dir = NormalizeDir(folder);
  if (CanonicalNotebookFolder(new_dir) == CanonicalNotebookFolder(DataDir)) return true;
  // The page shown is stored first, as at close; edits that cannot be written keep the window
  // on its notebook.
  if (!editor_->FinishEditing()) return false;

  // A folder chosen here is taken as one named on the command line: one without a notebook is
  // offered a new one.
  const NotebookState state = GetNotebookState(new_dir);
  switch (ChooseStart(DataDirSource::kCommandLineFolder, state, false).action) {
    case StartAction::kFail:
      ShowWarning(
          QString::fromStdString("Error reading data path\r\n" + new_dir + "\r\nNo such folder"));
      return false;
    case StartAction::kAskCreate:
      if (!AskYesNo(QString::fromStdString(CreateQuestion(new_dir, state)))) return false;
      if (!MakeNotebook(new_dir, ProgramDir)) return false;
      break;
    case StartAction::kCreate:
      if (!MakeNotebook(new_dir, ProgramDir)) return false;
      break;
    case StartAction::kOpen:
      break;
  }

  // The new notebook is opened, its lock taken, before the old one is let go: a notebook in use
  // or unreadable leaves the window on the old one, working as before.
  auto opened = std::make_unique<QuorDB>();
  try {
    opened->OpenQuor(new_dir + "quor", true,
                     OpenReadOnly(GetNotebookAccess(new_dir)) ? QuorDB::OpenMode::kReadOnly
                                                              : QuorDB::OpenMode::kReadWrite);
  } catch (const std::exception& e) {
    ShowWarning(FromCp1252(e.what() + RepairAdvice(e.what(), new_dir)));
    return false;
  }

  // The old notebook closes as at the end of the window: settings with the window's place,
  // reminder lists, log, lock.
  RememberWindowPlace();
  CloseNotebook();
  engine_.reset();
  const bool was_read_only = ReadOnly;
  DataDir = new_dir;
  SetUpNotebookFiles(true);
  if (was_read_only) ClearReadOnly();
  // A restart after File > Rebuild Word Index opens this notebook too.
  options_.data_file_arg = DataDir;
  options_.start_page = 0;
  ClearTitle();
  if (!StartUpSteps(std::move(opened))) {
    // What went wrong was shown; without a notebook the window can do nothing more.
    QuitNow();
    return false;
  }
  RecordDataDir(DataDir);
  ListenForOtherStarts();
  return true;
}

void MainForm::ClearReadOnly() {
  for (auto& [name, action] : actions_) {
    if (CommandWritesNotebook(name.toStdString())) SetActionEnabled(action, true);
  }
  StatusPanel[2]->clear();
  StatusPanel[2]->setToolTip(QString());
}

void MainForm::ListenForOtherStarts() {
  if (!options_.single_window) return;
  if (!window_server_) {
    window_server_ = std::make_unique<WindowServer>(
        [this](const WindowRequest& request) { ShowForOtherStart(request.page); });
  }
  if (!window_server_->Listen(DataDir)) {
    Log.WriteLog(ToCp1252(QStringLiteral("A later start on this notebook cannot reach this "
                                         "window: ") +
                          WindowServerNameFor(DataDir)));
  }
}

QString MainForm::ListeningName() const {
  return window_server_ ? window_server_->Name() : QString();
}

void MainForm::ShowForOtherStart(int32_t page) {
  if (MustQuit || shutdown_done_) return;
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
  // A dialog open in the window has the user's attention: the page waits.
  if (page == 0 || QApplication::activeModalWidget()) return;
  if (!editor_->FinishEditing()) return;
  try {
    FollowLink(QStringLiteral("quor:%1").arg(page), true);
  } catch (const std::exception& e) {
    ShowWarning(FromCp1252(e.what()));
  }
}

}  // namespace quor
