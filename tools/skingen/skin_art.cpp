/*
 * Paints the skin's pictures with QPainter: the window background, the buttons in their states,
 * the slider thumbs and a rounded window region. RenderBackground comes first, because
 * RenderButton copies the piece of it under a button and lets DrawButton paint over that copy in
 * local coordinates. The small helpers before DrawButton supply the shared boxes, glyphs and state
 * colours. The images have no alpha channel, so whatever should show around rounded corners has to
 * be in the image before the shape is drawn.
 */
#include "tools/skingen/skin_art.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "tools/skingen/skin_palette.h"

namespace vocilex::skingen {
namespace {

QFont Font(int pixels, bool bold, double spacing = 0) {
  QFont font("DejaVu Sans");
  // Sizes are in pixels, not points, so the text keeps its size in the picture whatever the
  // screen's resolution setting.
  font.setPixelSize(pixels);
  font.setBold(bold);
  if (spacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

void RoundedBox(QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& border,
                double width = 1) {
  // A pen is centred on its path, so the path moves in by half the pen width to keep the border
  // inside r: a 2 pixel border runs 1 pixel in and covers the outer 2 pixels. An invalid border
  // colour means no border, but the inset stays.
  const QRectF inner = r.adjusted(width / 2, width / 2, -width / 2, -width / 2);
  p.setPen(border.isValid() ? QPen(border, width) : Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(inner, radius, radius);
}

void Dots(QPainter& p, const QPointF& centre, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(centre.x() + 5.0 * i, centre.y()), 1.6, 1.6);
}

// The predicates overlap on purpose: OnDown is both on and down, OnOver both on and over. The
// disabled states count as neither over nor down.
bool IsOn(State s) { return s == State::On || s == State::OnDown || s == State::OnOver || s == State::OnDisabled; }
bool IsOver(State s) { return s == State::Over || s == State::OnOver; }
bool IsDown(State s) { return s == State::Down || s == State::OnDown; }
bool IsDisabled(State s) { return s == State::Disabled || s == State::OnDisabled; }

// Fill and border of a raised control in a state.
QColor StateFill(const QColor& base, State s) {
  if (IsDown(s)) return Darker(base);
  if (IsOver(s)) return Lighter(base);
  return base;
}

void DrawGear(QPainter& p, const QPointF& c, const QColor& colour) {
  QPainterPath gear;
  constexpr int kTeeth = 8;
  for (int i = 0; i < kTeeth * 2; ++i) {
    // Sixteen segments of 22.5 degrees alternate between tooth tips at radius 7.5 and gaps at 5.6.
    // Segment 0 runs from -11.25 to 11.25 degrees; the next one starts at the same angle on the
    // other radius, so the line to its p0 forms the tooth's flank.
    const double a0 = (i - 0.5) * M_PI / kTeeth, a1 = (i + 0.5) * M_PI / kTeeth;
    const double r = i % 2 == 0 ? 7.5 : 5.6;
    const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
    const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
    if (i == 0)
      gear.moveTo(p0);
    else
      gear.lineTo(p0);
    gear.lineTo(p1);
  }
  gear.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(c, 2.6, 2.6);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // The hole is cut out of the path rather than painted over, so the button's fill shows through
  // it in any state.
  p.drawPath(gear.subtracted(hole));
}

void DrawGlyphText(QPainter& p, const QRectF& r, const QString& text, const QColor& colour, const QFont& font) {
  p.setFont(font);
  p.setPen(colour);
  p.drawText(r, Qt::AlignCenter, text);
}

// The button's own drawing, over the background crop, in its local coordinates.
void DrawButton(QPainter& p, const ButtonSpec& b, State s, const Texts& texts) {
  const QRectF r(0, 0, b.rect.width(), b.rect.height());
  // A pressed button moves its glyph down by one pixel while its box stays in place.
  const double shift = IsDown(s) ? 1 : 0;
  switch (b.look) {
    case Look::EffectCard: {
      const bool on = IsOn(s);
      QColor fill = on ? Mix(kPanel, kAccent, 0.14) : kPanel;
      // Hover and press are applied after the accent tint, so a selected card still reacts to the
      // mouse.
      fill = StateFill(fill, s);
      const QColor border = on ? (IsOver(s) ? kAccentHover : kAccent) : (IsOver(s) ? Lighter(kBorder) : kBorder);
      RoundedBox(p, r, 10, fill, border, on ? 2 : 1);
      // The slot's radio mark at the right.
      const QPointF mark(r.right() - 20, r.center().y() + shift);
      p.setPen(QPen(on ? kAccent : Lighter(kBorder), 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(mark, 7, 7);
      if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(mark, 3.5, 3.5);
      }
      break;
    }
    case Look::SideMenu: {
      // Only buttons taller than 30 pixels get the large corner radius; at exactly 30 it is 6.
      RoundedBox(p, r, b.rect.height() > 30 ? 10 : 6, StateFill(kPanel, s), IsOver(s) ? Lighter(kBorder) : kBorder);
      Dots(p, r.center() + QPointF(0, shift), IsOver(s) || IsDown(s) ? kText : kSecondary);
      break;
    }
    case Look::SoundPill: {
      const bool on = IsOn(s);
      const QColor fill = StateFill(on ? Mix(kRaised, kAccent, 0.22) : kRaised, s);
      RoundedBox(p, r, 8, fill, on ? kAccent : (IsOver(s) ? Lighter(kBorder) : kBorder), on ? 1.5 : 1);
      break;
    }
    case Look::PushText:
    case Look::IconOptions:
    case Look::IconHelp: {
      RoundedBox(p, r, 8, StateFill(kRaised, s), IsOver(s) ? Lighter(kBorder) : kBorder);
      const QColor glyph = IsOver(s) || IsDown(s) ? Qt::white : kText;
      if (b.look == Look::PushText) {
        p.setPen(Qt::NoPen);
        p.setBrush(glyph);
        p.drawRoundedRect(QRectF(13, r.center().y() - 5 + shift, 10, 10), 2, 2);
      } else if (b.look == Look::IconOptions) {
        DrawGear(p, r.center() + QPointF(0, shift), glyph);
      } else {
        p.setPen(QPen(glyph, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.center() + QPointF(0, shift), 8.5, 8.5);
        DrawGlyphText(p, r.translated(0, shift + 0.5), "?", glyph, Font(12, true));
      }
      break;
    }
    case Look::TitleAbout:
    case Look::TitleMinimize:
    case Look::TitleExit: {
      const bool exit = b.look == Look::TitleExit;
      // At rest these buttons draw no box, so the title strip from the background crop stays
      // visible behind the glyph.
      if (IsOver(s) || IsDown(s)) {
        const QColor fill = exit ? (IsDown(s) ? Darker(kRecord) : kRecord) : StateFill(kRaised, s);
        RoundedBox(p, r, 7, fill, QColor());
      }
      const QColor glyph = IsOver(s) || IsDown(s) ? Qt::white : kSecondary;
      const QPointF c = r.center() + QPointF(0, shift);
      p.setPen(QPen(glyph, 1.6, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      if (exit) {
        p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
        p.drawLine(c + QPointF(-4.5, 4.5), c + QPointF(4.5, -4.5));
      } else if (b.look == Look::TitleMinimize) {
        p.drawLine(c + QPointF(-5, 4), c + QPointF(5, 4));
      } else {
        p.drawEllipse(c, 7.5, 7.5);
        // A short stem and the dot above it form the letter i inside the circle.
        p.drawLine(c + QPointF(0, -0.5), c + QPointF(0, 3.5));
        p.setPen(Qt::NoPen);
        p.setBrush(glyph);
        p.drawEllipse(c + QPointF(0, -3.3), 1.1, 1.1);
      }
      break;
    }
    case Look::ToggleMonitor: {
      const bool on = IsOn(s);
      RoundedBox(p, r, 8, StateFill(kRaised, s), IsOver(s) ? Lighter(kBorder) : kBorder);
      // The track spans x 11 to 37, which puts the knob's centre at 30 when on and at 18 when off.
      // Its radius of 5 in a track 14 high leaves 2 pixels all round.
      const QRectF track(11, r.center().y() - 7 + shift, 26, 14);
      p.setPen(Qt::NoPen);
      p.setBrush(on ? (IsOver(s) ? kAccentHover : kAccent) : kBorder);
      p.drawRoundedRect(track, 7, 7);
      p.setBrush(on ? Qt::white : kSecondary);
      p.drawEllipse(QPointF(on ? track.right() - 7 : track.left() + 7, track.center().y()), 5, 5);
      break;
    }
    case Look::ToggleRecord: {
      const bool on = IsOn(s);
      const QColor fill = on ? StateFill(kRecord, s) : StateFill(kRaised, s);
      RoundedBox(p, r, 8, fill, on ? QColor() : (IsOver(s) ? Lighter(kBorder) : kBorder));
      p.setPen(Qt::NoPen);
      // The colours swap with the state: a red dot on a neutral box when off, a white dot on a red
      // box when on.
      p.setBrush(on ? Qt::white : kRecord);
      p.drawEllipse(QPointF(18, r.center().y() + shift), 5, 5);
      break;
    }
    case Look::OnAirLed: {
      const bool lit = IsOn(s);
      const QPointF dot(12, r.center().y());
      if (lit) {
        RoundedBox(p, r, 11, Mix(kWindow, kOnAir, 0.14), Mix(kWindow, kOnAir, 0.55));
        QRadialGradient glow(dot, 9);
        // The glow keeps one colour and only fades its alpha from 200 to 0, so it blends into the
        // tinted box without a visible edge.
        glow.setColorAt(0, QColor(kOnAir.red(), kOnAir.green(), kOnAir.blue(), 200));
        glow.setColorAt(1, QColor(kOnAir.red(), kOnAir.green(), kOnAir.blue(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(dot, 9, 9);
      } else {
        RoundedBox(p, r, 11, kPanel, kBorder);
      }
      p.setPen(Qt::NoPen);
      p.setBrush(lit ? kOnAir : QColor(0x4A, 0x50, 0x5C));
      p.drawEllipse(dot, 4, 4);
      p.setFont(Font(10, true, 1.0));
      p.setPen(lit ? kText : kSecondary);
      // The text starts at x 22, just clear of the glow, which reaches 12 + 9 = 21.
      p.drawText(r.adjusted(22, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, texts.onAir);
      return;  // the light never dims: it is always disabled
    }
    case Look::RowMenu: {
      p.fillRect(r, kRaised);
      RoundedBox(p, r.adjusted(3, 3, -3, -3), 5, IsOver(s) || IsDown(s) ? Lighter(kBorder) : kBorder, QColor());
      Dots(p, r.center() + QPointF(0, shift), IsOver(s) || IsDown(s) ? QColor(Qt::white) : kText);
      break;
    }
  }
}

}  // namespace

QImage RenderBackground(const Texts& texts) {
  QImage image(kWindowWidth, kWindowHeight, QImage::Format_RGB32);
  // The area outside the rounded window box keeps this colour.
  image.fill(kBorder);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  RoundedBox(p, QRectF(0, 0, kWindowWidth, kWindowHeight), kWindowRadius, kWindow, kBorder);

  // Title strip: the mark (a microphone with a wave) and the name.
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawRoundedRect(QRectF(19, 11, 9, 14), 4.5, 4.5);
  p.setPen(QPen(kAccent, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From 200
  // over 140 degrees is the lower curve, a cup under the microphone; its lowest point is y 29,
  // where the stem below begins.
  p.drawArc(QRectF(15.5, 13, 16, 16), 200 * 16, 140 * 16);
  p.drawLine(QPointF(23.5, 29), QPointF(23.5, 32));
  p.setPen(QPen(kAccentHover, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(28, 12, 10, 14), -50 * 16, 100 * 16);
  p.drawArc(QRectF(28, 8, 16, 22), -45 * 16, 90 * 16);
  p.setFont(Font(16, true));
  p.setPen(kText);
  p.drawText(QRectF(50, 8, 160, 28), Qt::AlignVCenter | Qt::AlignLeft, "Vocilex");
  p.setPen(QPen(QColor(0x26, 0x2A, 0x32), 1));
  // A one pixel line centred on 43.5 fills row 43 exactly. On a whole coordinate antialiasing
  // would spread it over two rows at half strength.
  p.drawLine(QPointF(1, 43.5), QPointF(kWindowWidth - 1, 43.5));

  // Section labels.
  p.setFont(Font(10, true, 1.2));
  p.setPen(kSecondary);
  // With a point instead of a rectangle, y is the text's baseline, not its top.
  p.drawText(QPointF(18, 64), texts.effects);
  p.drawText(QPointF(kColumnX[0] + 2, 64), texts.background);
  p.drawText(QPointF(kFunPanel.left() + 2, 64), texts.funSounds);

  // Background-sound columns with their slider tracks and scale marks.
  for (int i = 0; i < 3; ++i) {
    RoundedBox(p, QRectF(kColumnX[i], 70, kColumnWidth, 260), 10, kPanel, kRaised);
    const QRect slider = SliderRect(i);
    // QRect::center() gives a whole pixel, and the half moves to that pixel's middle: left 10 and
    // width 21 give 20, so cx is 20.5, the exact centre.
    const double cx = slider.center().x() + 0.5;
    p.setPen(Qt::NoPen);
    p.setBrush(kRaised);
    p.drawRoundedRect(QRectF(cx - 3, slider.top() + 7, 6, slider.height() - 14), 3, 3);
    p.setPen(QPen(kBorder, 1));
    for (int t = 0; t <= 10; ++t) {
      // Eleven marks run from the first to the last pixel row of the track, which itself ends 7
      // pixels short of the slider's ends. A height of 215 puts them 20 pixels apart, from top +
      // 7.5 to top + 207.5.
      const double y = slider.top() + 7 + (slider.height() - 15) * t / 10.0 + 0.5;
      const double len = t % 5 == 0 ? 6 : 3;
      p.drawLine(QPointF(slider.left() - 4 - len, y), QPointF(slider.left() - 4, y));
      // QRect::right() is the last pixel inside, one less than the edge, so 5 here leaves the same
      // 4 pixel distance as on the left.
      p.drawLine(QPointF(slider.right() + 5, y), QPointF(slider.right() + 5 + len, y));
    }
  }

  // Fun-sound list panel.
  RoundedBox(p, QRectF(kFunPanel), 10, kPanel, kRaised);

  // Bottom strip: separator, scope frame, monitor level track.
  p.setPen(QPen(QColor(0x26, 0x2A, 0x32), 1));
  p.drawLine(QPointF(1, 338.5), QPointF(kWindowWidth - 1, 338.5));
  // The frame is one pixel larger on each side, so its border lies around the scope's rectangle
  // and takes nothing from it.
  RoundedBox(p, QRectF(ScopeRect(texts.language).adjusted(-1, -1, 1, 1)), 9, kScopeFill, kRaised);
  p.setPen(Qt::NoPen);
  p.setBrush(kRaised);
  p.drawRoundedRect(
      QRectF(MonitorLevelRect(texts.language).left() + 7, MonitorLevelRect(texts.language).center().y() - 2 + 0.5,
             MonitorLevelRect(texts.language).width() - 14, 4),
      2, 2);
  return image;
}

QImage RenderButton(const ButtonSpec& button, State state, const QImage& background, const Texts& texts) {
  const QRect where = button.rect;
  // A RowMenu button is not cut from the window background: it uses only the size of its rectangle
  // and starts from a plain kRaised surface.
  QImage under = button.look == Look::RowMenu ? QImage(where.size(), QImage::Format_RGB32)
                                              : background.copy(where).convertToFormat(QImage::Format_RGB32);
  if (button.look == Look::RowMenu) under.fill(kRaised);
  // QImage shares its pixels until one copy is painted on, so under stays unpainted and can serve
  // again as the base of the disabled picture.
  QImage image = under;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Disabled states are the normal ones at 40 % over what lies beneath.
  if (IsDisabled(state) && button.look != Look::OnAirLed) {
    // The whole button is painted first and then blended in one go. Lowering the opacity for each
    // shape instead would let overlapping shapes show through one another. A channel of 200 over
    // 50 becomes 0.4 * 200 + 0.6 * 50 = 110.
    QImage normal = under;
    {
      // The inner block ends this painter before the finished picture is drawn into the other
      // image.
      QPainter q(&normal);
      q.setRenderHint(QPainter::Antialiasing);
      DrawButton(q, button, state == State::OnDisabled ? State::On : State::Up, texts);
    }
    p.setOpacity(0.4);
    p.drawImage(0, 0, normal);
    return image;
  }
  DrawButton(p, button, state, texts);
  return image;
}

QImage RenderThumb(bool vertical, const QColor& under) {
  const QSize size = vertical ? kVerticalThumb : kHorizontalThumb;
  QImage image(size, QImage::Format_RGB32);
  // The corners outside the rounded thumb keep this colour, so it has to match the surface the
  // thumb lies on.
  image.fill(under);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  RoundedBox(p, QRectF(0, 0, size.width(), size.height()), 4, kText, QColor(0x15, 0x18, 0x1D));
  p.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap));
  // The grip line runs across the direction of travel: level on a vertical slider's thumb, upright
  // on a horizontal one's.
  if (vertical) {
    p.drawLine(QPointF(7, size.height() / 2.0), QPointF(size.width() - 7, size.height() / 2.0));
  } else {
    p.drawLine(QPointF(size.width() / 2.0, 6), QPointF(size.width() / 2.0, size.height() - 6));
  }
  return image;
}

QRegion RoundedRegion(const QRect& rect, int radius) {
  QBitmap mask(rect.size());
  mask.fill(Qt::color0);
  QPainter p(&mask);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::color1);
  // Drawn at the origin, so the region is relative to the rectangle's own corner and its position
  // is not included. Pixels set to color1 belong to the region; the bitmap has one bit per pixel,
  // so the corners are hard steps.
  p.drawRoundedRect(QRect(QPoint(0, 0), rect.size()), radius, radius);
  // The painter has to finish before the bitmap is read to build the region.
  p.end();
  return QRegion(mask);
}

}  // namespace vocilex::skingen
