#ifndef QUOR_MAINWINDOW_BROWSER_H_
#define QUOR_MAINWINDOW_BROWSER_H_

// Browser: the one view that shows and edits every page, and the one place that talks to the
// page. It wraps a QWebEngineView; every script call goes through it, runs in an isolated script
// world (the page's own scripts never run) and is awaited with a time limit, so an engine that
// stops answering gives a message instead of a frozen window.
//
// Threading: everything runs on the user-interface thread. Methods that wait (the script calls,
// WaitUntilReady, Print, PrintToPdf) run a local event loop, so window events can arrive while
// they wait; callers must be ready for that, as with any modal dialog. The browser's own events
// are held back where a handler would start a wait inside a wait on the same thing:
// - while a script call waits for its answer, no event of this browser is raised, and a script
//   call asked for meanwhile (by a window timer, say) fails at once instead of waiting;
// - while WaitUntilReady waits, only the events of the load that it waits for are raised; link
//   clicks (BeforeNavigate2 of a click) wait until it is over;
// - while printing, no event is raised;
// - a link click is not raised while the handler of an earlier one is still running.
// Held events are raised in their order as soon as the wait is over.
//
// Addresses: Navigate takes the link texts the notebook uses: "quor:12" (any letter case), an
// absolute file path ("/home/ann/notes/recent.htm"), a "file:" URL, "about:blank", a web
// address or a "mailto:" link. Events report addresses as URL texts ("file:///home/...",
// "quor:12" — the engine writes the scheme in lower case even when the link said "QUOR:12").

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

class QEventLoop;
class QPageLayout;
class QPageRanges;
class QPrinter;
class QWebEngineView;
class QWebEngineLoadingInfo;
class QWebEngineProfile;

namespace quor {

class BrowserPage;

// How long one script call may take before it is given up, and how long WaitUntilReady waits.
inline constexpr int kScriptTimeoutMs = 10000;
inline constexpr int kReadyTimeoutMs = 20000;

// Document ready states, numbered as the callers test them: a document is usable above kLoaded.
enum BrowserReadyState : int {
  kReadyUninitialized = 0,
  kReadyLoading = 1,
  kReadyLoaded = 2,
  kReadyInteractive = 3,
  kReadyComplete = 4,
};

// Options of FindInPage.
struct FindOptions {
  bool match_case = false;
  bool whole_word = false;
  bool backwards = false;
  bool from_top =
      false;  // start at the top (or, backwards, at the bottom) instead of the selection
};

class Browser : public QWidget {
  Q_OBJECT

 public:
  // Registers the "quor" URL scheme with the engine. Must run once before the QApplication is
  // created (quorview's main and every test main); without it "quor:" link clicks never reach
  // BeforeNavigate2. Safe to call more than once.
  // Before QApplication: the view's pages are drawn in software and handed to the window as
  // images, unless QT_QUICK_BACKEND says otherwise.
  static void UseSoftwareDrawing();
  static void RegisterSchemes();

  explicit Browser(QWidget* parent = nullptr);
  ~Browser() override;

  // ---- Navigation ----

  // Starts a navigation to `address`. BeforeNavigate2 is emitted synchronously before anything
  // loads; when a handler cancels, nothing loads and the shown document stays as it is.
  // Otherwise the load goes on in the background: follow it with WaitUntilReady or the events.
  // An address that only adds an anchor ("#name") to the document shown is no navigation: the
  // view scrolls to the anchor, no event is raised and LocationURL stays as it was. Clicks on
  // such links in the page do the same.
  void Navigate(const QString& address);
  // Stops a load in progress (no NavigateError follows; DownloadComplete does).
  void Stop();
  // Reloads the shown document (the document command "Refresh").
  void Refresh();
  // Gives the view the keyboard focus.
  void SetFocus();
  // The address of the document now loaded, as a URL text; empty before the first load.
  QString LocationURL() const;
  // kReadyLoading from the start of an allowed navigation until it ends; kReadyComplete once it
  // has ended (loaded, failed or stopped); kReadyUninitialized before the first navigation.
  int ReadyState() const;
  // Waits, letting window events run, until ReadyState() is above kReadyLoaded. After
  // kReadyTimeoutMs it shows the warning "Timed out waiting for page to be ready", stops the
  // browser and returns false. Returns true when the document is ready.
  bool WaitUntilReady();
  // The document's title; empty when it has none.
  QString Title();

