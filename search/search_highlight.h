// SearchHighlight: a page opened from the results page shows the words the search looked for
// with the view's find highlighting, and F3 (the key of Search > Find On This Page) goes to the
// next of them instead of opening the Find dialog. The marks go when another page, list page or
// document is shown, and when editing starts. Without marks F3 opens the Find dialog as ever.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "search/core/excerpt.h"
#include "search/search_host.h"

namespace quor {

class SearchHighlight : public QObject {
  Q_OBJECT

 public:
  // A child of the host's window, named "searchHighlight".
  explicit SearchHighlight(SearchHost& host);

  // The words of the search whose results page is being shown.
  void SetSearch(const std::vector<SearchTerm>& terms);

  // Whether a page opened from the results page has its search words marked.
  bool Active() const { return active_; }
  // The word whose matches are marked, their number and the active one's (from 1), as the view
  // last reported them.
  QString Word() const;
  int Matches() const { return matches_; }
  int ActiveMatch() const { return active_match_; }

  // The next match: of the same word, and after its last match the first of the next word the
  // page holds.
  void Next();
  // Takes the marks away.
  void Stop();

 signals:
  // The view has reported the matches of a word.
  void Highlighted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnPageShown();
  void OnBeforeNavigate(const QString& url);
  // Marks the matches of word `index`; a word the page lacks hands over to the next one, up to
  // `tries` words in all.
  void Find(int index, int tries);

  SearchHost& host_;
  QStringList search_words_;  // of the search whose results page is shown
  QStringList words_;         // marked on the page shown
  bool active_ = false;
  int index_ = 0;
  int matches_ = 0;
  int active_match_ = 0;
  unsigned generation_ = 0;  // answers of the view for earlier marks are dropped
  int shown_before_ = 0;     // ShownSpecialLink of the page shown before the present one
  int shown_now_ = 0;
};

}  // namespace quor
