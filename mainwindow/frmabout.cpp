/*
 * Builds the About dialog. Every control is placed from a rectangle given in twips, which the
 * place helper converts to pixels for this widget through TwipsToPixelsX for left and width and
 * TwipsToPixelsY for top and height. The dialog's size is fixed in the same units. paintEvent
 * draws a grey separator over the standard painting, and showEvent centres the dialog on its
 * owner's top-level window just before it appears.
 */
#include "mainwindow/frmabout.h"

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "mainwindow/quorw.h"
#include "mainwindow/twips.h"

namespace quor {

namespace {

// The box's layout in twips: left, top, width, height.
struct TwipRect {
  // These are twip values and are converted to pixels only when a control is placed.
  int x, y, w, h;
};
constexpr int kBoxWidth = 7410;
constexpr int kBoxHeight = 4470;
constexpr TwipRect kIconRect{240, 240, 480, 480};
constexpr TwipRect kTitleRect{1050, 240, 3885, 480};
constexpr TwipRect kVersionRect{1050, 780, 3885, 225};
constexpr TwipRect kDescriptionRect{1050, 1125, 5925, 2250};
constexpr TwipRect kOkRect{5880, 3840, 1140, 345};
// The line sits between the description, whose bottom is 1125 + 2250 = 3375, and the top of OK at
// 3840.
constexpr int kLineY = 3600;
constexpr int kLineLeft = 120;
constexpr int kLineRight = 7230;
constexpr double kLabelPoints = 9.75;
constexpr double kTitlePoints = 12;
// The grey of the separator line is the middle value 0x80 on every channel.
const QColor kLineColor(0x80, 0x80, 0x80);

}  // namespace

// The dialog is modal and blocks its owner until OK or Escape closes it.
frmAbout::frmAbout(QWidget* owner, const QString& program_dir, const QString& data_dir)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kProgramTitle));
  setModal(true);

  // X scaling is used for left and width, and Y scaling for top and height, so that differing
  // horizontal and vertical DPI each apply to the right axis.
  auto place = [this](QWidget* w, const TwipRect& r) {
    w->setGeometry(TwipsToPixelsX(this, r.x), TwipsToPixelsY(this, r.y), TwipsToPixelsX(this, r.w),
                   TwipsToPixelsY(this, r.h));
  };
  QFont label_font(QStringLiteral("Arial"));
  label_font.setPointSizeF(kLabelPoints);

  picIcon = new QLabel(this);
  picIcon->setObjectName(QStringLiteral("picIcon"));
  place(picIcon, kIconRect);
  // The icon is placed before the pixmap is made so that picIcon->size() already holds the pixel
  // size of the 480 by 480 twip box.
  picIcon->setPixmap(ProgramIcon().pixmap(picIcon->size()));

  lblTitle = new QLabel(QString::fromLatin1(kProgramTitle), this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont title_font(QStringLiteral("Arial"));
  title_font.setPointSizeF(kTitlePoints);
  title_font.setBold(true);
  lblTitle->setFont(title_font);
  place(lblTitle, kTitleRect);

  lblVersion = new QLabel(QStringLiteral("Version ") + VersionText(), this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblVersion->setFont(label_font);
  place(lblVersion, kVersionRect);

  const QString crlf = QStringLiteral("\r\n");
  // CRLF pairs split the text into the maker, the web address, and then the labelled program and
  // data locations, with a blank line between groups. The folders are shown exactly as passed in.
  lblDescription =
      new QLabel(QString::fromLatin1(kMakerLine) + crlf + QString::fromLatin1(kMakerWebAddress) +
                     crlf + crlf + QStringLiteral("Program Location:") + crlf + program_dir + crlf +
                     crlf + QStringLiteral("Data Location:") + crlf + data_dir,
                 this);
  lblDescription->setObjectName(QStringLiteral("lblDescription"));
  lblDescription->setFont(label_font);
  lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Selection by mouse lets the user copy the program and data paths.
  lblDescription->setTextInteractionFlags(Qt::TextSelectableByMouse);
  place(lblDescription, kDescriptionRect);

  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  // As the default button, OK is pressed by Enter.
  cmdOK->setDefault(true);
  cmdOK->setAutoDefault(true);
  place(cmdOK, kOkRect);
  // OK is also the cancel button: QDialog maps Escape to reject, which closes the box too.
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

  // The size is fixed last, from the same twip scale as the controls, so the layout keeps its
  // proportions at any DPI.
  setFixedSize(TwipsToPixelsX(this, kBoxWidth), TwipsToPixelsY(this, kBoxHeight));
}

// The base class paints first, so the line is drawn on top of the dialog background.
void frmAbout::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  painter.setPen(kLineColor);
  const int y = TwipsToPixelsY(this, kLineY);
  // At 96 DPI (15 twips per pixel), this draws from x = 8 to 482 at y = 240.
  painter.drawLine(TwipsToPixelsX(this, kLineLeft), y, TwipsToPixelsX(this, kLineRight), y);
}

void frmAbout::showEvent(QShowEvent* event) {
  // Centring happens before the base showEvent, so the dialog first appears already in place.
  // window() centres on the top-level window even when the owner is a child widget.
  if (QWidget* owner = parentWidget()) {
    const QRect area = owner->window()->frameGeometry();
    // rect() is in local coordinates, so subtracting its centre puts the two centres together. For
    // example, an owner centre of (500,400) and a 494 by 298 dialog (centre (246,148)) give
    // move(254,252).
    move(area.center() - rect().center());
  }
  QDialog::showEvent(event);
}

}  // namespace quor
