/*
 * Builds the toolbar button pictures. ToolbarPicture rejects numbers outside 1 to
 * kToolbarPictureCount and asks ThemeName for a theme name. With a name, the theme's icon is used
 * and a painted picture is the fallback; without one, only the painted picture is used.
 * PaintedPicture has Paint draw on a transparent 32-pixel square. Paint picks the drawing by
 * number, using the helpers Letter, Lines, Arrow and ChainLink. All coordinates assume that 32 by
 * 32 grid.
 */
#include "mainwindow/toolbar_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quor {
namespace {

constexpr int kSize = 32;  // painted large, scaled down by the toolbar

// Draws a 24-pixel serif letter centred in a box two pixels shorter than the square, which lifts
// it one pixel so an underline stays inside.
void Letter(QPainter& p, const QString& text, bool bold, bool italic, bool underline,
            QColor color = Qt::black) {
  QFont font(QStringLiteral("Serif"));
  font.setPixelSize(24);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRect(0, 0, kSize, kSize - 2), Qt::AlignCenter, text);
}

// Four 3-pixel rules at y = 6, 13, 20 and 27, each running from starts[i] to ends[i]. The callers'
// arrays set the alignment: case 10 starts every rule at x 2, and case 12 ends every rule at x 30.
void Lines(QPainter& p, const int (&starts)[4], const int (&ends)[4]) {
  p.setPen(QPen(Qt::black, 3));
  for (int i = 0; i < 4; ++i) {
    const int y = 6 + i * 7;
    p.drawLine(starts[i], y, ends[i], y);
  }
}

// The arrow head is drawn in the left 12 pixels and points right or left. Four rules then fill x
// 16 to 30 at the same rows Lines uses.
void Arrow(QPainter& p, bool right) {
  p.setPen(QPen(QColor(0x20, 0x50, 0xb0), 3));
  if (right) {
    p.drawLine(2, 16, 12, 16);
    p.drawLine(8, 11, 12, 16);
    p.drawLine(8, 21, 12, 16);
  } else {
    p.drawLine(2, 16, 12, 16);
    p.drawLine(6, 11, 2, 16);
    p.drawLine(6, 21, 2, 16);
  }
  p.setPen(QPen(Qt::black, 3));
  for (int i = 0; i < 4; ++i) p.drawLine(16, 6 + i * 7, 30, 6 + i * 7);
}

// Two rounded rectangles that overlap between x 14 and 18. When broken, a second pen adds a
// diagonal stroke from the lower left to the upper right.
void ChainLink(QPainter& p, bool broken) {
  p.setPen(QPen(QColor(0x20, 0x50, 0xb0), 3));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(2, 10, 16, 12), 6, 6);
  p.drawRoundedRect(QRectF(14, 10, 16, 12), 6, 6);
  if (broken) {
    p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 3));
    p.drawLine(6, 28, 26, 4);
  }
}

