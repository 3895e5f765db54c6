/*
 * Turns mouse positions into knob values, and values into images of a film strip. A left press
 * builds a KnobGesture from the knob mode, the control's rectangle and its value; trackMouse then
 * asks the gesture for a value at each pointer position. In the linear and relative modes each
 * answer builds on the one before, so the calls must come in the order of the movement.
 */
#include "platform/editor/knob.h"

#include <algorithm>
#include <cmath>

#include "platform/editor/frame.h"
#include "platform/editor/gui_editor.h"

KnobGesture::KnobGesture(int mode, const CRect& knob, const CPoint& start, float startValue)
    : mode_(mode), knob_(knob), last_(start), value_(startValue), lastAngle_(angleOf(knob, start)) {}

double KnobGesture::angleOf(const CRect& knob, const CPoint& where) {
  const double cx = (knob.left + knob.right) / 2.0;
  const double cy = (knob.top + knob.bottom) / 2.0;
  // Screen y grows downwards, so cy - where.v turns it round: a point straight above the centre
  // gives 90 degrees, one straight below gives -90.
  return std::atan2(cy - where.v, where.h - cx) * 180.0 / M_PI;
}

float KnobGesture::valueOfAngle(double degrees) {
  // Distance clockwise from the start angle; the gap below the knob goes to the nearer end.
  double clockwise = kStartAngle - degrees;
  while (clockwise < 0) clockwise += 360.0;
  while (clockwise >= 360.0) clockwise -= 360.0;
  // The gap is 90 degrees wide and splits in the middle: -80 degrees is 305 clockwise, 35 past the
  // sweep, and gives 1; -90 is 45 past it and gives 0.
  if (clockwise > kSweep) return clockwise - kSweep < (360.0 - kSweep) / 2 ? 1.0f : 0.0f;
  return static_cast<float>(clockwise / kSweep);
}

float KnobGesture::valueAt(const CPoint& where, long buttons) {
  switch (mode_) {
    case kLinearMode: {
      const double range = (buttons & kShift) ? kLinearRange * 10 : kLinearRange;
      value_ += static_cast<float>((last_.v - where.v) / range);
      break;
    }
    case kRelativCircularMode: {
      const double angle = angleOf(knob_, where);
      double turned = lastAngle_ - angle;  // clockwise is positive
      // The angle jumps between 180 and -180 at the left of the knob. Going clockwise from -179 to
      // 179 gives -358, which the wrap turns into 2; without it the value would leap to an end.
      if (turned > 180.0) turned -= 360.0;
      if (turned < -180.0) turned += 360.0;
      value_ += static_cast<float>(turned / kSweep);
      lastAngle_ = angle;
      break;
    }
    default: value_ = valueOfAngle(angleOf(knob_, where)); break;
  }
  last_ = where;
  // The next step starts from the clamped value, so travel past an end is not stored up and moving
  // back takes effect at once.
  value_ = std::clamp(value_, 0.0f, 1.0f);
  return value_;
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps, long heightOfOneImage,
                     CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps_(std::max(1L, subPixmaps)),
      heightOfOneImage_(heightOfOneImage),
      offset_(offset) {}

long CAnimKnob::imageIndex() const {
  const float range = vmax - vmin;
  const float unit = range > 0 ? (value - vmin) / range : 0.0f;
  const long index = std::lround(std::clamp(unit, 0.0f, 1.0f) * (subPixmaps_ - 1));
  return index;
}

void CAnimKnob::draw(CDrawContext* context) {
  if (background != nullptr) {
    background->draw(context, size, CPoint(offset_.h, offset_.v + imageIndex() * heightOfOneImage_));
  }
}

void CAnimKnob::mouse(CDrawContext* context, CPoint& where, long buttons) {
  if (!(buttons & kLButton)) return;
  if (buttons & kControl) {  // Ctrl-click: back to the default value
    takeValue(context, defaultValue);
    return;
  }
  // Circular mode jumps to the pointer's angle at the press; the others start from the value.
  KnobGesture gesture(AEffGUIEditor::getKnobMode(), size, where, value);
  trackMouse(context, where, buttons, [&](const CPoint& at, long held) { return gesture.valueAt(at, held); });
}
