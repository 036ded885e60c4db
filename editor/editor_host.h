// EditorHost: what the page editor needs of the window that shows the pages. The window
// implements it; the editor knows the window only through it.
#ifndef QUOR_EDITOR_EDITOR_HOST_H_
#define QUOR_EDITOR_EDITOR_HOST_H_

#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quor {

class Browser;
class QuorDB;
struct Settings;

// The window's controls that editing works with or switches.
struct EditorControls {
  QWidget* window = nullptr;  // owner of the editor's message boxes and dialogs
  Browser* Web1 = nullptr;
  QLineEdit* txtTitle = nullptr;
  QLineEdit* txtHidden = nullptr;
  QLineEdit* txtSearch = nullptr;
  QPushButton* cmdHome = nullptr;
  QPushButton* cmdBack = nullptr;
};

// The window's variables that showing a page sets and editing reads. EditState is written only
// by the editor's ChangeEditState; TitleChanged by the title box, by showing a page and by Redo.
struct EditVariables {
  int& PageSource;
  int& EditState;
  bool& TitleChanged;
  std::string& ShownText;   // stored form (Windows-1252)
  std::string& ShownTitle;  // stored form
};

class EditorHost {
 public:
  virtual ~EditorHost() = default;

  virtual EditorControls Controls() = 0;
  virtual EditVariables Variables() = 0;
  // The notebook's page store; null before start-up has opened it.
  virtual QuorDB* Notebook() = 0;
  // A notebook opened only for reading: nothing may write it, so no page can be edited.
  virtual bool NotebookReadOnly() const = 0;

  // A menu entry or toolbar button by its object name ("EditPage", "tbEdit"); null when none.
  virtual QAction* Command(const QString& object_name) const = 0;
  // The toolbar buttons with their keys ("Edit", "Bold", ..., "Target", "Search").
  virtual std::vector<std::pair<QString, QAction*>> ToolbarButtons() const = 0;
  // Enables or disables a command as the window allows it (a command whose code is not there,
  // or that would write a read-only notebook, stays disabled).
  virtual void EnableCommand(QAction* action, bool enabled) = 0;
  // The command's handler is in place: the window may enable it from now on.
  virtual void CommandBuilt(QAction* action) = 0;
  virtual void EnableMenu(const QString& object_name, bool enabled) = 0;
  // Next and Previous from the current page's chain, or both disabled.
  virtual void ChainButtons(bool from_chain) = 0;

  // Puts the store's current record into the browser (ShowRec): sets ShownText, ShownTitle and
  // the title box, clears TitleChanged, and tells the editor (Editor::PageShown).
  virtual void ShowRecord() = 0;
  virtual void WaitForDocument() = 0;                                   // WaitUntilReady
  virtual void AddPageStyle() = 0;                                      // AddStyle
  virtual void AddToHistory(int32_t rn, const std::string& title) = 0;  // AddQuorToMRU
  // Hands a word index update to the engine (SendCommands); the engine runs on its own.
  virtual void UpdateWordIndex(const std::string& commands) = 0;
  // Lets pending window events run.
  virtual void LetEventsRun() = 0;

  // The link target: empty when there is none; kept by the window for the whole run.
  virtual QString& LinkTarget() = 0;
  // The link of the page shown ("quor:12", a document's address); empty when it has none.
  virtual QString GetThisPage() = 0;
  // The status bar's "Target page" panel for the page shown.
  virtual void ShowTarget() = 0;
  // The reply of the dialog just closed (DialogText), as the window's dialogs share it.
  virtual void SetDialogText(const QString& text, const QString& text2) = 0;
  // The page background colour setting (Remove Highlight paints it behind the selection).
  virtual QString PageColor() const { return QStringLiteral("white"); }
  // The user's settings (TableLabels, the page style), kept in the settings file.
  virtual Settings& UserSettings() = 0;
  // Page style and find on the page (UserSettings above: PageFace, PageFontSize, PageColor).
  // A notebook page that is shown is shown again with the page style now in force (the blank
  // page loaded again, ShowRec); any other page stays as it is.
  virtual void ShowPageAgain() = 0;
  virtual QString& LastFindText() = 0;  // FindText, kept for the run
  // The notebook's data directory (ending with "/") where Insert > Picture keeps its copies;
  // empty where there is none to write to.
  virtual std::string NotebookDir() const { return {}; }
};

}  // namespace quor

#endif  // QUOR_EDITOR_EDITOR_HOST_H_