  // ---- Document content ----
  // Every method below runs a script call. When the call fails or times out (the warning
  // "The browser did not answer in time." is then shown once for that call), the method
  // returns the empty/false value given, and LastCallFailed() is true until the next call.

  // innerHTML of the document's body (empty on failure or when there is no body).
  QString BodyHtml();
  // Replaces the body's innerHTML; true when done. The text is put in as given, and the view
  // shows it from the top.
  bool SetBodyHtml(const QString& html);
  // The whole document as HTML text ("<html>...</html>", with a doctype when it has one).
  QString DocumentHtml();
  // designMode "on"/"off".
  bool SetDesignMode(bool on);
  // Puts the caret at the start of the body when the selection is not in it.
  bool PlaceCaret();
  bool DesignMode();

  // ---- Editing commands ----
  // Command names as the document's editing commands know them ("Bold", "Italic", "Underline",
  // "InsertOrderedList", "InsertUnorderedList", "Outdent", "Indent", "JustifyLeft",
  // "JustifyCenter", "JustifyRight", "ForeColor", "BackColor", "FontName", "FontSize",
  // "RemoveFormat", "CreateLink", "Unlink", "Cut", "Copy", "Paste", "SelectAll", "Unselect",
  // "Undo", "Redo", "InsertHTML", ...), any letter case. Also handled here: "AbsolutePosition"
  // and "2D-Position" (value "true"/"false"), "Refresh" and "Print" (Print asks nothing: it
  // prints to the default printer). Returns true when the document ran the command.
  bool ExecCommand(const QString& name, const QString& value = QString());
  bool QueryCommandEnabled(const QString& name);
  bool QueryCommandState(const QString& name);
  QString QueryCommandValue(const QString& name);

  // ---- Selection and ranges ----
  // "None" (nothing selected, or only a caret), "Text" (a text range), "Control" (exactly one
  // element such as a picture or a table is selected).
  QString SelectionType();
  QString SelectedText();
  // HTML of the selected range ("htmlText"); empty when nothing is selected.
  QString SelectedHtml();
  // Puts `html` in place of the selection, or at the caret when nothing is selected
  // ("pasteHTML"). Without a caret in the document it appends to the end of the body.
  bool InsertHTML(const QString& html);
  // Collapses the selection to its start (or end); true when there was one.
  bool CollapseSelection(bool to_start);
  bool SelectAll();
  // Tag name (upper case) of the element at the caret (collapsed to the start of a text
  // selection) or around the selected element; empty when none.
  QString SelectedElementTag();

  // ---- Tables ----
  // Tables are numbered in document order from 0, as the document's "TABLE" collection has them.
  int TableCount();
  // The innermost table around the caret or the selection, or -1.
  int CaretTable();
  int TableRowCount(int table);
  // Number of cells in row `row` (from 0) of the table, or -1 when there is no such row.
  int TableCellCount(int table, int row);
  // Appends a row with one cell per entry, each filled with the given HTML. True when done.
  bool TableAppendRow(int table, const QStringList& cells_html);
  // Deletes the last row. True when done.
  bool TableDeleteLastRow(int table);
  // Appends one cell to every row; cells_html[r] fills row r (missing entries: "&nbsp;").
  bool TableAppendColumn(int table, const QStringList& cells_html);
  // Deletes the last cell of every row that has one. True when done.
  bool TableDeleteLastColumn(int table);
  // Deletes the last cell of row `row` (from 0). True when done.
  bool TableDeleteLastCell(int table, int row);
  // innerText of cell (row, cell) of the table, empty when there is no such cell.
  QString TableCellText(int table, int row, int cell);

