#include "mainwindow/browser.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMenu>
#include <QPageLayout>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <algorithm>
#include <memory>

#include "mainwindow/quorw.h"

namespace quor {

namespace {

// The engine's navigation and load reports, for QT_LOGGING_RULES="quor.browser.debug=true".
Q_LOGGING_CATEGORY(lcBrowser, "quor.browser", QtWarningMsg)

constexpr char kQuorScheme[] = "quor";
constexpr char kNoAnswerMessage[] = "The browser did not answer in time.";
constexpr char kNotReadyMessage[] = "Timed out waiting for page to be ready";
constexpr char kPrintTimeoutMessage[] = "The browser did not finish printing in time.";
// Printing hands the whole document to the printer system; allow it far longer than a script.
constexpr int kPrintTimeoutMs = 120000;
// Refused navigations whose engine reports are still to be ignored.
constexpr int kMaxRefusedRemembered = 8;
// The engine's error code of a navigation that was called off.
constexpr int kAbortedError = -3;
// The engine keeps at most this many characters of a document's title.
constexpr int kEngineTitleLimit = 4096;

// "quor:" pages are never loaded: their links are followed by the window. A request that gets
// here anyway (a picture or a frame pointing at "quor:") is refused.
class QuorSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
  }
};

// The window's side of the link channel: the adapter's script hands it the address of every
// link the user clicks, instead of letting the engine navigate.
class LinkCatcher : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 public slots:
  void followLink(const QString& href) { emit Clicked(href); }

 signals:
  void Clicked(const QString& href);
};

