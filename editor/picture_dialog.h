// Insert > Picture's question: which picture, and whether to copy it into the notebook (the
// check box "Copy the picture into the notebook" under the file list, on at first and then as
// the user last left it, kept in the user's configuration beside DataDir).
#ifndef QUOR_EDITOR_PICTURE_DIALOG_H_
#define QUOR_EDITOR_PICTURE_DIALOG_H_

#include <QString>
#include <optional>

class QWidget;

namespace quor {

struct PictureChoice {
  QString file;
  bool copy = true;
};

// Shows the open-file dialog for a picture with the check box; nothing for a cancel. With the
// file dialog seam set (tests), the seam answers the file and the setting gives the check box.
std::optional<PictureChoice> AskPicture(QWidget* parent);

// The remembered state of the check box.
bool CopyPicturesSetting();
void SetCopyPicturesSetting(bool copy);

}  // namespace quor

#endif  // QUOR_EDITOR_PICTURE_DIALOG_H_
