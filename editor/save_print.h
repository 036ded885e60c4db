// SavePrint: File > Save As and File > Print.
//
// A notebook page is saved as a small HTML document around its stored text (SaveQuor) and
// printed through the print page "print.htm", which is shown, printed with the print dialog and
// left again by Back (PrintQuor). Web pages and files are saved and printed by the browser
// itself. The File menu is only usable outside edit mode, so the text used is always the stored
// one. The file layouts and messages are in editor/core/save_print_files.h.
#ifndef QUOR_EDITOR_SAVE_PRINT_H_
#define QUOR_EDITOR_SAVE_PRINT_H_

#include <QString>
#include <string>

#include "editor/save_print_host.h"

namespace quor {

class SavePrint {
 public:
  explicit SavePrint(SavePrintHost& host) : host_(host) {}

  // File > Save As... (SavePageAs): a notebook page is offered under SavedPageName + ".htm" in
  // the Save dialog (which asks before overwriting), written with SaveQuor, and "Saved as:" and
  // the path are shown. Any other document is saved by the browser after the same dialog; its
  // failure shows "Error occurred while saving the document:" and the reason. A cancelled dialog
  // does nothing.
  void SavePageAs();

  // File > Print... (FilePrint, Ctrl+P): PrintQuor for a notebook page, else the browser prints
  // the shown document through the print dialog.
  void FilePrint();

  // Writes the saved page file of `page` under `name` to `path`, replacing any file there.
  // False after showing "File save error:" and the reason when it cannot be written.
  bool SaveQuor(const std::string& name, const ShownPage& page, const QString& path);

  // Writes "print.htm" for the shown notebook page, shows it, prints it through the print dialog
  // (a printer, or a PDF file chosen there), waits for the document and goes back to the page.
  void PrintQuor();

 private:
  // The encrypted page shown without its password has no text to save or print; true after
  // saying so.
  bool RefuseSealed(const ShownPage& page);

  SavePrintHost& host_;
};

}  // namespace quor

#endif  // QUOR_EDITOR_SAVE_PRINT_H_
