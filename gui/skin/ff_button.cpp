/*
 * Paints a button from one picture per state and turns mouse events into clicks. LoadSkin reads a
 * skin section into the members and ApplySkin hands them to the widget. The mouse handlers then
 * change hover_, pressed_ and checked_ and ask for a repaint, and paintEvent works out the picture
 * and the caption colour from those flags. A click needs a left press and a release, both inside
 * the shape, and its signal goes out once the new state is in place.
 */
#include "gui/skin/ff_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "audio/base/string_cache.h"
#include "gui/skin/skin_parser.h"

namespace vocilex {

// Bit 0x02 is tested first, so it wins: 0x0B is check although it also has bits 0x01 and 0x08,
// 0x09 is radio, and 0x08 alone is push.
ButtonKind ButtonKindFromStyle(unsigned style) {
  const unsigned low = style & 0xFF;
  if (low & 0x02) return ButtonKind::Check;
  if ((low & 0x04) || ((low & 0x01) && (low & 0x08))) return ButtonKind::Radio;
  return ButtonKind::Push;
}

CFFButton::CFFButton(ButtonKind kind, QWidget* parent, unsigned controlId)
    : QWidget(parent), kind_(kind), controlId_(controlId) {
  captionColours_.fill(Qt::black);
  // Without tracking, Qt sends move events only while a button is held, and hover_ would miss the
  // pointer simply passing over.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  faceRect_ = rect();
  ApplyToolTip();
}

bool CFFButton::LoadSkin(CSkinParser& parser, const std::string& section) {
  if (!parser.FindSection(section)) return false;
  x_ = x();
  y_ = y();
  width_ = width();
  height_ = height();
  std::string caption = caption_.toStdString();
  // Alignment and caption bounds go back to their defaults here, while pictures, colours, font and
  // shape keep their earlier values unless the section sets them.
  alignX_ = alignY_ = 0;
  minLeft_ = rightMargin_ = -1;
  int ignored1 = 0, ignored2 = 0;
  while (parser.ReadEntry()) {
    // The || chain stops at the first getter that takes the entry. Two keys can fill one picture:
    // bitmap_up and bitmap_off_up both set kUp.
    parser.GetPositions("position", x_, y_, ignored1, ignored2) || parser.GetSize("size", width_, height_) ||
        parser.GetBitmap("bitmap_up", pictures_[kUp]) || parser.GetBitmap("bitmap_off_up", pictures_[kUp]) ||
        parser.GetBitmap("bitmap_do", pictures_[kDown]) || parser.GetBitmap("bitmap_off_do", pictures_[kDown]) ||
        parser.GetBitmap("bitmap_mo", pictures_[kOver]) || parser.GetBitmap("bitmap_off_mo", pictures_[kOver]) ||
        parser.GetColor("font_color_up", captionColours_[kCaptionUp]) ||
        parser.GetColor("font_color_mo", captionColours_[kCaptionOver]) ||
        parser.GetColor("font_color_do", captionColours_[kCaptionDown]) ||
        parser.GetColor("font_color_do_mo", captionColours_[kCaptionOnOver]) ||
        parser.GetColor("font_color_da", captionColours_[kCaptionDisabled]) || parser.GetFont("font", font_) ||
        parser.GetSize("align", alignX_, alignY_) || parser.GetSize("xbounds", minLeft_, rightMargin_) ||
        parser.GetBitmap("bitmap_da", pictures_[kDisabled]) ||
        parser.GetBitmap("bitmap_off_da", pictures_[kDisabled]) || parser.GetString("caption", caption) ||
        parser.GetBitmap("bitmap_od", pictures_[kOnOver]) || parser.GetBitmap("bitmap_on_mo", pictures_[kOnOver]) ||
        parser.GetBitmap("bitmap_ad", pictures_[kOnDisabled]) ||
        parser.GetBitmap("bitmap_on_da", pictures_[kOnDisabled]) || parser.GetBitmap("bitmap_pd", pictures_[kOn]) ||
        parser.GetBitmap("bitmap_on_up", pictures_[kOn]) || parser.GetBitmap("bitmap_pu", pictures_[kOnDown]) ||
        parser.GetBitmap("bitmap_on_do", pictures_[kOnDown]) || parser.GetCursor("cursor", cursor_) ||
        parser.GetRegion("region", region_) || parser.GetBool("multiline", multiline_) ||
        (parser.IsKey("mouseover") && (mouseOver_ = true));
  }
  caption_ = QString::fromStdString(caption);
  // A refused geometry returns before ApplySkin, so the widget is not moved, though the members
  // already hold the new values.
  if (!parser.AcceptGeometry(x_, y_, width_, height_)) return false;
  return ApplySkin();
}

bool CFFButton::ApplySkin() {
  setGeometry(x_, y_, width_, height_);
  // Set by hand because Qt puts off the resize event of a hidden widget until it is shown.
  faceRect_ = rect();
  SetCaption(caption_);
  if (parentWidget() != nullptr) parentWidget()->update(geometry());
  if (region_.IsEmpty()) {
    clearMask();
  } else {
    setMask(region_.Region());
  }
  if (cursor_) setCursor(*cursor_);
  update();
  return true;
}

void CFFButton::SetCaption(const QString& caption) {
  caption_ = caption;
  setAccessibleName(caption);
  update();
}

bool CFFButton::Enable(bool enable) {
  const bool wasDisabled = !enabled_;
  enabled_ = enable;
  setEnabled(enable);
  // Drops a press in progress, so a release after the button is enabled again is not a click.
  if (!enable) pressed_ = false;
  update();
  return wasDisabled;
}

void CFFButton::SetCheck(int state) {
  checked_ = state;
  update();
}

bool CFFButton::HitTest(const QPoint& point) const {
  if (!region_.IsEmpty()) return region_.Region().contains(point);
  return rect().contains(point);
}

void CFFButton::SetTipId(unsigned tipId) {
  if (tipId != 0) tipId_ = tipId;
  ApplyToolTip();
}

void CFFButton::ApplyToolTip() {
  const unsigned id = tipId_ != 0 ? tipId_ : controlId_;
  std::string text;
  if (id != 0 && LoadTableString(id, text)) {
    QString tip = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    setToolTip(tip.left(199));
  }
}

// Every path ends in a real picture, so paintEvent can index pictures_ with the result. A pressed
// push button needs only hover_ to look pressed; check and radio buttons also need the skin's
// mouseover key for that.
CFFButton::Picture CFFButton::CurrentPicture() const {
  const bool over = hover_ && mouseOver_;
  if (kind_ == ButtonKind::Push) {
    if (!enabled_) return kDisabled;
    if (pressed_ && hover_) return kDown;
    return over ? kOver : kUp;
  }
  if (!enabled_) return checked_ ? kOnDisabled : kDisabled;
  if (checked_) {
    if (pressed_) return over ? kOnDown : kOn;
    return over ? kOnOver : kOn;
  }
  if (pressed_ && over) return kDown;
  return over && !pressed_ ? kOver : kUp;
}

CFFButton::CaptionColour CFFButton::CurrentCaptionColour() const {
  const bool over = hover_ && mouseOver_;
  if (!enabled_) return kCaptionDisabled;
  if (kind_ == ButtonKind::Push) {
    if (pressed_ && hover_) return kCaptionDown;
    return over ? kCaptionOver : kCaptionUp;
  }
  if (checked_) return over && !pressed_ ? kCaptionOnOver : kCaptionDown;
  if (over && !pressed_) return kCaptionOver;
  return kCaptionUp;
}

QRect CFFButton::CaptionRect(const QFontMetrics& metrics) const {
  const QRect client = rect();
  // r and b lie one past the last pixel, hence the - 1 at the end. In a button 100 wide with a
  // caption of 40, alignX_ 5 starts at 5, -5 at 100 - 40 - 5 = 55, and 0 at 50 - 20 = 30.
  const int l = client.left(), t = client.top(), r = client.left() + client.width(), b = client.top() + client.height();
  const int w = metrics.horizontalAdvance(caption_), h = metrics.height();
  int left = alignX_ > 0 ? l + alignX_ : alignX_ < 0 ? r - w + alignX_ : (l + r) / 2 - w / 2;
  const int top = alignY_ > 0 ? t + alignY_ : alignY_ < 0 ? b - h + alignY_ : (t + b) / 2 - h / 2;
  // A centred caption of 130 in a button 100 wide would start at -15; the default minLeft_ pulls
  // it to -1.
  if ((alignX_ == 0 || alignY_ == 0) && left < minLeft_) left = minLeft_;
  const int right = rightMargin_ > 0 ? r - rightMargin_ : r;
  return QRect(QPoint(left, top), QPoint(right - 1, b - 1));
}

void CFFButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Picture picture = CurrentPicture();
  if (!pictures_[picture].Draw(painter, faceRect_)) painter.fillRect(faceRect_, fillColour_);
  if (caption_.isEmpty()) return;
  if (font_) painter.setFont(*font_);
  painter.setPen(captionColours_[CurrentCaptionColour()]);
  const QRect area = CaptionRect(painter.fontMetrics());
  if (multiline_) {
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption_);
  } else {
    const QString shown = painter.fontMetrics().elidedText(caption_, Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
  }
}