// A JavaScript literal for a text (JSON quoting is valid JavaScript).
QString JsText(const QString& text) {
  const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString JsList(const QStringList& texts) {
  return QString::fromUtf8(
      QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

QString JsBool(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// The notebook's link texts as URLs: a path becomes a file URL, everything else is parsed as a
// URL ("quor:12", "file:///...", "http://...", "about:blank", "mailto:...").
QUrl AddressToUrl(const QString& address) {
  const QString a = address.trimmed();
  if (a.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(a);
  QUrl url(a);
  if (url.scheme().isEmpty()) return QUrl::fromLocalFile(QFileInfo(a).absoluteFilePath());
  return url;
}

bool IsScheme(const QUrl& url, const char* scheme) {
  return url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}

}  // namespace

class BrowserPage : public QWebEnginePage {
 public:
  BrowserPage(QWebEngineProfile* profile, Browser* browser)
      : QWebEnginePage(profile, browser), browser_(browser) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override {
    return browser_->AcceptNavigation(url, type, is_main_frame);
  }
  // The page's own console output is of no interest to the notebook.
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                const QString&) override {}

 private:
  Browser* browser_;
};

void Browser::UseSoftwareDrawing() {
  // Composed through OpenGL, the view cost every shown page about 80 ms more before it reached
  // the screen (the window's widgets are drawn in software, so each frame was read back), and
  // far more where OpenGL itself runs in software. A page of notes needs no GPU.
  if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) return;
  qputenv("QT_QUICK_BACKEND", "software");
  // Nor does the window: without OpenGL set up on the X display, start-up is about 150 ms
  // shorter.
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
}

void Browser::RegisterSchemes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  QWebEngineUrlScheme scheme(kQuorScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
  QWebEngineUrlScheme::registerScheme(scheme);
}

Browser::Browser(QWidget* parent) : QWidget(parent) {
  QFile library(QStringLiteral(":/quor/browser.js"));
  if (library.open(QIODevice::ReadOnly)) library_ = QString::fromUtf8(library.readAll());
  QString channel_library;
  QFile channel_file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (channel_file.open(QIODevice::ReadOnly)) {
    channel_library = QString::fromUtf8(channel_file.readAll());
  }

  // A private profile kept in memory only: nothing of the notebook is cached on disk by the
  // engine, and two windows never share state.
  profile_ = new QWebEngineProfile(this);
  profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  profile_->installUrlSchemeHandler(kQuorScheme, new QuorSchemeHandler(profile_));

  QWebEngineSettings* settings = profile_->settings();
  // The page's own scripts never run; the adapter's calls use an isolated world, which this
  // switch does not affect.
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
  settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
  settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

  page_ = new BrowserPage(profile_, this);
  view_ = new QWebEngineView(this);
  view_->setPage(page_);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  setFocusProxy(view_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);

  // Link clicks come through a channel of the adapter's own script world, set up in every new
  // document before anything of it runs. A click on a link thus starts no engine navigation
  // at all: no refused load is left to end while the window's handler works on the browser.
  // Where the channel is not connected yet, the navigation check below decides as before.
  auto* catcher = new LinkCatcher(this);
  connect(catcher, &LinkCatcher::Clicked, this, [this](const QString& href) {
    PostEvent(EventKind::kClick, [this, href] { OnLinkClicked(href); });
  });
  auto* channel = new QWebChannel(this);
  channel->registerObject(QStringLiteral("quorLinks"), catcher);
  page_->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
  QWebEngineScript script;
  script.setName(QStringLiteral("quor-library"));
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(channel_library + QLatin1Char('\n') + library_);
  page_->scripts().insert(script);

  connect(page_, &QWebEnginePage::loadingChanged, this, &Browser::OnLoadingChanged);
  connect(page_, &QWebEnginePage::linkHovered, this, &Browser::StatusTextChange);
  connect(page_, &QWebEnginePage::newWindowRequested, this,
          [this](QWebEngineNewWindowRequest& request) {
            // A link that asks for a new window is followed like any other link.
            const QUrl url = request.requestedUrl();
            PostEvent(EventKind::kClick, [this, url] { RaiseBeforeNavigate2(url); });
          });
  connect(qApp, &QApplication::focusChanged, this, &Browser::OnFocusChanged);
  connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Only the editing entries: the engine's own menu would offer Back, Reload and page
    // source views that bypass the notebook's history.
    QMenu menu(this);
    // A misspelt word under the mouse: the engine's suggestions replace it.
    if (const auto [word, suggestions] = ContextMenuSpelling(); !word.isEmpty()) {
      for (const QString& suggestion : suggestions) {
        connect(menu.addAction(suggestion), &QAction::triggered, this,
                [this, suggestion] { page_->replaceMisspelledWord(suggestion); });
      }
      if (suggestions.isEmpty()) {
        menu.addAction(QStringLiteral("(No suggestions)"))->setEnabled(false);
      }
      menu.addSeparator();
    }
    menu.addAction(page_->action(QWebEnginePage::Cut));
    menu.addAction(page_->action(QWebEnginePage::Copy));
    menu.addAction(page_->action(QWebEnginePage::Paste));
    menu.addSeparator();
    menu.addAction(page_->action(QWebEnginePage::SelectAll));
    menu.exec(view_->mapToGlobal(at));
  });
}

void Browser::SetSpellCheck(const QStringList& languages) {
  profile_->setSpellCheckLanguages(languages);
  profile_->setSpellCheckEnabled(!languages.isEmpty());
}

bool Browser::SpellCheckOn() const { return profile_->isSpellCheckEnabled(); }

std::pair<QString, QStringList> Browser::ContextMenuSpelling() const {
  const QWebEngineContextMenuRequest* request = view_->lastContextMenuRequest();
  if (!request || !request->isContentEditable() || request->misspelledWord().isEmpty()) return {};
  return {request->misspelledWord(), request->spellCheckerSuggestions()};
}

Browser::~Browser() {
  WakeWaiters();
  disconnect(qApp, nullptr, this, nullptr);
  // The page must go before its profile.
  delete view_;
  view_ = nullptr;
  delete page_;
  page_ = nullptr;
  delete profile_;
  profile_ = nullptr;
}

