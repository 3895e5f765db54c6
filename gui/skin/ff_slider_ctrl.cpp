/*
 * Turns a position within a range into a thumb drawn on a skinned channel, and mouse, key and
 * wheel input back into a position. Travel gives the stretch the thumb's centre can cover;
 * ThumbRect maps a position onto it and PositionAt maps a point back, so the two must stay inverse
 * to each other. User input emits positionChanged when the value really changes, while SetPos and
 * SetRange change it silently. A left release also emits released, after the last change.
 */
#include "gui/skin/ff_slider_ctrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "gui/skin/skin_parser.h"

namespace vocilex {
namespace {

// The image with every pixel of the colour made fully transparent.
QImage WithTransparentColour(const QImage& image, QRgb colour) {
  // ARGB32 provides an alpha channel and lets each pixel be accessed as one QRgb. scanLine
  // detaches the copy, so the source image stays as it was.
  QImage masked = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < masked.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
    for (int x = 0; x < masked.width(); ++x) {
      // Compares red, green and blue and ignores alpha. Writing 0 makes the pixel transparent
      // black.
      if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) line[x] = 0;
    }
  }
  return masked;
}

}  // namespace

CFFSliderCtrl::CFFSliderCtrl(QWidget* parent, bool vertical) : QWidget(parent), vertical_(vertical) {
  // Accepts focus by Tab and by click; without focus the key handling would get no events.
  setFocusPolicy(Qt::StrongFocus);
}

// Reads the section, settles the orientation, then checks and applies the geometry. It returns
// false for a missing section or refused geometry, leaving the widget where it was.
bool CFFSliderCtrl::LoadSkin(CSkinParser& parser, const std::string& section) {
  if (!parser.FindSection(section)) return false;
  std::string orientation;
  while (parser.ReadEntry()) {
    parser.GetPositions("position", x_, y_, xPercent_, yPercent_) || parser.GetSize("size", width_, height_) ||
        parser.GetBitmap("bitmap_background", backgroundPicture_) ||
        parser.GetBitmap("bitmap_channel", channelPicture_) ||
        parser.GetBitmap("bitmap_channel_begin", channelBeginPicture_) ||
        parser.GetBitmap("bitmap_channel_end", channelEndPicture_) || parser.GetBitmap("bitmap_thumb", thumbPicture_) ||
        parser.GetColor("bitmap_thumb_transparent_color", transparentColour_) ||
        parser.GetString("orientation", orientation);
  }
  // Just the two exact words choose a direction. A missing or different value means Keep, which
  // leaves the direction given earlier, for instance to the constructor.
  orientation_ = orientation == "vertical"     ? Orientation::Vertical
                 : orientation == "horizontal" ? Orientation::Horizontal
                                               : Orientation::Keep;
  if (orientation_ != Orientation::Keep) vertical_ = orientation_ == Orientation::Vertical;
  const auto [left, top] = SkinPosition();
  if (!parser.AcceptGeometry(left, top, width_, height_)) return false;
  // Masked after the loop because the transparent colour may come before or after the thumb
  // picture in the section. Without a thumb picture the image is null, and no thumb is painted.
  maskedThumb_ =
      thumbPicture_.IsEmpty() ? QImage() : WithTransparentColour(thumbPicture_.Image(), transparentColour_.rgb());
  if (!ApplySkin()) return false;
  update();
  return true;
}

// Adds a percentage of the parent's size to the fixed offset: x 10 with 25 percent of a parent 400
// wide gives 110. The 64-bit sums can't overflow, so LoadSkin can check the true value before it
// is narrowed.
std::pair<int64_t, int64_t> CFFSliderCtrl::SkinPosition() const {
  const QSize parentSize = parentWidget() != nullptr ? parentWidget()->size() : QSize();
  return {x_ + int64_t{parentSize.width()} * xPercent_ / 100, y_ + int64_t{parentSize.height()} * yPercent_ / 100};
}

// Works out the position afresh, so calling it after the parent was resized moves the slider
// along. The clamp keeps the casts to int in range.
bool CFFSliderCtrl::ApplySkin() {
  const auto [left, top] = SkinPosition();
  setGeometry(static_cast<int>(std::clamp<int64_t>(left, -(1 << 24), 1 << 24)),
              static_cast<int>(std::clamp<int64_t>(top, -(1 << 24), 1 << 24)), std::max(width_, 0),
              std::max(height_, 0));
  return true;
}

// Returns true if the slider was disabled before the call, not whether the call succeeded.
bool CFFSliderCtrl::Enable(bool enable) {
  const bool wasDisabled = !isEnabled();
  setEnabled(enable);
  update();
  return wasDisabled;
}

void CFFSliderCtrl::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  // An upper limit below the lower one is raised to it, so 10 to 5 becomes 10 to 10. std::clamp
  // needs this order, and SetPos then pulls the position into the new range.
  maximum_ = std::max(minimum, maximum);
  SetPos(position_);
}

