/*
 * Converts between twips and pixels using the logical DPI of the widget's screen. It falls back to
 * the primary screen, then to 96 DPI when there is no screen at all. At 96 DPI one pixel is 15
 * twips.
 */
#include "mainwindow/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace quor {
namespace {

const QScreen* ScreenOf(const QWidget* widget) {
  const QScreen* screen = widget ? widget->screen() : nullptr;
  return screen ? screen : QGuiApplication::primaryScreen();
}

double DpiX(const QWidget* widget) {
  const QScreen* screen = ScreenOf(widget);
  return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double DpiY(const QWidget* widget) {
  const QScreen* screen = ScreenOf(widget);
  return screen ? screen->logicalDotsPerInchY() : 96.0;
}

}  // namespace

int TwipsToPixelsX(const QWidget* widget, int twips) {
  // Rounds to the nearest pixel. For example, 100 twips at 96 DPI is 6.67, which becomes 7 pixels.
  // Converting back gives 105 twips, so a round trip can change a stored value.
  return static_cast<int>(std::lround(twips * DpiX(widget) / kTwipsPerInch));
}

int TwipsToPixelsY(const QWidget* widget, int twips) {
  return static_cast<int>(std::lround(twips * DpiY(widget) / kTwipsPerInch));
}

int PixelsToTwipsX(const QWidget* widget, int pixels) {
  return static_cast<int>(std::lround(pixels * kTwipsPerInch / DpiX(widget)));
}

int PixelsToTwipsY(const QWidget* widget, int pixels) {
  return static_cast<int>(std::lround(pixels * kTwipsPerInch / DpiY(widget)));
}

}  // namespace quor
