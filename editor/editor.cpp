// Edit mode and writing a page back.
#include "editor/editor.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "editor/clipboard_commands.h"
#include "editor/links.h"
#include "editor/format_commands.h"
#include "editor/core/edit_state.h"
#include "editor/core/safe_html.h"
#include "pictures/core/picture_store.h"
#include "editor/core/save_page.h"
#include "editor/tables.h"
#include "editor/find_command.h"
#include "editor/page_style.h"
#include "editor/spell_check.h"
#include "mainwindow/browser.h"
#include "mainwindow/qt_text.h"
#include "mainwindow/quorw.h"
#include "mainwindow/toolbar_icons.h"
#include "store/quordb.h"

namespace quor {
namespace {

constexpr int kPageDatabase = 2;

QString Name(std::string_view name) {
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

Editor::Editor(EditorHost& host, QObject* parent) : QObject(parent), host_(host) {
  Connect(QString::fromLatin1(kHereCommand), [this] { EditOn(); });
  Connect(QString::fromLatin1(kDoneCommand), [this] { EditDone(); });
  Connect(QString::fromLatin1(kUndoCommand), [this] { EditUndo(); });
  Connect(QString::fromLatin1(kRedoCommand), [this] { EditRedo(); });
  if (QAction* button = host_.Command(QStringLiteral("tb") + QString::fromLatin1(kEditButtonKey))) {
    host_.CommandBuilt(button);
    // A two-state button: the click has already toggled it when this runs.
    connect(button, &QAction::triggered, this, &Editor::OnEditButton);
  }
  const EditorControls controls = host_.Controls();
  connect(controls.Web1, &Browser::GotFocus, this, [this] { BrowserHadFocus = true; });
  controls.txtTitle->installEventFilter(this);
  clipboard_ = std::make_unique<ClipboardCommands>(*this);
  links_ = std::make_unique<LinkCommands>(*this);
  format_ = std::make_unique<FormatCommands>(*this);
  tables_ = std::make_unique<TableCommands>(*this);
  page_style_ = std::make_unique<PageStyleCommands>(*this);
  find_ = std::make_unique<FindCommand>(*this);
  spelling_ = std::make_unique<SpellCheck>(*this);
}

Editor::~Editor() = default;

QAction* Editor::Connect(const QString& object_name, std::function<void()> handler) {
  QAction* action = host_.Command(object_name);
  if (!action) return nullptr;
  connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
  host_.CommandBuilt(action);
  return action;
}

// --- Edit state -------------------------------------------------------------------------------

void Editor::EnableEditButtons() {
  for (const auto& [key, action] : host_.ToolbarButtons()) {
    host_.EnableCommand(action, ToolbarButtonEnabled(key.toStdString(), true));
  }
  host_.LetEventsRun();
}

void Editor::DisableEditButtons() {
  for (const auto& [key, action] : host_.ToolbarButtons()) {
    host_.EnableCommand(action, ToolbarButtonEnabled(key.toStdString(), false));
  }
  host_.LetEventsRun();
}

void Editor::ChangeEditState(int state) {
  EditVariables v = host_.Variables();
  if (state == v.EditState) return;
  const std::optional<EditStateSettings> settings = EditStateTable(state);
  if (!settings) return;
  v.EditState = state;
  const EditStateSettings& s = *settings;
  const EditorControls c = host_.Controls();

  if (s.format_buttons) {
    EnableEditButtons();
  } else {
    DisableEditButtons();
  }
  // The buttons' switch lets events run, and they may have shown another page meanwhile.
  host_.ChainButtons(ChainButtonsFollowChain(s, v.PageSource));

  for (std::string_view menu : kLeaveMenus) host_.EnableMenu(Name(menu), s.leave_commands);
  c.cmdHome->setEnabled(s.leave_commands);
  // Back also needs a page to go back to, which Go > Back tells.
  QAction* go_back = host_.Command(QStringLiteral("mnuGoBack"));
  c.cmdBack->setEnabled(s.leave_commands && go_back && go_back->isEnabled());
  c.txtSearch->setEnabled(s.leave_commands);
  for (std::string_view menu : kEditMenus) host_.EnableMenu(Name(menu), s.edit_commands);
  for (std::string_view name : kEditingCommands) {
    host_.EnableCommand(host_.Command(Name(name)), s.edit_commands);
  }

  QAction* edit_button = host_.Command(QStringLiteral("tb") + QString::fromLatin1(kEditButtonKey));
  host_.EnableCommand(edit_button, s.edit_button_enabled);
  host_.EnableCommand(host_.Command(QString::fromLatin1(kHereCommand)), s.here);
  host_.EnableCommand(host_.Command(QString::fromLatin1(kDoneCommand)), s.done);
  if (edit_button) {
    if (edit_button->isChecked() != s.edit_button_pressed) {
      const QSignalBlocker block(edit_button);
      edit_button->setChecked(s.edit_button_pressed);
    }
    edit_button->setIcon(ToolbarPicture(s.edit_button_picture));
  }
  c.txtTitle->setReadOnly(!s.title_editable);
}

void Editor::ShowEditButton() {
  QAction* edit_button = host_.Command(QStringLiteral("tb") + QString::fromLatin1(kEditButtonKey));
  if (!edit_button) return;
  const bool editing = host_.Variables().EditState == kEditEditing;
  if (edit_button->isChecked() != editing) {
    const QSignalBlocker block(edit_button);
    edit_button->setChecked(editing);
  }
}

void Editor::OnEditButton(bool pressed) {
  if (pressed) {
    EditOn();
  } else {
    EditDone();
  }
  // A refused switch leaves the button as the state is.
  ShowEditButton();
}

// --- Edit mode --------------------------------------------------------------------------------

void Editor::EditOn() {
  EditVariables v = host_.Variables();
  if (v.PageSource != kPageDatabase) {
    ShowError(QStringLiteral("Cannot edit this page.\r\nEditOn: PageSource=%1").arg(v.PageSource));
    return;
  }
  QuorDB* db = host_.Notebook();
  if (!db || host_.NotebookReadOnly()) return;
  SetDesignMode(true);
  try {
    db->Edit();
  } catch (const QuorError&) {
    // A page that cannot be marked for editing refuses the write at Done, with its message.
  }
  ChangeEditState(kEditEditing);
  // The caret goes into the page, ready for typing.
  Web().SetFocus();
  Web().PlaceCaret();
}

void Editor::EditOff() {
  SetDesignMode(false);
  ChangeEditState(kEditReady);
}

void Editor::SetDesignMode(bool on) {
  Web().SetDesignMode(on);
  if (on) EditPending = true;
  host_.WaitForDocument();
  if (host_.Variables().PageSource != kPageDatabase) return;
  QuorDB* db = host_.Notebook();
  if (!db) return;
  if (db->Key() != StyledKey) {
    host_.AddPageStyle();
    StyledKey = db->Key();
  }
  host_.ShowRecord();
}

bool Editor::EditDone() {
  if (!SaveRec()) {
    ShowEditButton();
    return false;
  }
  EditOff();
  Web().SetFocus();
  return true;
}

bool Editor::FinishEditing() {
  if (host_.Variables().EditState == kEditEditing) return EditDone();
  return SaveRec();
}

void Editor::PageShown() { RedoReady = false; }

void Editor::ForgetEdits() {
  EditPending = false;
  host_.Variables().TitleChanged = false;
}

bool Editor::SaveRec() {
  EditVariables v = host_.Variables();
  const EditorControls c = host_.Controls();
  QuorDB* db = host_.Notebook();

  SavePageInput input;
  input.page_source = v.PageSource;
  input.edit_pending = EditPending;
  input.title_changed = v.TitleChanged;
  input.shown_text = v.ShownText;
  input.shown_title = v.ShownTitle;
  std::string body;
  if (EditPending && v.PageSource == kPageDatabase) {
    body = Web().BodyHtml().toStdString();
    if (Web().LastCallFailed()) {
      // An empty answer is no page: nothing is written and the edits stay pending.
      ShowWarning(QStringLiteral(
          "The page could not be read back from the view, so it has not been stored.\r\n"
          "Your changes are still on the page."));
      return false;
    }
  }
  const std::string title = c.txtTitle->text().toStdString();
  input.body_utf8 = body;
  input.title_utf8 = title;

  SaveDecision decision = DecideSave(input);
  // Pasted HTML is cleaned as it comes in; this keeps anything that slipped past out of the
  // stored page. A clean page passes byte for byte, and a page left unchanged is not written.
  if (decision.text) decision.text = SafeHtml(*decision.text);
  // Pictures kept in the notebook stay linked relative to it, also when the view has made
  // their links whole (a picture copied and pasted within the page).
  if (decision.text && !Host().NotebookDir().empty()) {
    decision.text = RelativePictureLinks(*decision.text, Host().NotebookDir());
  }
  EditPending = false;
  switch (decision.action) {
    case SaveAction::kNothing:
      return true;
    case SaveAction::kNotSavingHtml:
      ShowError(QString::fromLatin1(kNotSavingHtmlPage));
      return true;
    case SaveAction::kWrite:
      break;
  }
  if (!db) return true;

  try {
    db->SetTitle(decision.title);
    if (decision.text) db->SetText(*decision.text);
    db->Update();
  } catch (const QuorError& e) {
    ShowWarning(FromCp1252(e.what()));
    // Nothing was stored: the store's record goes back to the stored page (so that showing it
    // again shows what the notebook holds), while the edits stay in the browser and pending.
    try {
      db->SetTitle(v.ShownTitle);
      db->SetText(v.ShownText);
    } catch (const QuorError&) {
    }
    EditPending = true;
    return false;
  }
  v.TitleChanged = false;

  const int32_t record = db->Key();
  host_.AddToHistory(record, db->Title());
  host_.UpdateWordIndex(SavedPageWordBlock(input, decision, db->Title(), db->Encrypted(), record));
  emit PageSaved(record);
  return true;
}

// --- Undo and Redo of the whole page ----------------------------------------------------------

void Editor::EditUndo() {
  if (host_.Variables().PageSource != kPageDatabase) return;
  if (!AskYesNo(QStringLiteral("Undo all changes to this page?"))) return;
  RedoTitle = host_.Controls().txtTitle->text();
  RedoText = Web().BodyHtml();
  host_.ShowRecord();
  RedoReady = true;
}

void Editor::EditRedo() {
  EditVariables v = host_.Variables();
  if (v.PageSource != kPageDatabase || !RedoReady) return;
  if (!AskYesNo(QStringLiteral("Redo all changes to this page?"))) return;
  Web().SetBodyHtml(RedoText);
  host_.Controls().txtTitle->setText(RedoTitle);
  v.TitleChanged = true;
}

// --- Title box --------------------------------------------------------------------------------

bool Editor::eventFilter(QObject* watched, QEvent* event) {
  const EditorControls c = host_.Controls();
  if (watched == c.txtTitle && event->type() == QEvent::FocusIn) {
    QAction* edit_button =
        host_.Command(QStringLiteral("tb") + QString::fromLatin1(kEditButtonKey));
    if (!edit_button || !edit_button->isChecked()) {
      // Outside edit mode the title cannot be typed into: the focus goes back to the page.
      QTimer::singleShot(0, c.Web1, [web = c.Web1] { web->SetFocus(); });
    } else if (BrowserHadFocus) {
      c.txtHidden->setFocus();
      BrowserHadFocus = false;
      c.txtTitle->setFocus();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quor
