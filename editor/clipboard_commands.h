// Edit > Cut, Copy, Paste and Select All: the browser's own commands on the page's selection.
// Copy and Select All work on every page, also one that is only being read; Cut and Paste only
// while editing (the edit state switches them).
#ifndef QUOR_EDITOR_CLIPBOARD_COMMANDS_H_
#define QUOR_EDITOR_CLIPBOARD_COMMANDS_H_

namespace quor {

class Editor;

class ClipboardCommands {
 public:
  explicit ClipboardCommands(Editor& editor);
};

}  // namespace quor

#endif  // QUOR_EDITOR_CLIPBOARD_COMMANDS_H_
