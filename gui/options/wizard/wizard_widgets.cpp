/*
 * Builds the labels, sliders and oscilloscope of the wizard pages, and paints the slider marks
 * with QPainter. Each maker hands its new widget to the given parent, which deletes it; with a
 * null parent the caller must.
 */
#include "gui/options/wizard/wizard_widgets.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSlider>

#include "gui/skin/osci.h"

namespace vocilex {
namespace {

constexpr int kOscilloscopeMinimumHeight = 72;
constexpr int kMarkSize = 20;
constexpr qreal kMarkScale = 2.0;  // drawn at twice the size, so the edges stay crisp

// Lines in the secondary text colour on a 20 x 20 grid.
QPixmap DrawMark(LevelMark mark) {
  QPixmap picture(int(kMarkSize * kMarkScale), int(kMarkSize * kMarkScale));
  // A new pixmap's content is undefined, so it is cleared before painting.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(kMarkScale, kMarkScale);
  QPen pen(QColor("#9BA3AE"), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  if (mark == LevelMark::kMicrophone) {
    painter.drawRoundedRect(QRectF(7, 2, 6, 10), 3, 3);
    QPainterPath cradle;
    cradle.moveTo(4.5, 9);
    // The curve's lowest point is y = (9 + 3*16 + 3*16 + 9) / 8 = 14.25, so with the 1.6 wide pen
    // the stem starting at 15 touches it.
    cradle.cubicTo(4.5, 16, 15.5, 16, 15.5, 9);
    painter.drawPath(cradle);
    painter.drawLine(QPointF(10, 15), QPointF(10, 18));
  } else {
    QPainterPath speaker;
    speaker.moveTo(3, 8);
    speaker.lineTo(6, 8);
    speaker.lineTo(10, 4);
    speaker.lineTo(10, 16);
    speaker.lineTo(6, 12);
    speaker.lineTo(3, 12);
    speaker.closeSubpath();
    painter.drawPath(speaker);
    // Qt counts angles in sixteenths of a degree: from -60 over 120 degrees, an arc bulging to the
    // right.
    painter.drawArc(QRectF(9, 6.5, 5, 7), -60 * 16, 120 * 16);
    painter.drawArc(QRectF(9, 3.5, 9, 13), -60 * 16, 120 * 16);
  }
  painter.end();
  // Set only after painting: 40 pixels now show as 20 units. Set earlier, it would scale the
  // painter a second time.
  picture.setDevicePixelRatio(kMarkScale);
  return picture;
}

}  // namespace

QLabel* MakeLevelMark(LevelMark mark, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(DrawMark(mark));
  label->setFixedSize(kMarkSize, kMarkSize);
  return label;
}

QLabel* MakeExplanation(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  return label;
}

QSlider* MakeLevelSlider(QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setRange(0, 100);
  slider->setPageStep(10);
  return slider;
}

OSCI* MakeOscilloscope(QWidget* parent) {
  auto* osci = new OSCI(parent);
  osci->SetColours(QColor("#242830"), QColor("#2FC6B4"));
  osci->setMinimumHeight(kOscilloscopeMinimumHeight);
  return osci;
}

}  // namespace vocilex
