// What Page > History needs of the main window, and nothing more: the window implements it.
#pragma once

#include <QString>
#include <string>

#include "pagecommands/core/page_history.h"

class QAction;
class QWidget;

namespace quor {

class QuorDB;

class PageHistoryHost {
 public:
  // The window, as the parent of the dialog and of message boxes.
  virtual QWidget* HostWindow() = 0;
  // The menu entry with this objectName ("mnuPageHistory").
  virtual QAction* Action(const QString& object_name) const = 0;
  // Called once the command's handler is connected; until then the window keeps it disabled.
  virtual void MarkBuilt(QAction* action) = 0;
  // The notebook's page store, for reading the shown page's copies; null before start-up.
  virtual QuorDB* PageStore() = 0;
  // The shown page and the notebook as the command's rules see them.
  virtual HistoryPageState ShownHistoryState() const = 0;
  // Asks the password of the encrypted page titled `title`, as the window does when it opens
  // one; empty when cancelled.
  virtual QString AskVersionPassword(const QString& title) = 0;
  // The blank page the window shows pages in, and the page style block (Windows-1252).
  virtual std::string VersionViewPage() const = 0;
  virtual std::string PageStyleBlock() const = 0;
  // Stores title and text (Windows-1252) as the shown page's new text, the way an edit is
  // stored (word index and recent pages updated), and shows the page. False when it was not
  // stored (a message was shown).
  virtual bool RestorePageVersion(const std::string& title, const std::string& text) = 0;

 protected:
  ~PageHistoryHost() = default;
};

}  // namespace quor