// ---- Navigation ----

bool Browser::AcceptNavigation(const QUrl& url, int type, bool main_frame) {
  qCDebug(lcBrowser) << "navigation" << url << "type" << type << "main frame" << main_frame;
  if (!main_frame) {
    // Frames inside a page load as the page says, but never a notebook page.
    return !IsScheme(url, kQuorScheme);
  }
  if (approve_next_ && type == QWebEnginePage::NavigationTypeTyped) {
    approve_next_ = false;
    return true;
  }
  if (type == QWebEnginePage::NavigationTypeRedirect ||
      type == QWebEnginePage::NavigationTypeReload) {
    return true;
  }
  // A click, a form or anything else the page started: refuse it here and ask the window once
  // the engine's call has returned, so that its handler may wait on the browser or show dialogs.
  // The engine reports the refused navigation as a load that starts and is aborted, possibly
  // after a load of ours has begun; that end must not end ours.
  refused_urls_.append(url);
  if (refused_urls_.size() > kMaxRefusedRemembered) refused_urls_.removeFirst();
  PostEvent(EventKind::kClick, [this, url] { RaiseBeforeNavigate2(url); });
  return false;
}

void Browser::RaiseBeforeNavigate2(const QUrl& url) {
  // Always called from the event loop (a queued call), never from inside other work. The
  // engine's handling of the mouse click leaves deferred deletions behind at this loop level,
  // and it answers no script call until they have run. Qt runs them only when control is back
  // at this level, never inside a local loop started deeper, so a handler that waits on the
  // browser (ShowRec) would wait out the whole time limit. They are run here, as the event loop
  // would have run them before the next event.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (IsJump(url)) {
    Jump(url);
    return;
  }
  bool cancel = false;
  QPointer<Browser> self(this);
  emit BeforeNavigate2(url.toString(), &cancel);
  if (!self || cancel) return;
  LoadApproved(url);
}

void Browser::OnLinkClicked(const QString& href) {
  const QUrl url(href);
  qCDebug(lcBrowser) << "link click" << url;
  if (!url.isValid()) return;
  RaiseBeforeNavigate2(url);
}

void Browser::Navigate(const QString& address) {
  const QUrl url = AddressToUrl(address);
  if (IsJump(url)) {
    Jump(url);
    return;
  }
  bool cancel = false;
  QPointer<Browser> self(this);
  emit BeforeNavigate2(url.toString(), &cancel);
  if (!self || cancel) return;
  LoadApproved(url);
}

void Browser::LoadApproved(const QUrl& url) {
  if (IsScheme(url, "mailto")) {
    // The engine shows no mail links; the desktop's mail program gets them.
    QDesktopServices::openUrl(url);
    return;
  }
  approve_next_ = true;
  stopping_ = false;
  loading_ = true;
  ready_state_ = kReadyLoading;
  page_->load(url);
}

void Browser::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
  qCDebug(lcBrowser) << "loading" << info.url() << info.status() << info.errorCode();
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      // Loads of ours are marked when they are asked for (LoadApproved, Refresh); a start
      // reported here may just as well be a navigation that was refused.
      break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus: {
      if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus && !stopping_ &&
          info.errorCode() == kAbortedError && refused_urls_.removeOne(info.url())) {
        break;
      }
      if (!loading_) break;
      const QString url = info.url().toString();
      const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
      const bool failed = info.status() == QWebEngineLoadingInfo::LoadFailedStatus;
      // The events go out once the engine's call has returned, so their handlers may wait on
      // the browser; the document counts as ready only when they have run.
      PostEvent(EventKind::kLoadEnd, [this, url, ok, failed] { FinishLoad(url, ok, failed); });
      loading_ = false;
      break;
    }
  }
  WakeWaiters();
}

