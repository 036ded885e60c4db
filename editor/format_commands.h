// The formatting commands: the toolbar's formatting buttons and the Format and Insert menus'
// entries that work on the page's selection (bold to justify, text colour, highlight,
// subscript and superscript, remove formatting, absolute position, line break, date, date and
// time). What each runs is the table of editor/core/format_rules.h.
#ifndef QUOR_EDITOR_FORMAT_COMMANDS_H_
#define QUOR_EDITOR_FORMAT_COMMANDS_H_

#include <QString>

#include "editor/core/format_rules.h"

class QDateTime;

namespace quor {

class Editor;

class FormatCommands {
 public:
  explicit FormatCommands(Editor& editor);

  // The texts Insert > Date and Insert > Date And Time put in at `now`, in the user's locale.
  static QString DateInsertText(const QDateTime& now, bool with_time);

 private:
  void Run(const FormatCommand& command);
  void TextColor();
  void AbsolutePosition();

  Editor& editor_;
};

}  // namespace quor

#endif  // QUOR_EDITOR_FORMAT_COMMANDS_H_
