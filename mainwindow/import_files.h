// File > Import Files...: HTML, Markdown and text files chosen in a file dialog become new pages
// of the notebook (the links between them links between the pages), stored the way the editor
// stores a new page (word index and history updated); then the list of the imported pages is
// shown.
#pragma once

#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QWidget;

namespace quor {

class QuorDB;

// What the import reaches of the window.
class ImportFilesHost {
 public:
  virtual ~ImportFilesHost() = default;
  virtual QWidget* HostWindow() = 0;
  virtual QAction* Action(const QString& object_name) const = 0;
  virtual void MarkBuilt(QAction* action) = 0;
  virtual QuorDB* PageStore() = 0;
  // Writes the shown page back when it was edited; false when that failed (the page stays).
  virtual bool SaveShownPage() = 0;
  virtual void AddToHistory(int32_t rn, const std::string& title) = 0;
  virtual void UpdateWordIndex(const std::string& commands) = 0;
  virtual std::string PageStyleBlock() const = 0;
  // Writes `text` as the list page "imported.htm" and shows it.
  virtual void ShowImportedList(const std::string& text) = 0;
  // Lets pending events run while the import works.
  virtual void LetEventsRun() = 0;
  // Inside a wait of another command: runs `command` once that has ended, and returns true.
  virtual bool DeferUntilWaitsEnd(std::function<void()> command) = 0;
};

class ImportFilesCommand : public QObject {
  Q_OBJECT

 public:
  explicit ImportFilesCommand(ImportFilesHost& host, QObject* parent = nullptr);

  // The files to import, asked with a file dialog (several may be chosen); empty for a cancel.
  // Tests replace it.
  std::function<QStringList()> choose_files;

  // Imports `files` (absolute paths) and shows the list of the new pages.
  void Import(const QStringList& files);

 private:
  void FileImport();

  ImportFilesHost& host_;
};

}  // namespace quor
