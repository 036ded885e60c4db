/*
 * Runs File > Import Files. The chosen paths go to ImportFiles together with WindowStore, which
 * writes each page through QuorDB and reports it to the host's history and word index. The shown
 * page is saved before anything is written, and the store is taken from the host. The results are
 * then split into the created pages, shown as a list page, and the per-file problems, shown in one
 * warning.
 */
#include "mainwindow/import_files.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QWidget>
#include <vector>

#include "editor/core/safe_html.h"
#include "mainwindow/core/imported_list.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "search/core/words1.h"
#include "store/quordb.h"
#include "tools/import_links.h"
#include "tools/quortool.h"

namespace quor {

namespace {

// The pages go in as the editor stores a page: made inert, then their words into the index and
// the page into the history.
class WindowStore : public ImportStore {
 public:
  WindowStore(ImportFilesHost& host, QuorDB& db) : host_(host), db_(db) {}

  // The text is made inert first, and the same text is both stored and indexed. Key() is read
  // after Update so that the new page's number is used. The empty old title and text make the
  // index command a pure addition.
  int32_t AddPage(const ImportedPage& page) override {
    const std::string text = SafeHtml(page.text);
    db_.AddNew();
    db_.SetTitle(page.title);
    db_.SetText(text);
    db_.Update();
    const int32_t key = db_.Key();
    host_.AddToHistory(key, db_.Title());
    host_.UpdateWordIndex(SaveCommandText("", "", db_.Title(), text, false, key));
    return key;
  }

  // The old text is passed through SafeHtml again so that it matches what AddPage stored. That way
  // the word index removes exactly the words it added.
  void ReplaceText(int32_t key, const ImportedPage& page, const std::string& text) override {
    const std::string before = SafeHtml(page.text);
    const std::string after = SafeHtml(text);
    // The record must be current before Edit, or the wrong page would be changed.
    db_.SeekQuor(key);
    db_.Edit();
    db_.SetText(after);
    db_.Update();
    host_.UpdateWordIndex(SaveCommandText(db_.Title(), before, db_.Title(), after, false, key));
  }

 private:
  ImportFilesHost& host_;
  QuorDB& db_;
};

}  // namespace

ImportFilesCommand::ImportFilesCommand(ImportFilesHost& host, QObject* parent) : QObject(parent), host_(host) {
  setObjectName(QStringLiteral("ImportFiles"));
  // The file dialog is only the default chooser. A test can swap in its own list.
  choose_files = [this] {
    return QFileDialog::getOpenFileNames(
        host_.HostWindow(), QStringLiteral("Import Files"), QString(),
        QStringLiteral("Web pages, Markdown and text (*.htm *.html *.md *.markdown *.txt);;"
                       "Web pages (*.htm *.html);;Markdown (*.md *.markdown);;Text (*.txt);;"
                       "All files (*)"));
  };
  // The command is wired only when the menu has this action. Otherwise it can still be run through
  // Import.
  if (QAction* action = host_.Action(QStringLiteral("mnuFileImport"))) {
    connect(action, &QAction::triggered, this, &ImportFilesCommand::FileImport);
    host_.MarkBuilt(action);
  }
}

void ImportFilesCommand::FileImport() {
  // Inside another command's wait, the import is queued and runs again once that wait ends.
  if (host_.DeferUntilWaitsEnd([this] { FileImport(); })) return;
  const QStringList files = choose_files ? choose_files() : QStringList();
  if (files.isEmpty()) return;
  Import(files);
}

void ImportFilesCommand::Import(const QStringList& files) {
  QuorDB* db = host_.PageStore();
  // With no store, or with an edit that could not be saved, nothing is imported, so the shown page
  // is never lost.
  if (!db || !host_.SaveShownPage()) return;
  std::vector<std::string> paths;
  for (const QString& f : files) paths.push_back(f.toStdString());
  WindowStore store(host_, *db);
  ImportRunOptions options;
  options.read = [](const std::string& path) { return ReadWholeFile(path); };
  // The progress callback only keeps the window responsive; it ignores the count it is given.
  options.progress = [this](size_t) { host_.LetEventsRun(); };
  options.stop_message = std::string(kNoRecordNumbersLeft);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::vector<ImportedFile> results = ImportFiles(paths, store, options);
  QApplication::restoreOverrideCursor();

  std::vector<ImportedEntry> pages;
  std::vector<ImportProblem> problems;
  for (const ImportedFile& r : results) {
    // A page number above 0 means a page was created. The two checks are independent, so one file
    // can appear both in the list and among the problems.
    if (r.page > 0) pages.push_back({r.page, r.title});
    if (!r.error.empty()) problems.push_back({r.file, OneLine(r.error)});
  }
  // The list page is shown even when no page was created.
  host_.ShowImportedList(ImportedPageText(pages, host_.PageStyleBlock()));
  const std::string problem_text = ImportProblemsText(problems);
  // A warning appears only when at least one file reported a problem.
  if (!problem_text.empty()) ShowWarning(QString::fromStdString(problem_text));
}

}  // namespace quor