void CFFButton::mouseMoveEvent(QMouseEvent* event) {
  hover_ = HitTest(event->position().toPoint());
  update();
}

void CFFButton::leaveEvent(QEvent*) {
  hover_ = false;
  update();
}

void CFFButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    emit rightClicked();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  update();
  hover_ = HitTest(event->position().toPoint());
  if (enabled_) pressed_ = hover_;
}

// Qt sends this in place of the second press of a quick pair, so without it the second click would
// be lost.
void CFFButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CFFButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  if (!HitTest(event->position().toPoint())) {
    hover_ = false;
    update();
    return;
  }
  if (!enabled_) return;
  switch (kind_) {
    case ButtonKind::Push:
      // A push button drops its hover look until the mouse moves again. Its checked_ flips too,
      // which GetCheck reports but the pictures ignore.
      hover_ = false;
      checked_ = checked_ ? 0 : 1;
      break;
    case ButtonKind::Radio:
      if (parentWidget() != nullptr) {
        for (CFFButton* other : parentWidget()->findChildren<CFFButton*>(Qt::FindDirectChildrenOnly)) {
          if (other != this && other->kind_ == ButtonKind::Radio && other->radioGroup_ == radioGroup_) {
            other->SetCheck(0);
          }
        }
      }
      SetCheck(1);
      break;
    case ButtonKind::Check: checked_ = checked_ ? 0 : 1; break;
  }
  update();
  // Sent last, so a handler that asks GetCheck sees the new state.
  emit clicked();
}

void CFFButton::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  faceRect_ = rect();
}

}  // namespace vocilex
