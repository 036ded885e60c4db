/*
 * Routes every message box and file dialog through a process-wide replaceable callback, and shows
 * the real Qt dialogs when none is installed. It also keeps one help window that all forms share.
 * The sinks, the help-folder override and the help window pointer are function-local statics, so
 * each is created on first use and lives until the program ends. Warnings and errors are logged
 * before their box appears; info and questions are not. Topic numbers map to files under
 * HelpDir(). The help window is built on the first request, reused after that, and removed by
 * CloseHelp or by the user closing it.
 */
#include "mainwindow/quorw.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "mainwindow/core/quor_log.h"
#include "mainwindow/frmabout.h"

namespace quor {

namespace {

// A function-local static, so the sink exists before its first use whatever order static objects
// are built in. An empty function here means the real boxes are shown.
MessageSink& CurrentMessageSink() {
  static MessageSink sink;
  return sink;
}

LogSink& CurrentLogSink() {
  static LogSink sink;
  return sink;
}

FileDialogSink& CurrentFileDialogSink() {
  static FileDialogSink sink;
  return sink;
}

// Empty unless SetHelpDir set it. An empty value makes HelpDir search for the pages.
QString& HelpDirOverride() {
  static QString dir;
  return dir;
}

// QPointer becomes null when the window is deleted, including when the user closes it
// (WA_DeleteOnClose). A null pointer here therefore means a fresh window must be built.
QPointer<QWidget>& TheHelpWindow() {
  static QPointer<QWidget> window;
  return window;
}

// A dynamic property on a form that holds its topic number. SetHelpContext treats its absence as
// "no F1 shortcut added yet".
constexpr char kHelpTopicProperty[] = "quorHelpTopic";

// Where an installed program finds its help pages, from its own folder (set by the build).
#ifndef QUOR_HELP_FROM_BIN
#define QUOR_HELP_FROM_BIN "../share/quorvane/help"
#endif

// Every box the program shows, real or answered by the seam.
bool ShowBox(MessageKind kind, const QString& text, bool default_no = false) {
  // With a sink installed no widget is built, and the sink's return value is passed back for every
  // kind. Callers of the non-question kinds ignore it.
  if (const MessageSink& sink = CurrentMessageSink()) return sink(kind, text);
  QMessageBox::Icon icon = QMessageBox::Warning;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  switch (kind) {
    case MessageKind::kWarning:
      icon = QMessageBox::Warning;
      break;
    case MessageKind::kError:
      icon = QMessageBox::Critical;
      break;
    case MessageKind::kInfo:
      icon = QMessageBox::Information;
      break;
    case MessageKind::kQuestion:
      icon = QMessageBox::Question;
      buttons = QMessageBox::Yes | QMessageBox::No;
      break;
  }
  // The box is parented on the open modal dialog if there is one, so it stacks above it. Otherwise
  // it is parented on the active window, which may be null.
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  QMessageBox box(icon, QString::fromLatin1(kProgramTitle), text, buttons, owner);
  if (kind == MessageKind::kQuestion) {
    box.setDefaultButton(default_no ? QMessageBox::No : QMessageBox::Yes);
    // Escape and the close button both answer No, so a dismissed question returns false.
    box.setEscapeButton(QMessageBox::No);
  }
  // Only a Yes click yields true. The Ok button of the other kinds compares unequal to Yes, so
  // they return false.
  return box.exec() == QMessageBox::Yes;
}

void Log(const QString& text) {
  // Nothing is logged while no log sink is set.
  if (const LogSink& sink = CurrentLogSink()) sink(text);
}

// "Web Page (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*" -> Qt's
// "Web Page (*.htm *.html);;All Files (*)".
QString QtFilter(const QString& filter) {
  // Trace: "All Files (*.*)|*.*" splits into the caption "All Files (*.*)" and the patterns "*.*".
  // The caption is cut at "(" to "All Files", and "*.*" becomes "*", giving "All Files (*)".
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  // Parts are read in pairs. A trailing caption without patterns is dropped, and an empty filter
  // gives [""], so the loop never runs and the result is an empty string.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i];
    const int paren = caption.indexOf(QLatin1Char('('));
    // paren > 0 leaves a caption that starts with "(" or has none unchanged. The pattern list in
    // parentheses is always rebuilt from the second part.
    if (paren > 0) caption = caption.left(paren).trimmed();
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    }
    entries << caption + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}

// The help window: one reading window for every topic, with the contents page a click away.
class HelpWindowWidget : public QWidget {
 public:
  // A top-level window without a parent, so it is not destroyed with the form that asked for it.
  HelpWindowWidget() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    // Closing the window deletes it. TheHelpWindow's QPointer then reads null, and the next
    // request builds a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kProgramTitle) + QStringLiteral(" Help"));
    setWindowIcon(ProgramIcon());
    resize(640, 560);
    viewer_ = new QTextBrowser(this);
    viewer_->setObjectName(QStringLiteral("txtHelp"));
    // Links to other help pages stay here; web links go to the user's browser.
    viewer_->setOpenExternalLinks(true);
    // Relative links such as topic1040.htm are resolved against the current page and navigate
    // inside the viewer.
    viewer_->setOpenLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewer_);
  }

  // Falls back in three steps: the topic's page; else the contents page with a note added; else an
  // HTML message naming the folder searched. topic_ is set to n even when no page exists.
  void ShowTopic(int n) {
    const QString file = HelpTopicFile(n);
    if (QFileInfo::exists(file)) {
      viewer_->setSource(QUrl::fromLocalFile(file));
    } else if (QFileInfo::exists(HelpTopicFile(kHelpContents))) {
      viewer_->setSource(QUrl::fromLocalFile(HelpTopicFile(kHelpContents)));
      // The note is inserted into the loaded contents page rather than replacing it.
      viewer_->insertHtml(
          QStringLiteral("<p><i>There is no help page for topic %1.</i></p>").arg(n));
    } else {
      // The folder path is HTML-escaped because it is placed inside markup.
      viewer_->setHtml(QStringLiteral("<p>The help pages were not found in %1.</p>")
                           .arg(HelpDir().toHtmlEscaped()));
    }
    topic_ = n;
  }

  int Topic() const { return topic_; }

 private:
  QTextBrowser* viewer_;
  int topic_ = 0;
};

}  // namespace

