// Link targets, links and pictures: Page > Set As Target (and the toolbar's "Target"), File >
// Set File As Target and Set Web Page As Target, Insert > Link To Target (Ctrl+E, "Link"),
// Remove Link ("Unlink"), Picture and Web Link.
//
// The target is the window's (EditorHost::LinkTarget): it lives for the run, and only these
// commands and the deletion of the target page change it. Links and pictures are put in by the
// browser's own editing commands, so its undo takes them back.
#ifndef QUOR_EDITOR_LINKS_H_
#define QUOR_EDITOR_LINKS_H_

#include <QString>

namespace quor {

class Editor;

class LinkCommands {
 public:
  explicit LinkCommands(Editor& editor);

  void SetTarget();     // Page > Set As Target
  void FileTarget();    // File > Set File As Target...
  void FileWeb();       // File > Set Web Page As Target...
  void InsertLink();    // Insert > Link To Target
  void InsertDelete();  // Insert > Remove Link
  void InsertImg();     // Insert > Picture...
  void InsertWeb();     // Insert > Web Link...

 private:
  // Shows the web location dialog; its reply also becomes DialogText.
  QString AskWebLocation();

  Editor& editor_;
};

}  // namespace quor

#endif  // QUOR_EDITOR_LINKS_H_
