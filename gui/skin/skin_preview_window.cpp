/*
 * Shows one skin's controls in a bare window and fills them with fixed sample data. The window
 * owns the skin object, which draws the background and hands out the controls that the other
 * methods fill. FillSampleContent writes captions, pictures, ranges and list entries and ends by
 * feeding the oscilloscope once. ShowActiveSession then switches some of those same controls on,
 * so it belongs after FillSampleContent.
 */
#include "gui/skin/skin_preview_window.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

namespace vocilex {
namespace {

// Small emblems standing in for the effect pictures the program shows.
QImage Emblem(int kind) {
  QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2E, 0x33, 0x3D));
  p.drawRoundedRect(QRectF(0.5, 0.5, 47, 47), 10, 10);
  const QColor accent(0x2F, 0xC6, 0xB4);
  p.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (kind == 0) {  // a robot head
    p.drawRoundedRect(QRectF(13, 15, 22, 20), 4, 4);
    p.drawLine(QPointF(24, 15), QPointF(24, 10));
    p.drawPoint(QPointF(24, 9));
    p.setBrush(accent);
    p.drawEllipse(QPointF(19.5, 23), 2, 2);
    p.drawEllipse(QPointF(28.5, 23), 2, 2);
    p.drawLine(QPointF(19, 30), QPointF(29, 30));
  } else if (kind == 1) {  // a deep wave
    QPainterPath wave;
    for (int x = 0; x <= 30; ++x) {
      // x / 30.0 runs from 0 to 1, which makes exactly one sine period across 30 pixels: the curve
      // starts at height 24, swings 9 pixels to each side and is back at 24 at the right end.
      const QPointF point(9 + x, 24 + 9 * std::sin(x / 30.0 * 2 * M_PI));
      if (x == 0)
        wave.moveTo(point);
      else
        wave.lineTo(point);
    }
    p.drawPath(wave);
  } else {  // an echo
    // The three boxes share the centre (24, 24): 12 by 20, 24 by 28 and 36 by 36. QPainter counts
    // angles in sixteenths of a degree, so each arc spans -50 to 50 degrees and opens towards the
    // dot on the left.
    for (int r = 0; r < 3; ++r)
      p.drawArc(QRectF(10 - r * 6 + 8, 14 - r * 4, 12 + r * 12, 20 + r * 8), -50 * 16, 100 * 16);
    p.setBrush(accent);
    p.drawEllipse(QPointF(16, 24), 3, 3);
  }
  return image;
}

}  // namespace

// The QWidget base is constructed before the member, so the skin receives a usable parent.
SkinPreviewWindow::SkinPreviewWindow() : skin_(this) {
  setWindowFlags(Qt::FramelessWindowHint);
  // Qt no longer clears the window before a paint event, so paintEvent has to cover the whole area
  // itself; that is why it falls back to a plain fill when the skin paints no background.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SkinPreviewWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!skin_.PaintBackground(painter)) painter.fillRect(rect(), palette().window());
}

void SkinPreviewWindow::FillSampleContent() {
  MainWindowControls& c = Controls();
  const char* effects[] = {"Robot", "Deep voice", "Echo hall"};
  const char* sounds[] = {"Rain", "Café", "Crowd"};
  const int volumes[] = {30, 65, 10};
  for (int i = 0; i < 3; ++i) {
    c.effectRadios[i]->SetCaption(QString::fromUtf8(effects[i]));
    c.effectPictures[i]->SetPicture(Emblem(i));
    c.soundRadios[i]->SetCaption(QString::fromUtf8(sounds[i]));
    c.soundSliders[i]->SetRange(0, 100);
    c.soundSliders[i]->SetPos(volumes[i]);
  }
  c.monitorLevel->SetRange(0, 100);
  c.monitorLevel->SetPos(70);
  for (const char* name : {"Applause", "Drum roll", "Laugh track", "Air horn", "Sad trombone", "Cheering crowd",
                           "Record scratch", "Cricket chirps"}) {
    c.funSounds->InsertItem(-1, QString::fromUtf8(name));
  }
  FeedScope();
}

void SkinPreviewWindow::FeedScope() {
  MainWindowControls& c = Controls();
  // A vowel-like signal: a few harmonics under a slow envelope.
  std::vector<int16_t> samples(4410);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / 44100.0;
    const double envelope = 0.55 + 0.35 * std::sin(2 * M_PI * 4 * t);
    // The three parts add up to at most 1.75 and the envelope to 0.9, so a sample stays within
    // 12000 * 0.9 * 1.75 = 18900 and fits 16 bits.
    const double voice = std::sin(2 * M_PI * 180 * t) + 0.5 * std::sin(2 * M_PI * 360 * t + 0.3) +
                         0.25 * std::sin(2 * M_PI * 540 * t + 1.1);
    samples[i] = static_cast<int16_t>(std::lround(12000 * envelope * voice));
  }
  // The length is given in bytes, 8820 for the 4410 samples.
  c.oscilloscope->Add(samples.data(), static_cast<uint32_t>(samples.size() * sizeof(int16_t)));
}

void SkinPreviewWindow::ShowActiveSession() {
  MainWindowControls& c = Controls();
  c.effectRadios[1]->SetCheck(1);
  c.soundRadios[0]->SetCheck(1);
  c.monitor->SetCheck(1);
  c.record->SetCheck(1);
  c.onAirLed->SetCheck(1);
  // Rows 2 and 5 come from the names that FillSampleContent inserts.
  c.funSounds->SetItemSel(2, true);
  c.funSounds->SetItemSel(5, true);
}

}  // namespace vocilex