// The ":/" prefix names a file compiled into the Qt resource system.
QIcon ProgramIcon() { return QIcon(QStringLiteral(":/quor/quorvane.png")); }

QString VersionText() {
  // Converts the std::string result of the overload that takes the build's major and minor
  // numbers; per the header, 3 and 8 give "3.08".
  return QString::fromStdString(VersionText(QUOR_VERSION_MAJOR, QUOR_VERSION_MINOR));
}

// ---- Message boxes ----

MessageSink SetMessageSink(MessageSink sink) {
  // The old sink is moved out before the new one is stored, so the caller can put it back later.
  // An empty function returns to the real boxes.
  MessageSink previous = std::move(CurrentMessageSink());
  CurrentMessageSink() = std::move(sink);
  return previous;
}

void SetLogSink(LogSink sink) { CurrentLogSink() = std::move(sink); }

void ShowWarning(const QString& text) {
  // Logged before the box, so the text reaches the log while the box still waits for the user.
  Log(text);
  ShowBox(MessageKind::kWarning, text);
}

void ShowError(const QString& text) {
  Log(text);
  ShowBox(MessageKind::kError, text);
}

void ShowInfo(const QString& text) { ShowBox(MessageKind::kInfo, text); }

bool AskYesNo(const QString& text) { return ShowBox(MessageKind::kQuestion, text); }

bool AskYesNoDefaultNo(const QString& text) {
  return ShowBox(MessageKind::kQuestion, text, /*default_no=*/true);
}

// ---- Check boxes ----

void SetCheck(QCheckBox* box, bool flag) { box->setChecked(flag); }

bool CheckValue(const QCheckBox* box) { return box->isChecked(); }

// ---- File dialogs ----

FileDialogSink SetFileDialogSink(FileDialogSink sink) {
  FileDialogSink previous = std::move(CurrentFileDialogSink());
  CurrentFileDialogSink() = std::move(sink);
  return previous;
}