void Browser::FinishLoad(const QString& url, bool ok, bool failed) {
  QPointer<Browser> self(this);
  const bool report_error = failed && !stopping_;
  stopping_ = false;
  if (!loading_) ready_state_ = kReadyComplete;
  WakeWaiters();
  if (ok) {
    emit NavigateComplete2(url);
    if (!self) return;
    emit DownloadComplete();
    if (!self) return;
    emit DocumentComplete(url);
    return;
  }
  if (report_error) {
    bool cancel = true;
    emit NavigateError(url, &cancel);
    if (!self) return;
  }
  emit DownloadComplete();
}

void Browser::WakeWaiters() {
  for (QEventLoop* loop : waiters_) loop->quit();
}

// ---- Jumps within the document ----

bool Browser::IsJump(const QUrl& url) const {
  if (loading_ || !url.hasFragment()) return false;
  const QUrl current = page_->url();
  return !current.isEmpty() &&
         url.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment);
}

void Browser::Jump(const QUrl& url) {
  // Nothing is loaded and nothing waits: the scroll is done by the time the next call runs.
  const QString fragment = url.fragment(QUrl::FullyEncoded);
  page_->runJavaScript(Script(QStringLiteral("QuorBrowser.jump(%1)").arg(JsText(fragment))),
                       QWebEngineScript::ApplicationWorld);
}

// ---- Holding events back during waits ----

void Browser::PostEvent(EventKind kind, std::function<void()> raise) {
  events_.push_back({kind, std::move(raise)});
  PostDelivery();
}

void Browser::PostDelivery() {
  if (delivery_posted_ || events_.empty()) return;
  delivery_posted_ = true;
  QMetaObject::invokeMethod(
      this, [this] { DeliverEvents(); }, Qt::QueuedConnection);
}

bool Browser::InScriptWait() const {
  return std::find(waits_.begin(), waits_.end(), WaitKind::kScript) != waits_.end();
}

bool Browser::MayRaise(EventKind kind) const {
  if (kind == EventKind::kClick) return waits_.empty() && click_handlers_ == 0;
  // The end of a load is what WaitUntilReady waits for: raised in its loop, held in any other.
  return waits_.empty() || waits_.back() == WaitKind::kReady;
}

void Browser::DeliverEvents() {
  delivery_posted_ = false;
  QPointer<Browser> self(this);
  // In order, except that the end of a load may pass a click held back by the wait for it.
  // A handler may run loops that deliver events too, so the queue is looked at afresh each time.
  for (auto it = events_.begin(); it != events_.end();) {
    if (!MayRaise(it->kind)) {
      ++it;
      continue;
    }
    PendingEvent event = std::move(*it);
    events_.erase(it);
    if (event.kind == EventKind::kClick) {
      ++click_handlers_;
      const auto handled = qScopeGuard([this, self] {
        if (self) --click_handlers_;
      });
      event.raise();
    } else {
      event.raise();
    }
    if (!self) return;
    it = events_.begin();
  }
}

void Browser::Stop() {
  if (loading_ || ready_state_ == kReadyLoading) stopping_ = true;
  approve_next_ = false;
  page_->triggerAction(QWebEnginePage::Stop);
  if (!loading_) {
    ready_state_ = std::max(ready_state_, static_cast<int>(kReadyComplete));
    WakeWaiters();
  }
}

void Browser::Refresh() {
  if (page_->url().isEmpty()) return;
  stopping_ = false;
  loading_ = true;
  ready_state_ = kReadyLoading;
  page_->triggerAction(QWebEnginePage::Reload);
}

void Browser::SetFocus() { view_->setFocus(Qt::OtherFocusReason); }

QString Browser::LocationURL() const {
  const QUrl url = page_->url();
  return url.isEmpty() ? QString() : url.toString();
}

int Browser::ReadyState() const { return ready_state_; }

