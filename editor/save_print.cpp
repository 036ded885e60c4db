/*
 * Implements Save As and Print through the SavePrintHost interface, and ShowsNotebookPage decides
 * whether the notebook's code or the browser handles the command. For a notebook page, both
 * commands first refuse a sealed page. They then turn the text's relative picture links into whole
 * ones under PicturesBase before writing anything. Saving writes the chosen file in one atomic
 * step. Printing writes the print page, shows it, prints it, waits, and goes back. Any
 * std::exception thrown while writing is caught and shown as a warning, and the command then
 * stops.
 */
#include "editor/save_print.h"

#include <exception>
#include <optional>

#include "editor/core/links.h"
#include "editor/core/save_print_files.h"
#include "mainwindow/browser.h"
#include "mainwindow/core/atomic_file.h"
#include "mainwindow/core/list_pages.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "store/quordb.h"

namespace quor {
namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

// Callers stop when this returns true, so neither the Save dialog nor the print page is reached
// for a sealed page.
bool SavePrint::RefuseSealed(const ShownPage& page) {
  if (!page.sealed) return false;
  ShowWarning(Text(std::string(kTextStillSealed)));
  return true;
}

void SavePrint::SavePageAs() {
  if (!host_.ShowsNotebookPage()) {
    // The browser's own Save As: the document as the browser holds it.
    Browser& view = host_.PageView();
    // An empty or all-space title gives the untitled name; any other title is first made safe for
    // a file name.
    const QString title = view.Title().trimmed();
    const QString name = title.isEmpty() ? QString::fromUtf8(kUntitledDocumentName)
                                         : Text(SafeFileName(title.toStdString()));
    const std::optional<QString> path = AskFileName(
        host_.HostWindow(), FileDialogKind::kSave, name + QString::fromUtf8(kSavedPageExtension),
        QString::fromUtf8(kWebPageFilter), QString::fromUtf8(kSaveDocumentDialogTitle));
    if (!path) return;
    QString error;
    // A failed browser save shows the error message together with the browser's reason; a
    // successful one shows nothing.
    if (!view.SaveAs(*path, &error)) ShowError(Text(DocumentSaveErrorMessage(error.toStdString())));
    return;
  }
  const ShownPage page = host_.ShownNotebookPage();
  if (RefuseSealed(page)) return;
  // Built from the key and the stored title; for example, the untitled page 3 is offered under a
  // name ending in "Page 3.htm".
  const std::string name = SavedPageName(page.Key, page.Title);
  // The dialog offers the title's characters; the file keeps them as the notebook does.
  const std::optional<QString> path =
      AskFileName(host_.HostWindow(), FileDialogKind::kSave,
                  TitleFromCp1252(name) + QString::fromUtf8(kSavedPageExtension),
                  QString::fromUtf8(kWebPageFilter), QString::fromUtf8(kSavePageDialogTitle));
  if (!path) return;
  // The info message appears only on success; SaveQuor has already shown the warning when writing
  // failed.
  if (SaveQuor(name, page, *path)) ShowInfo(Text(SavedAsMessage(ToPath(*path))));
}

bool SavePrint::SaveQuor(const std::string& name, const ShownPage& page, const QString& path) {
  try {
    // The saved file lies anywhere: the notebook's pictures are linked where they are.
    WriteFileAtomic(ToPath(path),
                    SavedPageText(name, WholePictureLinks(page.Text, host_.PicturesBase())));
  } catch (const std::exception& e) {
    ShowWarning(Text(FileSaveErrorMessage(e.what())));
    return false;
  }
  return true;
}

void SavePrint::FilePrint() {
  if (host_.ShowsNotebookPage()) {
    PrintQuor();
    return;
  }
  host_.PageView().Print(host_.HostWindow());
}

void SavePrint::PrintQuor() {
  const ShownPage page = host_.ShownNotebookPage();
  if (RefuseSealed(page)) return;
  try {
    WritePageFile(host_.PrintPagePath(),
                  PrintPageText(page.Key, page.Title,
                                WholePictureLinks(page.Text, host_.PicturesBase()),
                                host_.PageStyleBlock()));
  } catch (const std::exception& e) {
    // Writing failed, so the print page is never shown and there is nothing to go back from.
    ShowWarning(Text(e.what()));
    return;
  }
  // The order matters: the view must show the print page before Print is called.
  // ReturnFromPrintPage comes only after WaitUntilReady, so the page shown before comes back once
  // the view reports ready.
  host_.ShowPrintPage();
  Browser& view = host_.PageView();
  view.Print(host_.HostWindow());
  view.WaitUntilReady();
  host_.ReturnFromPrintPage();
}

}  // namespace quor