// A number with no case draws nothing and leaves the pixmap transparent.
void Paint(QPainter& p, int number) {
  switch (number) {
    case 1:
    case 16: {  // the pencil of "Edit"; pressed, it sits on a sunken square
      // The pressed picture differs from picture 1 only by this filled background, drawn before
      // the pencil so the pencil stays on top.
      if (number == 16) p.fillRect(QRect(0, 0, kSize, kSize), QColor(0xd0, 0xd8, 0xe8));
      p.setPen(QPen(Qt::black, 2));
      p.setBrush(QColor(0xf0, 0xc0, 0x30));
      QPainterPath pen;
      pen.moveTo(6, 26);
      pen.lineTo(8, 19);
      pen.lineTo(22, 5);
      pen.lineTo(27, 10);
      pen.lineTo(13, 24);
      pen.closeSubpath();
      p.drawPath(pen);
      break;
    }
    case 2:
      Letter(p, QStringLiteral("B"), true, false, false);
      break;
    case 3:
      Letter(p, QStringLiteral("I"), false, true, false);
      break;
    case 4:
      Letter(p, QStringLiteral("U"), false, false, true);
      break;
    case 5:
      Letter(p, QStringLiteral("A"), true, false, false, QColor(0xc0, 0x20, 0x20));
      // A bar under the letter, from y 27 to 31.
      p.fillRect(QRect(4, 27, 24, 4), QColor(0xc0, 0x20, 0x20));
      break;
    case 6: {  // numbered list
      // Each of the three rows is 10 pixels high: a 9-pixel digit in a 10-pixel box at the left,
      // and a bar from x 12 to 30.
      QFont font;
      font.setPixelSize(9);
      p.setFont(font);
      for (int i = 0; i < 3; ++i) {
        p.drawText(QRect(0, 3 + i * 10, 10, 10), Qt::AlignCenter, QString::number(i + 1));
        p.fillRect(QRect(12, 7 + i * 10, 18, 3), Qt::black);
      }
      break;
    }
    case 7:  // bullets
      p.setBrush(Qt::black);
      for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QRect(2, 5 + i * 10, 6, 6));
        p.fillRect(QRect(12, 7 + i * 10, 18, 3), Qt::black);
      }
      break;
    case 8:
      Arrow(p, false);
      break;
    case 9:
      Arrow(p, true);
      break;
    case 10:
      Lines(p, {2, 2, 2, 2}, {30, 20, 26, 16});
      break;
    case 11:
      Lines(p, {2, 8, 5, 10}, {30, 24, 27, 22});
      break;
    case 12:
      Lines(p, {2, 12, 6, 16}, {30, 30, 30, 30});
      break;
    case 13:
      ChainLink(p, false);
      break;
    case 14:
      ChainLink(p, true);
      break;
    case 15:  // target
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 3));
      p.drawEllipse(QRect(3, 3, 26, 26));
      p.drawEllipse(QRect(10, 10, 12, 12));
      p.setBrush(QColor(0xc0, 0x20, 0x20));
      p.drawEllipse(QRect(14, 14, 4, 4));
      break;
    case 17:  // magnifying glass
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Qt::black, 3));
      p.drawEllipse(QRect(4, 4, 17, 17));
      p.setPen(QPen(Qt::black, 5));
      p.drawLine(19, 19, 28, 28);
      break;
    default:
      break;
  }
}

// The desktop icon theme's names for the pictures it has; the others are always painted.
const char* ThemeName(int number) {
  // Numbers 1, 14, 15 and 16 have no name here, so they are always painted.
  switch (number) {
    case 2:
      return "format-text-bold";
    case 3:
      return "format-text-italic";
    case 4:
      return "format-text-underline";
    case 5:
      return "format-text-color";
    case 6:
      return "format-list-ordered";
    case 7:
      return "format-list-unordered";
    case 8:
      return "format-indent-less";
    case 9:
      return "format-indent-more";
    case 10:
      return "format-justify-left";
    case 11:
      return "format-justify-center";
    case 12:
      return "format-justify-right";
    case 13:
      return "insert-link";
    case 17:
      return "edit-find";
    default:
      return nullptr;
  }
}

QIcon PaintedPicture(int number) {
  QPixmap pixmap(kSize, kSize);
  // The transparent fill is needed because a new QPixmap's contents are undefined.
  pixmap.fill(Qt::transparent);
  {
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    Paint(p, number);
  }
  return QIcon(pixmap);
}

}  // namespace

QIcon ToolbarPicture(int number) {
  if (number < 1 || number > kToolbarPictureCount) return {};
  const char* name = ThemeName(number);
  // The desktop's own pictures where its theme has them, so the toolbar matches the other
  // programs; the painted ones stand in for the rest and where there is no theme.
  if (name) return QIcon::fromTheme(QString::fromLatin1(name), PaintedPicture(number));
  // The picture has no theme name.
  return PaintedPicture(number);
}

}  // namespace quor