bool Browser::WaitFor(const std::function<bool()>& done, int timeout_ms, WaitKind kind) {
  QElapsedTimer clock;
  clock.start();
  QPointer<Browser> self(this);
  // The window's input runs while a document loads; a print job asks for no input.
  const auto flags =
      kind == WaitKind::kReady ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
  bool ok = true;
  waits_.push_back(kind);
  // A load's end held back so far goes out in this loop when it waits for the document.
  PostDelivery();
  while (!done()) {
    const qint64 left = timeout_ms - clock.elapsed();
    if (left <= 0) {
      ok = false;
      break;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>(left));
    waiters_.push_back(&loop);
    loop.exec(flags);
    if (!self) return false;
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), &loop), waiters_.end());
  }
  waits_.pop_back();
  PostDelivery();
  return ok;
}

bool Browser::WaitUntilReady() {
  if (WaitFor([this] { return ready_state_ > kReadyLoaded; }, ready_timeout_ms_,
              WaitKind::kReady)) {
    return true;
  }
  QPointer<Browser> self(this);
  ShowWarning(QString::fromLatin1(kNotReadyMessage));
  if (self) Stop();
  return false;
}

QString Browser::Title() {
  // The engine keeps the title each document declares, so the title box need not wait for a
  // call into a page whose layout has just begun (about 8 ms for a results page of 1,000
  // lines). In place of a missing title the engine gives the address or the file's name, and it
  // cuts titles at 4,096 characters: then the document itself is asked.
  const QString known = page_->title();
  const QUrl url = page_->url();
  const bool maybe_address = known.isEmpty() || url.toString().contains(known) ||
                             QUrl::fromPercentEncoding(url.toEncoded()).contains(known);
  if (!maybe_address && known.size() < kEngineTitleLimit) return known;
  return Call(QStringLiteral("document.title")).toString();
}

// ---- Script calls ----

QString Browser::Script(const QString& expression) const {
  return QStringLiteral("(function(){try{if(!window.QuorBrowser){") + library_ +
         QStringLiteral("}return {ok:true,v:(") + expression +
         QStringLiteral(")};}catch(e){return {ok:false,e:String(e)};}})()");
}

QVariant Browser::Call(const QString& expression) {
  if (InScriptWait()) {
    // Asked for from inside another call's wait (a window timer, say): a second wait would run
    // inside the first, and its own events inside it again. It fails at once instead.
    qCWarning(lcBrowser) << "script call refused while another one waits:" << expression.left(80);
    last_call_failed_ = true;
    return QVariant();
  }
  last_call_failed_ = false;
  const QString script = Script(expression);

  struct CallState {
    bool done = false;
    QVariant result;
    QEventLoop* loop = nullptr;
  };
  auto state = std::make_shared<CallState>();
  QPointer<Browser> self(this);
  ++pending_calls_;
  page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [state](const QVariant& result) {
    state->done = true;
    state->result = result;
    if (state->loop) state->loop->quit();
  });
  if (!state->done) {
    QEventLoop loop;
    QTimer::singleShot(script_timeout_ms_, &loop, &QEventLoop::quit);
    state->loop = &loop;
    waits_.push_back(WaitKind::kScript);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    state->loop = nullptr;
    if (!self) return QVariant();
    waits_.pop_back();
    PostDelivery();
  }
  if (!self) return QVariant();
  --pending_calls_;
  last_call_failed_ = false;  // whatever a refused call inside the wait left here
  if (!state->done) {
    last_call_failed_ = true;
    ShowWarning(QString::fromLatin1(kNoAnswerMessage));
    return QVariant();
  }
  const QVariantMap answer = state->result.toMap();
  if (!answer.value(QStringLiteral("ok")).toBool()) {
    last_call_failed_ = true;
    return QVariant();
  }
  return answer.value(QStringLiteral("v"));
}