  // ---- Style sheets ----
  // Adds a new style sheet to the document with the rules (selector, declarations) in order
  // ("createStyleSheet" + adding rules at the end). Returns -1 when every rule went in, else the
  // index of the first rule the browser refused (the rules before it stay).
  int AddStyleSheet(const std::vector<std::pair<QString, QString>>& rules);

  // ---- Find ----
  // Finds `text` in the shown document, starting after the current selection (before it when
  // backwards) or at the top with from_top. A match is selected and scrolled into view.
  // Returns false when not found (the selection then stays as it was).
  bool FindInPage(const QString& text, const FindOptions& options = FindOptions());
  // The engine's find highlighting, which leaves the document and its selection alone: every
  // match of `text` (any case) is marked and the next one becomes the active match, scrolled
  // into view; asked again for the same text, the one after it (round to the first). `done`
  // then gets the number of matches and the active one's (from 1; 0 and 0 when none). An empty
  // text takes the marks away.
  void HighlightMatches(const QString& text, std::function<void(int matches, int active)> done);

  // ---- Spelling ----
  // Underlines misspelt words in editable content with the engine's dictionaries `languages`
  // ("en-US"); an empty list switches checking off. The context menu then offers the engine's
  // suggestions for the word under the mouse.
  void SetSpellCheck(const QStringList& languages);
  bool SpellCheckOn() const;
  // The misspelt word the last context menu was opened on in editable content, with the
  // engine's suggestions for it; an empty word when the menu was opened anywhere else.
  std::pair<QString, QStringList> ContextMenuSpelling() const;

  // ---- Print and save ----
  // Shows the print dialog owned by `parent` (objectName "dlgPrint") and prints the document, to
  // a printer or to the PDF file chosen there; false when cancelled or printing failed.
  bool Print(QWidget* parent);
  // Prints the document to a PDF file without asking; true when the file was written.
  bool PrintToPdf(const QString& path);
  // Writes the document's HTML (UTF-8, as DocumentHtml gives it) to `path` through a temporary
  // file; on failure returns false and puts the reason in *error when given.
  bool SaveAs(const QString& path, QString* error = nullptr);

  // ---- For tests ----
  bool LastCallFailed() const { return last_call_failed_; }
  // The widget that receives mouse and key input (for QTest events), never null once shown.
  QWidget* InputWidget() const;
  // Rectangle of the first element matching a CSS selector, in InputWidget coordinates; empty
  // when none.
  QRect ElementRect(const QString& css_selector);
  // Runs a script in the page's own world and returns its result. Page scripts are off, so this
  // returns an invalid QVariant; tests use it to prove that.
  QVariant RunInPageWorld(const QString& script);
  // Evaluates a JavaScript expression in the adapter's isolated world, waiting as every call
  // does (tests use it to make a slow call).
  QVariant Evaluate(const QString& expression) { return Call(expression); }
  // Changes the script time limit and the WaitUntilReady limit (tests shorten them).
  void SetScriptTimeoutMs(int ms) { script_timeout_ms_ = ms; }
  void SetReadyTimeoutMs(int ms) { ready_timeout_ms_ = ms; }
  // The number of script calls still awaited (zero unless a call is running).
  int PendingCalls() const { return pending_calls_; }
  // Whether a wait of the browser (for the document, a script call or a print job) is running:
  // the events handled now run inside it.
  bool Waiting() const { return !waits_.empty(); }

