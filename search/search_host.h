// What the word search needs of the main window, and nothing more: the window implements it.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "search/core/results_page.h"

class QAction;
class QLineEdit;
class QObject;
class QWidget;

namespace quor {

class Browser;
struct Settings;
struct TitleRecord;
class WordEngine;

class SearchHost {
 public:
  // The window, as the parent of dialogs and message boxes.
  virtual QWidget* HostWindow() = 0;
  // The menu entry with this objectName ("mnuSearchWords", ...), the toolbar button with this
  // key ("Search").
  virtual QAction* Action(const QString& object_name) const = 0;
  virtual QAction* ToolbarButton(const QString& key) const = 0;
  // Called once a command's handler is connected; until then the window keeps it disabled.
  virtual void MarkBuilt(QAction* action) = 0;
  // The toolbar's search box.
  virtual QLineEdit* SearchBox() = 0;

  // Verbose, the search history SearchList and the page style of list pages.
  virtual Settings& UserSettings() = 0;
  // The notebook's word index engine (one for the window, shared with the index updates).
  virtual WordEngine& Engine() = 0;
  // rdrec2 for a list page: the title of page rn (ok false after the store's message).
  virtual TitleRecord ReadTitleRecord(int32_t rn) = 0;
  // The file of list page n (5: "list.htm").
  virtual std::string SpecialFileName(int n) const = 0;
  // Shows a document or a list page by its special name ("##SEARCH").
  virtual void OpenDocument(const QString& link, bool add_to_mru) = 0;

  // DialogText and DialogText2, set by a command after its dialog has closed.
  virtual void SetDialogText(const QString& text, const QString& text2) = 0;

  // For the excerpts of the results page: the title and, when with_text and the page is not
  // encrypted, the stored text of page rn (ok false after the store's message).
  virtual ResultRecord ReadResultRecord(int32_t rn, bool with_text) = 0;
  // For the search words marked on a page opened from the results page: the page view, the
  // list page shown (5 for "##SEARCH", 0 for none) and a call each time the window has shown a
  // page, list page or document.
  virtual Browser& PageView() = 0;
  virtual int ShownSpecialLink() const = 0;
  // (`shown` is dropped with `receiver`).
  virtual void WhenPageShown(QObject* receiver, std::function<void()> shown) = 0;

 protected:
  ~SearchHost() = default;
};

}  // namespace quor
