#include "editor/clipboard_commands.h"

#include <QAction>
#include <string_view>

#include "editor/core/edit_state.h"
#include "editor/editor.h"
#include "mainwindow/browser.h"

namespace quor {

ClipboardCommands::ClipboardCommands(Editor& editor) {
  struct Entry {
    const char* object_name;
    const char* command;
  };
  constexpr Entry kEntries[] = {
      {"mnuEditCut", "Cut"},
      {"mnuEditCopy", "Copy"},
      {"mnuEditPaste", "Paste"},
      {"mnuEditSelectAll", "SelectAll"},
  };
  for (const Entry& entry : kEntries) {
    const QString command = QString::fromLatin1(entry.command);
    editor.Connect(QString::fromLatin1(entry.object_name),
                   [&editor, command] { editor.Web().ExecCommand(command); });
  }
  for (std::string_view name : kAlwaysEnabledCommands) {
    QAction* action = editor.Host().Command(
        QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    editor.Host().EnableCommand(action, true);
  }
}

}  // namespace quor