// Clamps and repaints without a signal, so a program that sets the position is not told of its own
// change.
void CFFSliderCtrl::SetPos(int position) {
  position_ = std::clamp(position, minimum_, maximum_);
  update();
}

int CFFSliderCtrl::ThumbLength() const {
  if (maskedThumb_.isNull()) return kDefaultThumbLength;
  return vertical_ ? maskedThumb_.height() : maskedThumb_.width();
}

// The size across the direction of movement, where ThumbLength is the size along it. Without a
// picture it spans the whole slider.
int CFFSliderCtrl::ThumbBreadth() const {
  if (maskedThumb_.isNull()) return vertical_ ? width() : height();
  return vertical_ ? maskedThumb_.width() : maskedThumb_.height();
}

// First and last place for the thumb's centre, so that the thumb stays inside the widget at both
// ends. A thumb of 11 on an axis of 100 gives 5 and 94: at 94 it covers pixels 89 to 99.
std::pair<int, int> CFFSliderCtrl::Travel() const {
  const int thumb = ThumbLength();
  return {thumb / 2, AxisLength() - (thumb - thumb / 2)};
}

QRect CFFSliderCtrl::ThumbRect() const {
  const auto [first, last] = Travel();
  int centre = first;
  // An empty range or no travel leaves the thumb at the start and avoids a division by zero.
  // Otherwise, position 25 of 0 to 100 over a travel of 5 to 94 puts the centre at 5 + 25 * 89 /
  // 100 = 27.
  if (last > first && maximum_ > minimum_) {
    centre = first + static_cast<int>(int64_t{position_ - minimum_} * (last - first) / (maximum_ - minimum_));
  }
  const int length = ThumbLength(), breadth = ThumbBreadth();
  if (vertical_) return QRect((width() - breadth) / 2, centre - length / 2, breadth, length);
  return QRect(centre - length / 2, (height() - breadth) / 2, length, breadth);
}

// A range of 0 to 100 pages by 20. For ranges under 5 the division gives 0, and the minimum of 1
// keeps the page keys working.
int CFFSliderCtrl::PageSize() const { return std::max(1, (maximum_ - minimum_) / 5); }

// Takes 64 bits so that a step past the limits of int can be clamped and not overflow. A step that
// ends at the same value, as at either end of the range, emits nothing.
void CFFSliderCtrl::StepTo(int64_t position) {
  const int held = static_cast<int>(std::clamp<int64_t>(position, minimum_, maximum_));
  if (held == position_) return;
  position_ = held;
  update();
  emit positionChanged(position_);
}

void CFFSliderCtrl::keyPressEvent(QKeyEvent* event) {
  // As the classic trackbar: left and up towards the minimum (the top of a vertical slider),
  // right and down towards the maximum, a page a fifth of the range.
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: StepTo(int64_t{position_} - kLineSize); break;
    case Qt::Key_Right:
    case Qt::Key_Down: StepTo(int64_t{position_} + kLineSize); break;
    case Qt::Key_PageUp: StepTo(int64_t{position_} - PageSize()); break;
    case Qt::Key_PageDown: StepTo(int64_t{position_} + PageSize()); break;
    case Qt::Key_Home: StepTo(minimum_); break;
    case Qt::Key_End: StepTo(maximum_); break;
    // Returns before accept(), so keys the slider doesn't use go to the base class and can reach
    // the parent.
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void CFFSliderCtrl::wheelEvent(QWheelEvent* event) {
  // Turning the wheel away from the user moves towards the minimum, a line a scrolled line;
  // fine-grained wheels add up to whole notches.
  wheelDelta_ += event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  // With 120 units to a notch, three events of 50 add up to 150: one notch is taken and 30 is kept
  // for later. Division truncates towards zero, so both directions behave alike.
  const int notches = wheelDelta_ / QWheelEvent::DefaultDeltasPerStep;
  wheelDelta_ -= notches * QWheelEvent::DefaultDeltasPerStep;
  if (notches != 0) StepTo(int64_t{position_} - int64_t{notches} * QApplication::wheelScrollLines() * kLineSize);
  event->accept();
}

// Moves the thumb's centre to the point and emits if the value changes. Returns true whenever
// there is travel, even if the value stayed the same.
bool CFFSliderCtrl::PositionAt(const QPoint& point) {
  const auto [first, last] = Travel();
  // A channel no longer than the thumb has no travel to divide by.
  if (last <= first) return false;
  const int along = vertical_ ? point.y() : point.x();
  // The inverse of ThumbRect: over a travel of 5 to 94 and a range of 0 to 100, x = 50 gives 45 *
  // 100 / 89 = 50.56, cut to 50. Points beyond the travel give values outside the range, which the
  // clamp brings back.
  const double exact = minimum_ + static_cast<double>(along - first) * (maximum_ - minimum_) / (last - first);
  const int position = std::clamp(static_cast<int>(std::trunc(exact)), minimum_, maximum_);
  if (position != position_) {
    position_ = position;
    update();
    emit positionChanged(position_);
  }
  return true;
}

void CFFSliderCtrl::DrawImage(QPainter& painter, const QRect& target, const QImage& source, const QRect& sourceRect,
                              std::optional<QColor> transparent) {
  if (target.width() < 1 || target.height() < 1 || sourceRect.width() < 1 || sourceRect.height() < 1) return;
  const QImage part = source.copy(sourceRect);
  // Masked before scaling, because smooth scaling blends neighbouring pixels and the exact colour
  // comparison would then miss them.
  const QImage shown = transparent ? WithTransparentColour(part, transparent->rgb()) : part;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != sourceRect.size());
  painter.drawImage(target, shown);
  painter.restore();
}

