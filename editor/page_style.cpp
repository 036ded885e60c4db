/*
 * Connects the Page > Options, Format > Quick Font and Format > Font entries of an Editor to
 * dialogs and to the browser's editing commands. PageOptions lets frmOptions edit the user
 * settings and then has the host show the page again. The two font methods send the chosen face
 * and size through Browser::ExecCommand. FormatFont's dialog is a replaceable function held in one
 * static slot that SetFontChooser overwrites.
 */
#include "editor/page_style.h"

#include <QFontDialog>

#include "editor/core/page_style.h"
#include "editor/editor.h"
#include "editor/frmfont.h"
#include "editor/frmoptions.h"
#include "mainwindow/browser.h"

namespace quor {
namespace {

// Returns nothing on Cancel, so a cancelled dialog is never mistaken for the default font.
std::optional<QFont> SystemFontDialog(QWidget* parent) {
  bool ok = false;
  // No style or size is preselected: the dialog starts from the application's font.
  const QFont font = QFontDialog::getFont(&ok, QFont(), parent, QStringLiteral("Font"));
  if (!ok) return std::nullopt;
  return font;
}

FontChooser& Chooser() {
  // Starts empty, and an empty chooser makes FormatFont fall back to SystemFontDialog.
  static FontChooser chooser;
  return chooser;
}

}  // namespace

void SetFontChooser(FontChooser chooser) { Chooser() = std::move(chooser); }

PageStyleCommands::PageStyleCommands(Editor& editor) : editor_(editor) {
  // The Page and Format menus as a whole follow the edit state; the entries themselves are
  // usable whenever their menu is.
  for (QAction* action :
       {editor.Connect(QStringLiteral("mnuPageOptions"), [this] { PageOptions(); }),
        editor.Connect(QStringLiteral("mnuFormatQuickFont"), [this] { FormatQuick(); }),
        editor.Connect(QStringLiteral("mnuFormatFont"), [this] { FormatFont(); })}) {
    editor.Host().EnableCommand(action, true);
  }
}

void PageStyleCommands::PageOptions() {
  EditorHost& host = editor_.Host();
  {
    // The dialog is scoped so that it is destroyed before the page is redrawn.
    frmOptions dialog(host.UserSettings(), host.Controls().window);
    dialog.exec();
  }
  // Whatever the button: Reset has already put the defaults in force.
  host.ShowPageAgain();
}

void PageStyleCommands::FormatQuick() {
  EditorHost& host = editor_.Host();
  QString face, size;
  {
    frmFont dialog(host.Controls().window);
    if (dialog.exec() == QDialog::Accepted) {
      face = dialog.Face();
      size = dialog.SizeValue();
    }
  }
  // This runs even on Cancel, when face and size are still empty, so the recorded dialog text is
  // cleared.
  host.SetDialogText(face, size);
  if (face.isEmpty()) return;
  editor_.Web().ExecCommand(QStringLiteral("FontName"), face);
  editor_.Web().ExecCommand(QStringLiteral("FontSize"), size);
}

void PageStyleCommands::FormatFont() {
  QWidget* parent = editor_.Host().Controls().window;
  const std::optional<QFont> font = Chooser() ? Chooser()(parent) : SystemFontDialog(parent);
  if (!font) return;
  Browser& web = editor_.Web();
  // Each step stops at the first command the browser refuses, and the later steps are not applied.
  if (!web.ExecCommand(QStringLiteral("FontName"), font->family())) return;
  const int size = HtmlFontSize(font->pointSizeF());
  if (!web.ExecCommand(QStringLiteral("FontSize"), QString::number(size))) return;
  const bool bold_now = web.QueryCommandState(QStringLiteral("Bold"));
  const bool italic_now = web.QueryCommandState(QStringLiteral("Italic"));
  // Bold and Italic are toggles, so which commands run depends on both the chosen style and the
  // state the selection has now.
  for (const std::string& command :
       FontStyleToggles(font->bold(), bold_now, font->italic(), italic_now)) {
    if (!web.ExecCommand(QString::fromStdString(command))) return;
  }
}

}  // namespace quor
