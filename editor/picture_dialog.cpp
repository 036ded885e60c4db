/*
 * Asks the user for a picture file and whether to copy it, and remembers that check box in the
 * user settings. CopyPicturesSetting reads the remembered value, which is true until something is
 * stored, and SetCopyPicturesSetting stores it. AskPicture reads the setting to preset the check
 * box and writes it back only after a picture is accepted. When the file dialog seam is set, the
 * seam picks the file and the stored setting becomes the copy flag unchanged.
 */
#include "editor/picture_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QSettings>

#include "editor/core/links.h"
#include "mainwindow/quorw.h"
#include "pictures/core/picture_store.h"

namespace quor {
namespace {

// Each call builds a new QSettings on the same organization and application names, so reads and
// writes share one store.
QSettings UserSettings() {
  return QSettings(QStringLiteral("Quorvane"), QStringLiteral("Quorvane"));
}

}  // namespace

bool CopyPicturesSetting() {
  return UserSettings().value(QString::fromLatin1(kCopyPicturesSetting), true).toBool();
}

void SetCopyPicturesSetting(bool copy) {
  UserSettings().setValue(QString::fromLatin1(kCopyPicturesSetting), copy);
}

std::optional<PictureChoice> AskPicture(QWidget* parent) {
  const QString title = QString::fromUtf8(kPictureDialogTitle);
  const QString filter = QString::fromUtf8(kPictureFilter);
  if (FileDialogSinkSet()) {
    const std::optional<QString> file =
        AskFileName(parent, FileDialogKind::kOpen, QString(), filter, title);
    if (!file) return std::nullopt;
    return PictureChoice{*file, CopyPicturesSetting()};
  }
  // Qt's own dialog, since only it takes a control of ours.
  QFileDialog dialog(parent, title, QString(), QtFileFilter(filter));
  dialog.setObjectName(QStringLiteral("dlgPicture"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The dialog is the check box's parent, so the box lives exactly as long as the dialog does.
  auto* copy = new QCheckBox(QString::fromUtf8(kCopyPictureCaption), &dialog);
  copy->setObjectName(QStringLiteral("chkCopyPicture"));
  copy->setChecked(CopyPicturesSetting());
  // The check box is placed only if the layout is a grid, on a new last row spanning every column.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(copy, grid->rowCount(), 0, 1, grid->columnCount());
  }
  // A cancel or an empty selection returns nothing and leaves the stored setting as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The box's state is remembered only for an accepted choice, so it starts the same way next
  // time.
  SetCopyPicturesSetting(copy->isChecked());
  return PictureChoice{dialog.selectedFiles().first(), copy->isChecked()};
}

}  // namespace quor
