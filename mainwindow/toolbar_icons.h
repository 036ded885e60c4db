// The pictures of the main window's toolbar buttons: the desktop icon theme's where it has them,
// else painted at run time, so that the program needs no icon theme. Picture numbers follow the
// toolbar's image list: 1 and 16 the released and pressed "Edit" button, 2 to 15 bold, italic,
// underline, colour, numbers, bullets, outdent, indent, left, centre, right, link, unlink, target,
// 17 "Search".
#pragma once

#include <QIcon>

namespace quor {

constexpr int kToolbarPictureCount = 17;

// The picture with the given number (1 to 17); a null icon for any other number.
QIcon ToolbarPicture(int number);

}  // namespace quor
