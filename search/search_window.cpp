#include "search/search_window.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

#include "mainwindow/core/list_pages.h"
#include "mainwindow/core/settings.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "search/core/results_page.h"
#include "search/core/run_engine.h"
#include "search/core/search_text.h"
#include "search/frmsearch.h"

namespace quor {
namespace {

constexpr int kSearchPage = 5;  // SpecialLink of "##SEARCH", the file "list.htm"
constexpr char kSearchPageName[] = "##SEARCH";

// One Windows-1252 character in the upper case of the user's locale; empty when that is not
// one Windows-1252 character.
std::string LocaleUpperOf(char c) {
  const char32_t code = Cp1252ToUnicode(static_cast<unsigned char>(c));
  const QString upper = QLocale::system().toUpper(QString::fromUcs4(&code, 1));
  const QList<uint> points = upper.toUcs4();
  if (points.size() != 1) return {};
  const int byte = UnicodeToCp1252(points.front());
  if (byte < 0) return {};
  return std::string(1, static_cast<char>(byte));
}

}  // namespace

std::string SearchExpression(const QString& typed) {
  // A character Windows-1252 lacks can be in no word of the index: it parts words, as it does
  // in titles. (Written as "?" it would turn the word before it into a prefix search.)
  std::string text;
  for (const char32_t code : typed.toUcs4()) {
    const int byte = UnicodeToCp1252(code);
    text += byte < 0 ? ' ' : static_cast<char>(byte);
  }
  return UpperSearchText(text, LocaleUpperOf);
}

SearchWindow::SearchWindow(SearchHost& host)
    : host_(host), highlight_(std::make_unique<SearchHighlight>(host)) {
  auto build = [this](QAction* action, void (SearchWindow::*handler)()) {
    if (!action) return;
    connect(action, &QAction::triggered, this, handler);
    host_.MarkBuilt(action);
  };
  build(host_.Action(QStringLiteral("mnuSearchWords")), &SearchWindow::FindWords);
  build(host_.Action(QStringLiteral("mnuViewSearchResults")), &SearchWindow::ViewSearchResults);
  build(host_.ToolbarButton(QStringLiteral("Search")), &SearchWindow::QuickSearch);
  // The two menu entries are enabled with their menus; the toolbar button follows the edit state.
  host_.Action(QStringLiteral("mnuSearchWords"))->setEnabled(true);
  host_.Action(QStringLiteral("mnuViewSearchResults"))->setEnabled(true);

  QLineEdit* box = host_.SearchBox();
  connect(box, &QLineEdit::returnPressed, this, &SearchWindow::QuickSearch);
  box->installEventFilter(this);
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_.SearchBox() && event->type() == QEvent::FocusIn) {
    // After the click that gave the focus has placed the cursor.
    QLineEdit* box = host_.SearchBox();
    QTimer::singleShot(0, box, [box] { box->selectAll(); });
  }
  return QObject::eventFilter(watched, event);
}

bool SearchWindow::RunSearch(const QString& typed, std::string* upper, std::string* report) {
  host_.UserSettings().SearchList.Add(TitleToCp1252(typed), "");
  *upper = SearchExpression(typed);
  WordEngine& engine = host_.Engine();
  engine.WordSearch(*upper, report);
  return engine.ResultCount >= 0;
}

void SearchWindow::QuickSearch() {
  if (searching_) return;
  const QString typed = host_.SearchBox()->text();
  if (const auto problem = SearchTextProblem(ToCp1252(typed), SearchFrom::kBox)) {
    ShowWarning(FromCp1252(*problem));
    return;
  }
  searching_ = true;
  std::string upper;
  std::string report;
  const bool found = RunSearch(typed, &upper, &report);
  searching_ = false;
  if (!found) return;
  // The per-word report is never shown for a search from the box.
  ShowList(SearchResultsTitle(upper), std::string(), upper);
  // The box keeps the focus: the next words typed replace this search.
  host_.SearchBox()->selectAll();
}

void SearchWindow::FindWords() {
  if (searching_) return;
  Settings& settings = host_.UserSettings();
  QStringList history;
  for (const std::string& text : SearchHistory(settings.SearchList)) {
    history << TitleFromCp1252(text);
  }
  host_.Engine().ResultCount = -1;

  DialogAnswer answer;
  frmSearch dialog(
      history, settings.Verbose,
      [&](const QString& typed, bool verbose) {
        settings.Verbose = verbose;
        std::string upper;
        std::string report;
        searching_ = true;
        RunSearch(typed, &upper, &report);
        searching_ = false;
        answer = AnswerOfSearch(host_.Engine().ResultCount, upper, report, verbose);
        return answer.close;
      },
      host_.HostWindow());
  const bool accepted = dialog.exec() == QDialog::Accepted;
  settings.Verbose = dialog.ShowEachWord();
  if (!accepted) answer = {};
  host_.SetDialogText(FromCp1252(answer.DialogText), FromCp1252(answer.DialogText2));
  if (!accepted || host_.Engine().ResultCount < 0) return;
  ShowList(SearchResultsTitle(answer.DialogText), answer.DialogText2, answer.DialogText);
}

void SearchWindow::ShowList(const std::string& title, const std::string& report,
                            const std::string& search_text) {
  const WordEngine& engine = host_.Engine();
  const std::vector<SearchTerm> terms = MarkedSearchTerms(search_text);
  const std::string page =
      SearchPageText(title, report, engine.ResultList, StyleBlock(host_.UserSettings()),
                     [this](int32_t rn, bool with_text) {
                       return host_.ReadResultRecord(rn, with_text);
                     },
                     terms);
  highlight_->SetSearch(terms);
  try {
    WritePageFile(host_.SpecialFileName(kSearchPage), page);
  } catch (const std::exception& e) {
    ShowWarning(QString::fromStdString(e.what()));
    return;
  }
  host_.OpenDocument(QString::fromUtf8(kSearchPageName), true);
}

void SearchWindow::ViewSearchResults() {
  if (!QFileInfo::exists(FromPath(host_.SpecialFileName(kSearchPage)))) {
    ShowInfo(FromCp1252(kNoSearchResults));
    return;
  }
  host_.OpenDocument(QString::fromUtf8(kSearchPageName), true);
}

}  // namespace quor
