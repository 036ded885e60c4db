// Editor: in-place editing of the shown notebook page. It switches the browser view into design
// mode and back, keeps the window's edit state (which menus, buttons and boxes are usable), writes
// an edited page back to the notebook (SaveRec) with the history and word index updates that
// follow, and undoes or redoes all changes to the page.
//
// The window builds one Editor after its menus and toolbar and reaches it through a few calls:
// SaveRec before the shown page is replaced or the window closes, ChangeEditState whenever what
// is shown changes, PageShown from ShowRec. The editor reaches the window only through
// EditorHost.
//
// Editing commands live in files of their own beside this one: each is a small class built by
// the Editor that hooks its menu entries and buttons up with Connect (see clipboard_commands.h).
#ifndef QUOR_EDITOR_EDITOR_H_
#define QUOR_EDITOR_EDITOR_H_

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "editor/editor_host.h"

class QAction;

namespace quor {

class ClipboardCommands;
class LinkCommands;
class FormatCommands;
class TableCommands;
class FindCommand;
class PageStyleCommands;
class SpellCheck;

class Editor : public QObject {
  Q_OBJECT

 public:
  // Hooks up the Edit menu, the toolbar's "Edit" button, the title box and the browser's focus.
  // The host's menus, toolbar and controls must exist.
  explicit Editor(EditorHost& host, QObject* parent = nullptr);
  ~Editor() override;

  // --- Calls of the window ---------------------------------------------------------------
  // Applies the edit state table for state 0, 1 or 2; nothing when the state is already set.
  void ChangeEditState(int state);
  // Writes the shown page back when it or its title changed; safe to call in any state.
  // Returns false only when there are edits that could not be written (a message was shown):
  // they are still in the browser and still pending, and the caller must not replace the page.
  bool SaveRec();
  // Called by ShowRec: the page now shown is the stored one.
  void PageShown();
  // Closing the window after a failed SaveRec, when the user chose to drop the edits.
  void ForgetEdits();
  // Edit > Done when a page is being edited, else SaveRec (the Help menu's commands that leave
  // the window run it first). False when the page could not be written.
  bool FinishEditing();

  // --- Edit mode ---------------------------------------------------------------------------
  void EditOn();  // Edit > Here, the "Edit" button pressed, a new page opened for editing
  void EditOff();
  void SetDesignMode(bool on);
  // Edit > Done and the "Edit" button released: SaveRec, EditOff, focus to the page. When the
  // page could not be written it stays in edit mode and false is returned.
  bool EditDone();
  void EditUndo();
  void EditRedo();
  void EnableEditButtons();
  void DisableEditButtons();

  // --- For the editing commands ------------------------------------------------------------
  EditorHost& Host() { return host_; }
  Browser& Web() { return *host_.Controls().Web1; }
  // Connects the host's command `object_name` to `handler` and tells the window it is built.
  // Returns the command (null when the window has none of that name).
  QAction* Connect(const QString& object_name, std::function<void()> handler);

  // --- State of the edit mode ----------------------------------------------------------------
  bool EditPending = false;  // design mode was switched on: the body must be read back
  QString RedoText;          // body and title saved by Undo, restored by Redo
  QString RedoTitle;
  bool RedoReady = false;
  int32_t StyledKey = 0;  // the record the page style was last added for after a switch
  bool BrowserHadFocus = false;

 signals:
  // A page was written to the notebook (after its word index update was handed on).
  void PageSaved(int32_t record);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnEditButton(bool pressed);
  void ShowEditButton();  // the button pressed exactly while editing

  EditorHost& host_;
  std::unique_ptr<ClipboardCommands> clipboard_;
  std::unique_ptr<LinkCommands> links_;
  std::unique_ptr<FormatCommands> format_;
  std::unique_ptr<TableCommands> tables_;
  std::unique_ptr<PageStyleCommands> page_style_;
  std::unique_ptr<FindCommand> find_;
  std::unique_ptr<SpellCheck> spelling_;
};

}  // namespace quor

#endif  // QUOR_EDITOR_EDITOR_H_