QVariant Browser::RunInPageWorld(const QString& script) {
  auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
  QEventLoop loop;
  QPointer<QEventLoop> loop_ptr(&loop);
  page_->runJavaScript(script, QWebEngineScript::MainWorld, [result, loop_ptr](const QVariant& v) {
    result->first = true;
    result->second = v;
    if (loop_ptr) loop_ptr->quit();
  });
  if (!result->first) {
    QTimer::singleShot(script_timeout_ms_, &loop, &QEventLoop::quit);
    QPointer<Browser> self(this);
    waits_.push_back(WaitKind::kScript);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!self) return QVariant();
    waits_.pop_back();
    PostDelivery();
  }
  return result->second;
}

QString Browser::BodyHtml() { return Call(QStringLiteral("QuorBrowser.bodyHtml()")).toString(); }

bool Browser::SetBodyHtml(const QString& html) {
  return Call(QStringLiteral("QuorBrowser.setBodyHtml(%1)").arg(JsText(html))).toBool();
}

QString Browser::DocumentHtml() {
  return Call(QStringLiteral("QuorBrowser.documentHtml()")).toString();
}

bool Browser::SetDesignMode(bool on) {
  return Call(QStringLiteral("QuorBrowser.setDesignMode(%1)").arg(JsBool(on))).toBool();
}

bool Browser::PlaceCaret() { return Call(QStringLiteral("QuorBrowser.placeCaret()")).toBool(); }

bool Browser::DesignMode() { return Call(QStringLiteral("QuorBrowser.designMode()")).toBool(); }

// ---- Editing commands ----

namespace {

// Commands the engine runs natively: from a script they would need clipboard permissions or
// would not reach the engine's own undo history.
struct NativeCommand {
  const char* name;
  QWebEnginePage::WebAction action;
};
constexpr NativeCommand kNativeCommands[] = {
    {"cut", QWebEnginePage::Cut},     {"copy", QWebEnginePage::Copy},
    {"paste", QWebEnginePage::Paste}, {"undo", QWebEnginePage::Undo},
    {"redo", QWebEnginePage::Redo},   {"selectall", QWebEnginePage::SelectAll},
};

const NativeCommand* FindNative(const QString& name) {
  const QString lower = name.toLower();
  for (const NativeCommand& c : kNativeCommands) {
    if (lower == QLatin1String(c.name)) return &c;
  }
  return nullptr;
}

}  // namespace

bool Browser::ExecCommand(const QString& name, const QString& value) {
  last_call_failed_ = false;
  const QString lower = name.toLower();
  if (lower == QLatin1String("refresh")) {
    Refresh();
    return true;
  }
  if (lower == QLatin1String("print")) {
    // Straight to the default printer, as the command asks for no dialog.
    QPrinter printer;
    return PrintWith(&printer);
  }
  if (const NativeCommand* native = FindNative(name)) {
    page_->triggerAction(native->action);
    return true;
  }
  return Call(QStringLiteral("QuorBrowser.exec(%1,%2)").arg(JsText(name), JsText(value))).toBool();
}

bool Browser::QueryCommandEnabled(const QString& name) {
  if (const NativeCommand* native = FindNative(name)) {
    return page_->action(native->action)->isEnabled();
  }
  return Call(QStringLiteral("QuorBrowser.enabled(%1)").arg(JsText(name))).toBool();
}

bool Browser::QueryCommandState(const QString& name) {
  return Call(QStringLiteral("QuorBrowser.state(%1)").arg(JsText(name))).toBool();
}

QString Browser::QueryCommandValue(const QString& name) {
  return Call(QStringLiteral("QuorBrowser.value(%1)").arg(JsText(name))).toString();
}

// ---- Selection ----

QString Browser::SelectionType() {
  const QVariant v = Call(QStringLiteral("QuorBrowser.selectionType()"));
  return v.isValid() ? v.toString() : QStringLiteral("None");
}

QString Browser::SelectedText() {
  return Call(QStringLiteral("QuorBrowser.selectedText()")).toString();
}

QString Browser::SelectedHtml() {
  return Call(QStringLiteral("QuorBrowser.selectedHtml()")).toString();
}

