// Page > Options (the notebook's page style), Format > Quick Font and Format > Font.
//
// Page > Options works outside edit mode too: after the dialog a notebook page that is shown is
// shown again at once with the style then in force. The two font commands change the font of
// the selection while editing, through the document's own editing commands.
#ifndef QUOR_EDITOR_PAGE_STYLE_H_
#define QUOR_EDITOR_PAGE_STYLE_H_

#include <QFont>
#include <functional>
#include <optional>

class QWidget;

namespace quor {

class Editor;

// Format > Font's font dialog: the chosen font, or nothing when cancelled. Tests replace it.
using FontChooser = std::function<std::optional<QFont>(QWidget* parent)>;
void SetFontChooser(FontChooser chooser);  // empty: the system's font dialog again

class PageStyleCommands {
 public:
  explicit PageStyleCommands(Editor& editor);

  void PageOptions();
  void FormatQuick();
  void FormatFont();

 private:
  Editor& editor_;
};

}  // namespace quor

#endif  // QUOR_EDITOR_PAGE_STYLE_H_