std::optional<QString> AskFileName(QWidget* parent, FileDialogKind kind, const QString& file_name,
                                   const QString& filter, const QString& title) {
  // A sink answers every request, Open or Save, and its optional result is returned unchanged.
  // Both a choice and a cancel come from the sink.
  if (const FileDialogSink& sink = CurrentFileDialogSink()) {
    return sink(kind, file_name, filter, title);
  }
  QString chosen;
  if (kind == FileDialogKind::kOpen) {
    // The filter arrives in the pipe-separated form and is converted to Qt's form here.
    chosen = QFileDialog::getOpenFileName(parent, title, file_name, QtFilter(filter));
  } else {
    // QFileDialog asks before overwriting by default.
    chosen = QFileDialog::getSaveFileName(parent, title, file_name, QtFilter(filter));
  }
  // Qt's dialogs return an empty string on cancel, which becomes nullopt.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

bool FileDialogSinkSet() { return static_cast<bool>(CurrentFileDialogSink()); }

QString QtFileFilter(const QString& filter) { return QtFilter(filter); }

bool ShowOpenDialog(QString* FileName, QWidget* dialog, const QString& Filter,
                    const QString& DialogTitle) {
  const std::optional<QString> chosen =
      AskFileName(dialog, FileDialogKind::kOpen, *FileName, Filter, DialogTitle);
  // *FileName is written only on a choice, so a cancel keeps the preset name.
  if (!chosen) return false;
  *FileName = *chosen;
  return true;
}

// ---- Help ----

QString HelpDir() {
  // An override from SetHelpDir wins without checking that pages exist there.
  if (!HelpDirOverride().isEmpty()) return HelpDirOverride();
  const QString program_dir = QCoreApplication::applicationDirPath();
  const QString beside = program_dir + QStringLiteral("/help/");
  // The contents page (kHelpContents) serves as the marker that a folder really holds the help.
  if (QFileInfo::exists(beside + QStringLiteral("topic1040.htm"))) return beside;
  // QUOR_HELP_FROM_BIN is relative to the program folder, and cleanPath folds the "..": /usr/bin
  // with ../share/quorvane/help gives /usr/share/quorvane/help/.
  const QString installed =
      QDir::cleanPath(program_dir + QStringLiteral("/" QUOR_HELP_FROM_BIN)) + QLatin1Char('/');
  if (QFileInfo::exists(installed + QStringLiteral("topic1040.htm"))) return installed;
  // When neither folder has the pages, the folder next to the program is returned, and ShowTopic
  // then reports that path as missing.
  return beside;
}

void SetHelpDir(const QString& dir) {
  // Adds the trailing slash that HelpTopicFile needs: "/x/help" becomes "/x/help/". An empty dir
  // clears the override.
  HelpDirOverride() =
      dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// For example, n = 2205 gives HelpDir() + "topic2205.htm".
QString HelpTopicFile(int n) { return HelpDir() + QStringLiteral("topic%1.htm").arg(n); }

QString TutorialFile() { return HelpDir() + QStringLiteral("tutquor.htm"); }

void SetHelpContext(QWidget* form, int n) {
  if (!form) return;
  // Checked before the property is set, so a second call only changes the topic and adds no second
  // F1 shortcut.
  const bool had_topic = form->property(kHelpTopicProperty).isValid();
  form->setProperty(kHelpTopicProperty, n);
  // Only QDialog forms get the shortcut here.
  if (!had_topic && qobject_cast<QDialog*>(form)) {
    auto* key = new QShortcut(QKeySequence::HelpContents, form);
    key->setObjectName(QStringLiteral("helpKey"));
    // The lambda reads the property when F1 is pressed, so later SetHelpContext calls change which
    // topic opens. The connection uses form as its context and ends with it.
    QObject::connect(key, &QShortcut::activated, form, [form] { ShowFormHelp(form); });
  }
}

int HelpContext(const QWidget* form) {
  // A missing property gives an invalid QVariant, whose toInt() is 0.
  return form ? form->property(kHelpTopicProperty).toInt() : 0;
}

QWidget* ShowHelpTopic(QWidget* /*form*/, int n) {
  // One help window for the whole program, kept apart from the form that asked, so that it
  // stays open when a dialog closes (until CloseHelp at shutdown).
  QPointer<QWidget>& window = TheHelpWindow();
  // Built on the first request, or after the user closed (and so deleted) the previous window.
  if (!window) window = new HelpWindowWidget;
  static_cast<HelpWindowWidget*>(window.data())->ShowTopic(n);
  // A modal dialog blocks every window but its own. Help asked for while one is open belongs
  // to that dialog (its transient window), so its links work and it can be closed; it is no
  // child of the dialog and stays open when the dialog closes.
  window->winId();
  QWidget* modal = QApplication::activeModalWidget();
  if (QWindow* handle = window->windowHandle()) {
    // With no modal dialog, or when the help window itself is the modal widget, the owner is null.
    // A null owner also clears any earlier transient parent.
    QWindow* owner = modal && modal != window ? modal->window()->windowHandle() : nullptr;
    if (handle->transientParent() != owner) {
      handle->setTransientParent(owner);
      // The hook is single-shot, so it is dropped after its first emission, which for an already
      // visible dialog is its hiding. It uses handle as context, so it also goes away if the help
      // window is destroyed first.
      if (owner) {
        // Once the dialog is closed the help window is a window of its own again.
        QObject::connect(
            owner, &QWindow::visibleChanged, handle,
            [handle, owner](bool visible) {
              // Checked again because the help window may have been handed to another dialog
              // before this one hid.
              if (!visible && handle->transientParent() == owner) {
                handle->setTransientParent(nullptr);
              }
            },
            Qt::SingleShotConnection);
      }
    }
  }
  // Together, show, raise and activateWindow bring a reused window, which may be hidden or
  // covered, to the front.
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

QWidget* ShowFormHelp(QWidget* form) {
  const int topic = HelpContext(form);
  // Topic 0, from a form without a context, opens the contents page.
  return ShowHelpTopic(form, topic ? topic : kHelpContents);
}

void CloseHelp(QWidget* /*form*/) {
  if (QPointer<QWidget>& window = TheHelpWindow()) {
    // Deleted directly, so this also works while the window is hidden. The QPointer is reset at
    // once.
    delete window.data();
    window = nullptr;
  }
}

QWidget* HelpWindow() { return TheHelpWindow().data(); }

// ---- About box ----

void ShowAbout(QWidget* owner, const QString& program_dir, const QString& data_dir) {
  // exec() runs a local event loop until the box closes. The dialog lives on the stack and is
  // destroyed when the function returns.
  frmAbout about(owner, program_dir, data_dir);
  about.exec();
}

}  // namespace quor
