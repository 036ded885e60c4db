// SearchWindow: the word search of the window. The search box on the toolbar (Enter, or the
// toolbar button "Search": QuickSearch), Search > Find Words (Ctrl+W: the Search dialog,
// FindWords), the results page "list.htm" shown as "##SEARCH" (ShowList) and View > Search
// Results. The window builds one with itself as host; it connects its menu entries, toolbar
// button and the box itself. A page opened from the results page has the search words marked
// (SearchHighlight).
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "search/search_highlight.h"
#include "search/search_host.h"

namespace quor {

class SearchWindow : public QObject {
  Q_OBJECT

 public:
  explicit SearchWindow(SearchHost& host);

  void FindWords();
  void QuickSearch();
  // Writes the results page for the engine's last result and shows it as "##SEARCH".
  // title is the page title, report the per-word report or empty (Windows-1252, as the page
  // shows them; the page escapes both); search_text is the text the engine got, whose words
  // the excerpts and the opened pages mark.
  void ShowList(const std::string& title, const std::string& report,
                const std::string& search_text);
  // The marks of the search words on a page opened from the results page.
  SearchHighlight& Highlight() { return *highlight_; }
  void ViewSearchResults();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Adds `typed` to the history and runs it upper-cased; the text sent goes to *upper and the
  // per-word report to *report. False when the search failed (a message was shown).
  bool RunSearch(const QString& typed, std::string* upper, std::string* report);

  SearchHost& host_;
  std::unique_ptr<SearchHighlight> highlight_;
  bool searching_ = false;  // a search waits for the engine: a second one is not started
};

// The search text as the engine gets it: upper case by the user's locale (QLocale::system())
// where the word index can hold the result (see UpperSearchText), in Windows-1252; a character
// Windows-1252 lacks is a blank.
std::string SearchExpression(const QString& typed);

}  // namespace quor
