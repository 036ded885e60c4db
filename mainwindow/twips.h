// Window geometry is kept in twips (1/1440 inch), in the settings file and in the control layout;
// these turn it into pixels at the resolution of the screen the window is on, and back.
#pragma once

class QWidget;

namespace quor {

constexpr int kTwipsPerInch = 1440;

// Pixels for `twips` horizontally / vertically on the screen of `widget` (the primary screen when
// the widget has none yet). Rounded to the nearest pixel.
int TwipsToPixelsX(const QWidget* widget, int twips);
int TwipsToPixelsY(const QWidget* widget, int twips);

// Twips for `pixels`, rounded to the nearest twip.
int PixelsToTwipsX(const QWidget* widget, int pixels);
int PixelsToTwipsY(const QWidget* widget, int pixels);

}  // namespace quor