bool Browser::InsertHTML(const QString& html) {
  return Call(QStringLiteral("QuorBrowser.insertHtml(%1)").arg(JsText(html))).toBool();
}

bool Browser::CollapseSelection(bool to_start) {
  return Call(QStringLiteral("QuorBrowser.collapse(%1)").arg(JsBool(to_start))).toBool();
}

bool Browser::SelectAll() { return Call(QStringLiteral("QuorBrowser.selectAll()")).toBool(); }

QString Browser::SelectedElementTag() {
  return Call(QStringLiteral("QuorBrowser.selectedTag()")).toString();
}

// ---- Tables ----

namespace {
int ToInt(const QVariant& v, int fallback) { return v.isValid() ? v.toInt() : fallback; }
}  // namespace

int Browser::TableCount() { return ToInt(Call(QStringLiteral("QuorBrowser.tableCount()")), 0); }

int Browser::CaretTable() { return ToInt(Call(QStringLiteral("QuorBrowser.caretTable()")), -1); }

int Browser::TableRowCount(int table) {
  return ToInt(Call(QStringLiteral("QuorBrowser.rowCount(%1)").arg(table)), -1);
}

int Browser::TableCellCount(int table, int row) {
  return ToInt(Call(QStringLiteral("QuorBrowser.cellCount(%1,%2)").arg(table).arg(row)), -1);
}

bool Browser::TableAppendRow(int table, const QStringList& cells_html) {
  return Call(QStringLiteral("QuorBrowser.appendRow(%1,%2)").arg(table).arg(JsList(cells_html)))
      .toBool();
}

bool Browser::TableDeleteLastRow(int table) {
  return Call(QStringLiteral("QuorBrowser.deleteLastRow(%1)").arg(table)).toBool();
}

bool Browser::TableAppendColumn(int table, const QStringList& cells_html) {
  return Call(QStringLiteral("QuorBrowser.appendColumn(%1,%2)").arg(table).arg(JsList(cells_html)))
      .toBool();
}

bool Browser::TableDeleteLastColumn(int table) {
  const int rows = TableRowCount(table);
  if (rows < 0) return false;
  for (int r = 0; r < rows; ++r) {
    if (TableCellCount(table, r) > 0 && !TableDeleteLastCell(table, r)) return false;
  }
  return true;
}

bool Browser::TableDeleteLastCell(int table, int row) {
  return Call(QStringLiteral("QuorBrowser.deleteLastCell(%1,%2)").arg(table).arg(row)).toBool();
}

QString Browser::TableCellText(int table, int row, int cell) {
  return Call(QStringLiteral("QuorBrowser.cellText(%1,%2,%3)").arg(table).arg(row).arg(cell))
      .toString();
}

// ---- Style sheets ----

int Browser::AddStyleSheet(const std::vector<std::pair<QString, QString>>& rules) {
  QJsonArray list;
  for (const auto& [selector, declarations] : rules)
    list.append(QJsonArray{selector, declarations});
  const QString js = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
  const QVariant v = Call(QStringLiteral("QuorBrowser.addStyleSheet(%1)").arg(js));
  return v.isValid() ? v.toInt() : 0;
}

// ---- Find ----

bool Browser::FindInPage(const QString& text, const FindOptions& options) {
  if (text.isEmpty()) return false;
  return Call(QStringLiteral("QuorBrowser.find(%1,%2,%3,%4,%5)")
                  .arg(JsText(text), JsBool(options.match_case), JsBool(options.whole_word),
                       JsBool(options.backwards), JsBool(options.from_top)))
      .toBool();
}

void Browser::HighlightMatches(const QString& text,
                               std::function<void(int matches, int active)> done) {
  page_->findText(text, {}, [done = std::move(done)](const QWebEngineFindTextResult& result) {
    if (done) done(result.numberOfMatches(), result.activeMatch());
  });
}

// ---- Print and save ----

