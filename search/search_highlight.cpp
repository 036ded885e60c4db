#include "search/search_highlight.h"

#include <QAction>
#include <QEvent>
#include <QPointer>

#include "mainwindow/browser.h"
#include "mainwindow/qt_text.h"

namespace quor {
namespace {

constexpr int kSearchPage = 5;  // SpecialLink of "##SEARCH"

}  // namespace

SearchHighlight::SearchHighlight(SearchHost& host) : QObject(host.HostWindow()), host_(host) {
  setObjectName(QStringLiteral("searchHighlight"));
  host_.WhenPageShown(this, [this] { OnPageShown(); });
  // Connected after the window's own handler: by the time this runs, a "quor:" link has been
  // followed and its page shown.
  connect(&host_.PageView(), &Browser::BeforeNavigate2, this,
          [this](const QString& url, bool*) { OnBeforeNavigate(url); });
  // Edit > Done is enabled exactly while a page is being edited.
  if (QAction* done = host_.Action(QStringLiteral("EditDone"))) {
    connect(done, &QAction::enabledChanged, this, [this](bool editing) {
      if (editing) Stop();
    });
  }
  // The key of Search > Find On This Page reaches its action as a shortcut event.
  if (QAction* find = host_.Action(QStringLiteral("mnuSearchFind"))) find->installEventFilter(this);
}

void SearchHighlight::SetSearch(const std::vector<SearchTerm>& terms) {
  search_words_.clear();
  for (const SearchTerm& term : terms) search_words_ << FromCp1252(term.word);
}

QString SearchHighlight::Word() const {
  return active_ && index_ < words_.size() ? words_[index_] : QString();
}

void SearchHighlight::OnPageShown() {
  Stop();
  shown_before_ = shown_now_;
  shown_now_ = host_.ShownSpecialLink();
}

void SearchHighlight::OnBeforeNavigate(const QString& url) {
  // A link of the results page was followed when its page is now shown in place of the
  // results page.
  if (!url.startsWith(QStringLiteral("quor:"), Qt::CaseInsensitive)) return;
  if (shown_before_ != kSearchPage || shown_now_ != 0 || host_.ShownSpecialLink() != 0) return;
  if (search_words_.isEmpty()) return;
  shown_before_ = 0;  // once only
  words_ = search_words_;
  active_ = true;
  ++generation_;
  Find(0, static_cast<int>(words_.size()));
}

void SearchHighlight::Find(int index, int tries) {
  index_ = index;
  const unsigned generation = generation_;
  QPointer<SearchHighlight> self(this);
  host_.PageView().HighlightMatches(
      words_[index], [self, generation, index, tries](int matches, int active) {
        if (!self || self->generation_ != generation || !self->active_) return;
        if (matches == 0 && tries > 1) {
          self->Find((index + 1) % static_cast<int>(self->words_.size()), tries - 1);
          return;
        }
        self->matches_ = matches;
        self->active_match_ = active;
        emit self->Highlighted();
      });
}

void SearchHighlight::Next() {
  if (!active_ || words_.isEmpty()) return;
  if (matches_ > 0 && active_match_ < matches_) {
    Find(index_, 1);
  } else {
    const int n = static_cast<int>(words_.size());
    Find((index_ + 1) % n, n);
  }
}

void SearchHighlight::Stop() {
  if (!active_) return;
  active_ = false;
  ++generation_;
  words_.clear();
  matches_ = 0;
  active_match_ = 0;
  host_.PageView().HighlightMatches(QString(), nullptr);
}

bool SearchHighlight::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Shortcut && active_) {
    Next();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quor
