#include "editor/links.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>
#include <exception>
#include <optional>

#include "editor/core/links.h"
#include "editor/editor.h"
#include "editor/enterurl.h"
#include "editor/picture_dialog.h"
#include "mainwindow/browser.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "pagecommands/core/command_message.h"
#include "pictures/core/picture_store.h"

namespace quor {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Ctrl+E is Insert > Link To Target also while the page has the keyboard. The browser view
// claims the keys the desktop binds to caret moves before any shortcut is looked up, and on an
// X11 desktop Ctrl+E moves to the end of the line; this gives the key back to the window.
class LinkKeyFirst : public QObject {
 public:
  LinkKeyFirst(QWidget* view, QAction* action, QObject* parent)
      : QObject(parent), view_(view), action_(action) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride || !action_->isEnabled()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != view_ && !view_->isAncestorOf(widget))) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (QKeySequence(key->keyCombination()) != action_->shortcut()) return false;
    // Left unaccepted, the shortcut goes to the window's command.
    event->ignore();
    return true;
  }

 private:
  QWidget* view_;
  QAction* action_;
};

}  // namespace

LinkCommands::LinkCommands(Editor& editor) : editor_(editor) {
  editor.Connect(QStringLiteral("mnuPageSetTarget"), [this] { SetTarget(); });
  editor.Connect(QStringLiteral("tbTarget"), [this] { SetTarget(); });
  editor.Connect(QStringLiteral("mnuFileFileTarget"), [this] { FileTarget(); });
  editor.Connect(QStringLiteral("mnuFileWebTarget"), [this] { FileWeb(); });
  if (QAction* link =
          editor.Connect(QStringLiteral("mnuInsertLinkToTarget"), [this] { InsertLink(); })) {
    new LinkKeyFirst(&editor.Web(), link, &editor);
  }
  editor.Connect(QStringLiteral("tbLink"), [this] { InsertLink(); });
  editor.Connect(QStringLiteral("mnuInsertRemoveLink"), [this] { InsertDelete(); });
  editor.Connect(QStringLiteral("tbUnlink"), [this] { InsertDelete(); });
  editor.Connect(QStringLiteral("mnuInsertPicture"), [this] { InsertImg(); });
  editor.Connect(QStringLiteral("mnuInsertWebLink"), [this] { InsertWeb(); });
  // The menus around them (and the edit state, for the toolbar's buttons) decide when these
  // can be used.
  for (const char* name :
       {"mnuPageSetTarget", "mnuFileFileTarget", "mnuFileWebTarget", "mnuInsertLinkToTarget",
        "mnuInsertRemoveLink", "mnuInsertPicture", "mnuInsertWebLink"}) {
    editor.Host().EnableCommand(editor.Host().Command(QString::fromLatin1(name)), true);
  }
}

void LinkCommands::SetTarget() {
  EditorHost& host = editor_.Host();
  QString& target = host.LinkTarget();
  target = host.GetThisPage();
  // An earlier target is gone either way.
  if (target.isEmpty()) ShowWarning(FromCp1252(kNoCurrentPage));
  host.ShowTarget();
}

void LinkCommands::FileTarget() {
  QString file;
  if (!ShowOpenDialog(&file, editor_.Host().Controls().window, Text(kTargetFileFilter),
                      Text(kTargetDialogTitle))) {
    return;
  }
  editor_.Host().LinkTarget() = file;
  ShowInfo(Text(kTargetSetHeading) + file);
}

QString LinkCommands::AskWebLocation() {
  EnterURL dialog(editor_.Host().Controls().window);
  dialog.exec();
  const QString reply = dialog.Reply();
  editor_.Host().SetDialogText(reply, QString());
  return reply;
}

void LinkCommands::FileWeb() {
  const QString location = AskWebLocation();
  switch (ClassifyUrlAnswer(location.toStdString())) {
    case UrlAnswer::kCancelled:
      return;
    case UrlAnswer::kEmpty:
      ShowWarning(Text(kNoWebLocation));
      return;
    case UrlAnswer::kLocation:
      break;
  }
  if (IsScriptAddress(location.toStdString())) {
    ShowWarning(Text(kNotWebLocation) + location);
    return;
  }
  editor_.Host().LinkTarget() = location;
  ShowInfo(Text(kTargetSetHeading) + location);
}

void LinkCommands::InsertLink() {
  const QString target = editor_.Host().LinkTarget();
  if (target.isEmpty()) {
    ShowWarning(Text(kNoTarget));
    return;
  }
  editor_.Web().ExecCommand(QStringLiteral("CreateLink"), target);
}

void LinkCommands::InsertDelete() {
  editor_.Web().ExecCommand(QStringLiteral("Unlink"), editor_.Host().LinkTarget());
}

void LinkCommands::InsertImg() {
  const std::optional<PictureChoice> choice = AskPicture(editor_.Host().Controls().window);
  if (!choice) return;
  const std::string file = ToPath(choice->file);
  const std::string data_dir = editor_.Host().NotebookDir();
  std::string source;
  if (choice->copy && !data_dir.empty()) {
    // The copy in the notebook, linked relative to it: the page keeps its picture when the
    // original moves or the notebook goes elsewhere.
    try {
      source = StorePicture(data_dir, file);
    } catch (const std::exception& e) {
      ShowWarning(Text(kPictureNotCopied) + QString::fromStdString(e.what()));
      return;
    }
  } else {
    // The page refers to the file where it is; the view loads it through a "file:" address.
    source = PictureSource(file);
  }
  editor_.Web().ExecCommand(QStringLiteral("InsertImage"), QString::fromStdString(source));
}

void LinkCommands::InsertWeb() {
  const QString location = AskWebLocation();
  switch (ClassifyUrlAnswer(location.toStdString())) {
    case UrlAnswer::kCancelled:
      return;
    case UrlAnswer::kEmpty:
      ShowWarning(Text(kNoWebLocation));
      return;
    case UrlAnswer::kLocation:
      break;
  }
  const std::string address = WebLinkAddress(location.toStdString());
  // "javascript://" has its "//" and would stay as typed.
  if (IsScriptAddress(address)) {
    ShowWarning(Text(kNotWebLocation) + location);
    return;
  }
  QString& target = editor_.Host().LinkTarget();
  target = QString::fromStdString(address);
  editor_.Web().ExecCommand(QStringLiteral("CreateLink"), target);
}

}  // namespace quor
