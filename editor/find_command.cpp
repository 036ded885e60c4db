#include "editor/find_command.h"

#include "editor/editor.h"
#include "editor/frmfind.h"

namespace quor {

FindCommand::FindCommand(Editor& editor) : editor_(editor) {
  // Usable whenever the Search menu is: on any page the view shows, not while editing.
  editor.Host().EnableCommand(
      editor.Connect(QStringLiteral("mnuSearchFind"), [this] { EditFind(); }), true);
}

void FindCommand::EditFind() {
  EditorHost& host = editor_.Host();
  frmFind dialog(editor_.Web(), host.LastFindText(), host.Controls().window);
  dialog.exec();
}

}  // namespace quor