bool Browser::PrintWith(QPrinter* printer) {
  // The engine prints in the background and needs the printer until it says it is done.
  auto done = std::make_shared<std::pair<bool, bool>>(false, false);
  QMetaObject::Connection* connection = new QMetaObject::Connection;
  *connection =
      connect(view_, &QWebEngineView::printFinished, this, [this, done, connection](bool ok) {
        done->first = true;
        done->second = ok;
        WakeWaiters();
        QObject::disconnect(*connection);
        delete connection;
      });
  view_->print(printer);
  if (!WaitFor([done] { return done->first; }, kPrintTimeoutMs, WaitKind::kPrint)) {
    ShowWarning(QString::fromLatin1(kPrintTimeoutMessage));
    return false;
  }
  return done->second;
}

bool Browser::Print(QWidget* parent) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer.get(), parent);
  dialog.setObjectName(QStringLiteral("dlgPrint"));
  if (dialog.exec() != QDialog::Accepted) return false;
  if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
    // A PDF file chosen in the dialog is written by the engine itself, so its text stays text.
    return PdfWith(printer->outputFileName(), printer->pageLayout(), printer->pageRanges());
  }
  // The engine prints in the background and may still use the printer after our wait gives up,
  // so the printer lives until the engine reports the end.
  QPrinter* in_use = printer.release();
  connect(view_, &QWebEngineView::printFinished, this, [in_use](bool) { delete in_use; },
          Qt::SingleShotConnection);
  return PrintWith(in_use);
}

bool Browser::PrintToPdf(const QString& path) {
  return PdfWith(path, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()),
                 QPageRanges());
}

bool Browser::PdfWith(const QString& path, const QPageLayout& layout, const QPageRanges& ranges) {
  auto done = std::make_shared<std::pair<bool, bool>>(false, false);
  QMetaObject::Connection* connection = new QMetaObject::Connection;
  *connection = connect(view_, &QWebEngineView::pdfPrintingFinished, this,
                        [this, done, connection](const QString&, bool ok) {
                          done->first = true;
                          done->second = ok;
                          WakeWaiters();
                          QObject::disconnect(*connection);
                          delete connection;
                        });
  view_->printToPdf(path, layout, ranges);
  if (!WaitFor([done] { return done->first; }, kPrintTimeoutMs, WaitKind::kPrint)) {
    ShowWarning(QString::fromLatin1(kPrintTimeoutMessage));
    return false;
  }
  return done->second && QFileInfo(path).size() > 0;
}

bool Browser::SaveAs(const QString& path, QString* error) {
  // Saved as UTF-8 with a matching declaration, whatever the page was loaded as.
  const QString html = Call(QStringLiteral("QuorBrowser.documentHtmlUtf8()")).toString();
  if (last_call_failed_) {
    if (error) *error = QStringLiteral("The browser did not give the page's text.");
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  file.write(html.toUtf8());
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

// ---- Focus and tests ----

void Browser::OnFocusChanged(QWidget* old_widget, QWidget* new_widget) {
  auto inside = [this](QWidget* w) { return w && (w == view_ || view_->isAncestorOf(w)); };
  if (inside(new_widget) && !inside(old_widget)) emit GotFocus();
}

QWidget* Browser::InputWidget() const {
  QWidget* proxy = view_->focusProxy();
  return proxy ? proxy : view_;
}

QRect Browser::ElementRect(const QString& css_selector) {
  const QVariantList r =
      Call(QStringLiteral("QuorBrowser.elementRect(%1)").arg(JsText(css_selector))).toList();
  if (r.size() != 4) return QRect();
  const double zoom = view_->zoomFactor();
  return QRect(qRound(r[0].toDouble() * zoom), qRound(r[1].toDouble() * zoom),
               qRound(r[2].toDouble() * zoom), qRound(r[3].toDouble() * zoom));
}

}  // namespace quor

#include "browser.moc"
