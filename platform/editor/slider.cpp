/*
 * Converts between a control's value and its handle's place in pixels. handlePosition and
 * valueAtHandleEdge undo each other, apart from rounding and clamping, and both flip the scale
 * through zeroAtStart. mouse uses the first to see whether the handle was hit and the second to
 * turn each drag position into a value.
 */
#include "platform/editor/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/editor/frame.h"

CSlider::CSlider(const CRect& size, CControlListener* listener, long tag, long minPos, long maxPos, CBitmap* handle,
                 CBitmap* background, const CPoint& offset, long style, bool vertical)
    : CControl(size, listener, tag, background),
      minPos_(minPos),
      maxPos_(std::max(minPos, maxPos)),
      handle_(handle),
      offset_(offset),
      style_(style),
      vertical_(vertical) {
  if (handle_ != nullptr) handle_->remember();
}

CSlider::~CSlider() {
  if (handle_ != nullptr) handle_->forget();
}

// Without kTop a vertical slider has its zero at maxPos; a horizontal one has it at minPos unless
// kRight is set.
bool CSlider::zeroAtStart() const { return vertical_ ? (style_ & kTop) != 0 : !(style_ & kRight); }

long CSlider::handleExtent() const {
  if (handle_ == nullptr) return 0;
  return vertical_ ? handle_->getHeight() : handle_->getWidth();
}

CPoint CSlider::handlePosition() const {
  const float range = vmax - vmin;
  float unit = range > 0 ? (value - vmin) / range : 0.0f;
  unit = std::clamp(unit, 0.0f, 1.0f);
  // With travel from 10 to 110, a range of 0 to 1 and zero at the bottom, 0.25 becomes 0.75 and
  // puts the top edge at 85.
  if (!zeroAtStart()) unit = 1.0f - unit;
  const long travel = std::lround(unit * static_cast<float>(maxPos_ - minPos_));
  if (vertical_) return CPoint(size.left + handleOffset_.h, minPos_ + travel);
  return CPoint(minPos_ + travel, size.top + handleOffset_.v);
}

float CSlider::valueAtHandleEdge(long pixel) const {
  // A handle without travel would make the next line divide by zero.
  if (maxPos_ == minPos_) return vmin;
  float unit = static_cast<float>(pixel - minPos_) / static_cast<float>(maxPos_ - minPos_);
  unit = std::clamp(unit, 0.0f, 1.0f);
  if (!zeroAtStart()) unit = 1.0f - unit;
  return vmin + unit * (vmax - vmin);
}

void CSlider::draw(CDrawContext* context) {
  if (background != nullptr) background->draw(context, size, offset_);
  if (handle_ != nullptr) {
    const CPoint at = handlePosition();
    handle_->draw(context, CRect(at.h, at.v, at.h + handle_->getWidth(), at.v + handle_->getHeight()));
  }
}

void CSlider::mouse(CDrawContext* context, CPoint& where, long buttons) {
  if (!(buttons & kLButton)) return;
  if (buttons & kControl) {  // Ctrl-click: back to the default value
    takeValue(context, defaultValue);
    return;
  }
  const CPoint handleAt = handlePosition();
  const long pointer = vertical_ ? where.v : where.h;
  const long edge = vertical_ ? handleAt.v : handleAt.h;
  // Grab the handle where it was hit; a click beside it takes the handle's centre there.
  long grab = pointer - edge;
  // Only the coordinate along the travel counts. With a handle 20 long at 85, a press at 90 gives
  // grab 5 and the handle stays put; a press at 50 lies outside, so grab becomes 10 and the edge
  // goes to 40.
  if (grab < 0 || grab >= handleExtent()) {
    if (!freeClick_) return;
    grab = handleExtent() / 2;
  }
  trackMouse(context, where, buttons,
             [&](const CPoint& at, long) { return valueAtHandleEdge((vertical_ ? at.v : at.h) - grab); });
}