void CFFSliderCtrl::DrawChannel(QPainter& painter) {
  // The channel's background is the window's area beneath the slider, which shows through; a
  // skin's background picture only stood for the storage of that area and is not drawn.
  if (channelPicture_.IsEmpty()) return;
  // The channel pictures lie along the thumb's travel, centred across it: begin, the stretched
  // middle, end.
  const auto [first, last] = Travel();
  const QImage& middle = channelPicture_.Image();
  const int breadth = vertical_ ? middle.width() : middle.height();
  const int across = ((vertical_ ? width() : height()) - breadth) / 2;
  const int beginLength = vertical_ ? channelBeginPicture_.GetHeight() : channelBeginPicture_.GetWidth();
  const int endLength = vertical_ ? channelEndPicture_.GetHeight() : channelEndPicture_.GetWidth();
  // The end pieces are centred on the ends of the travel but kept inside the widget. With travel 5
  // to 94, pieces of 8 and an axis of 100, start is 1 and stop 98, so the middle fills the 81
  // pixels from 9 to 89.
  const int start = std::max(0, first - beginLength / 2), stop = std::min(AxisLength(), last + endLength / 2);
  auto along = [&](int from, int length) {
    return vertical_ ? QRect(across, from, breadth, length) : QRect(from, across, length, breadth);
  };
  if (!channelBeginPicture_.IsEmpty())
    painter.drawImage(along(start, beginLength).topLeft(), channelBeginPicture_.Image());
  if (!channelEndPicture_.IsEmpty())
    painter.drawImage(along(stop - endLength, endLength).topLeft(), channelEndPicture_.Image());
  // If the two end pieces meet or overlap, this length is zero or negative and DrawImage returns
  // without drawing.
  const QRect stretched = along(start + beginLength, stop - endLength - start - beginLength);
  DrawImage(painter, stretched, middle, middle.rect(), std::nullopt);
}

void CFFSliderCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawChannel(painter);
  if (maskedThumb_.isNull()) return;
  // The whole thumb picture is scaled into the visible part, so a thumb 20 high on a slider 16
  // high is shrunk and not cropped.
  const QRect thumb = ThumbRect().intersected(rect());
  if (thumb.isEmpty()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, thumb.size() != maskedThumb_.size());
  painter.drawImage(thumb, maskedThumb_);
}

// A press beside the thumb first brings the thumb to the cursor. The rectangle is then fetched
// again, so that the same press can go on as a drag.
void CFFSliderCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  if (rect().contains(point) && !ThumbRect().contains(point)) PositionAt(point);
  const QRect thumb = ThumbRect();
  dragging_ = thumb.contains(point);
  dragMoved_ = false;
  pressPoint_ = point;
  // The thumb keeps its place under the cursor while it is dragged.
  dragOffset_ =
      vertical_ ? point.y() - (thumb.top() + thumb.height() / 2) : point.x() - (thumb.left() + thumb.width() / 2);
}

void CFFSliderCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // Moves without a preceding press on the thumb are ignored, as are those that report the press
  // point itself.
  if (!dragging_ || point == pressPoint_) return;
  // Only a real move repositions: mapping the thumb's place back to a position could round a
  // plain click on the thumb to a neighbouring value.
  dragMoved_ = true;
  PositionAt(DragPoint(point));
}

// Takes off the distance between cursor and thumb centre along the slider. With the centre at 27
// and a press at 30 the offset is 3, so dragging to 40 maps as 37 and the thumb doesn't jump.
QPoint CFFSliderCtrl::DragPoint(const QPoint& point) const {
  return vertical_ ? QPoint(point.x(), point.y() - dragOffset_) : QPoint(point.x() - dragOffset_, point.y());
}

void CFFSliderCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  if (dragging_) {
    // dragMoved_ stays set after a real move, so dragging away and back to the press point still
    // updates the position, while a plain click leaves it alone.
    if (dragMoved_ || point != pressPoint_) PositionAt(DragPoint(point));
  } else if (rect().contains(point) && !ThumbRect().contains(point)) {
    PositionAt(point);
  }
  dragging_ = false;
  // Sent for each left release, changed or not, and after any positionChanged, so a listener gets
  // the final value here.
  emit released(position_);
}

}  // namespace vocilex
