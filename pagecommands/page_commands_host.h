// What the page commands need of the main window, and nothing more: the window implements it.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

class QAction;
class QWidget;

namespace quor {

class Editor;
class MarksList;
class MRUlist;
class QuorDB;

class PageCommandsHost {
 public:
  // The window, as the parent of dialogs and message boxes.
  virtual QWidget* HostWindow() = 0;
  // The menu entry with this objectName ("mnuPageMark", ...).
  virtual QAction* Action(const QString& object_name) const = 0;
  // Called once a command's handler is connected; until then the window keeps it disabled.
  virtual void MarkBuilt(QAction* action) = 0;

  // The link of the shown page: "quor:" and its number, the document's address, or empty when
  // nothing can be marked.
  virtual QString GetThisPage() = 0;
  // The SpecialLink of the shown page (3: the marked pages list).
  virtual int ShownSpecialLink() const = 0;
  // The text of the title box.
  virtual QString TitleBoxText() const = 0;

  virtual MarksList& MarkedPages() = 0;
  // View > Marked Pages: the list written anew and shown.
  virtual void ViewMarked() = 0;

  // DialogText and DialogText2, set by a command after its dialog has closed.
  virtual void SetDialogText(const QString& text, const QString& text2) = 0;

  // --- Protection, encryption, reminder dates and page information ---------------------------
  // The notebook's page store; null before start-up has opened it.
  virtual QuorDB* Notebook() = 0;
  virtual int ShownPageSource() const = 0;    // PageSource
  virtual QString ShownLocation() const = 0;  // the address the browser shows
  // SaveRec: false when edits could not be written (a message was shown).
  virtual bool SaveShownPage() = 0;
  virtual void LeaveDesignMode() = 0;        // SetDesignMode(off)
  virtual void SetEditState(int state) = 0;  // ChangeEditState
  // After Page > Encrypt: the shown page counts as changed in text and title and as shown with
  // no words, so the next SaveRec stores it (encrypted) and indexes its title afresh.
  virtual void MarkShownPageChanged() = 0;
  // Hands a word index update to the engine (SendCommands).
  virtual void UpdateWordIndex(const std::string& commands) = 0;
  virtual MRUlist& Reminders() = 0;  // ReminderList
  // --- New, attach, chain and delete (chain_commands.h, delete_command.h) -----------------
  virtual QuorDB* PageStore() = 0;
  virtual Editor& PageEditor() = 0;
  // The shown encrypted page was not opened with its password: its text is still sealed.
  virtual bool ShownPageSealed() const = 0;
  virtual QString LinkTarget() const = 0;
  // The blank page loaded and ready, the title box empty, PageSource 2, nothing shown that a
  // new page would be compared with: the stage for a new page.
  virtual void ShowEmptyPage() = 0;
  // SetNextPrev: the Next and Previous buttons from the current record.
  virtual void ShowChainButtons() = 0;
  // ChangeEditState(0).
  virtual void ShowReadOnly() = 0;
  // Takes the page out of the back list, recent pages, reminders, marks and target.
  virtual void ForgetPage(int32_t record) = 0;
  // An update block for the word index, handed to the engine.
  virtual void SendIndexUpdate(const std::string& commands) = 0;
  // rdrec with the page recorded in the history; 0 is the home page.
  virtual void ShowPageNumber(int32_t record) = 0;

 protected:
  ~PageCommandsHost() = default;
};

}  // namespace quor