 signals:
  // Before every navigation of the document: Navigate(), a link click, a form, a redirect of
  // the main document. Set *cancel to stop it; the shown document then stays unchanged. For a
  // link click the event arrives just after the click (the click itself never waits for it), so
  // handlers may show dialogs and call any Browser method.
  void BeforeNavigate2(const QString& url, bool* cancel);
  // A document has finished loading (after NavigateComplete2), or an allowed load failed or was
  // stopped.
  void DownloadComplete();
  // The new document is in place (its title is readable).
  void NavigateComplete2(const QString& url);
  // A load failed (not for a Stop). *cancel comes set and nothing reads it back: the engine
  // never shows an error page of its own, the previous document stays. DownloadComplete follows.
  void NavigateError(const QString& url, bool* cancel);
  // After NavigateComplete2 and DownloadComplete of a successful load.
  void DocumentComplete(const QString& url);
  // The status text: the address of the link under the mouse, empty when it leaves.
  void StatusTextChange(const QString& text);
  // The view got the keyboard focus.
  void GotFocus();

 private:
  friend class BrowserPage;
  // The browser's events, as they wait to be raised: a link click (or another navigation the
  // page started) and the end of a load.
  enum class EventKind { kClick, kLoadEnd };
  struct PendingEvent {
    EventKind kind;
    std::function<void()> raise;
  };
  // What a local loop of the adapter waits for.
  enum class WaitKind { kScript, kReady, kPrint };

  // BrowserPage's decision on a navigation the engine asks about.
  bool AcceptNavigation(const QUrl& url, int type, bool main_frame);
  void RaiseBeforeNavigate2(const QUrl& url);
  // A link click reported by the adapter's script (a resolved address).
  void OnLinkClicked(const QString& href);
  void OnLoadingChanged(const QWebEngineLoadingInfo& info);
  void OnFocusChanged(QWidget* old_widget, QWidget* new_widget);
  // The script that runs `expression` with the adapter's library in place.
  QString Script(const QString& expression) const;
  // Runs one call of the adapter's script library in the isolated world and waits for it.
  QVariant Call(const QString& expression);
  // True when `url` only adds an anchor to the document shown; Jump scrolls to it.
  bool IsJump(const QUrl& url) const;
  void Jump(const QUrl& url);
  void LoadApproved(const QUrl& url);
  void FinishLoad(const QString& url, bool ok, bool failed);
  bool PrintWith(QPrinter* printer);
  bool PdfWith(const QString& path, const QPageLayout& layout, const QPageRanges& ranges);
  void WakeWaiters();
  bool WaitFor(const std::function<bool()>& done, int timeout_ms, WaitKind kind);
  // Queues an event; it is raised from the event loop as soon as no wait holds it back.
  void PostEvent(EventKind kind, std::function<void()> raise);
  void PostDelivery();
  void DeliverEvents();
  bool MayRaise(EventKind kind) const;
  bool InScriptWait() const;

  QWebEngineProfile* profile_ = nullptr;
  QWebEngineView* view_ = nullptr;
  BrowserPage* page_ = nullptr;
  int ready_state_ = kReadyUninitialized;
  bool approve_next_ = false;  // the load started by LoadApproved passes the navigation check
  std::vector<QEventLoop*> waiters_;  // local loops of WaitFor, woken on every change
  std::vector<WaitKind> waits_;       // the local loops running now, innermost last
  std::deque<PendingEvent> events_;   // events not raised yet, oldest first
  bool delivery_posted_ = false;      // a DeliverEvents is queued
  int click_handlers_ = 0;            // handlers of link clicks running now
  bool loading_ = false;              // an allowed navigation is under way
  QList<QUrl> refused_urls_;          // navigations refused by AcceptNavigation
  bool stopping_ = false;             // Stop() called: the failure that follows is no error
  bool last_call_failed_ = false;
  int script_timeout_ms_ = kScriptTimeoutMs;
  int ready_timeout_ms_ = kReadyTimeoutMs;
  int pending_calls_ = 0;
  QString library_;  // browser.js
};

}  // namespace quor

#endif  // QUOR_MAINWINDOW_BROWSER_H_
