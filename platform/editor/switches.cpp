/*
 * Draws switches and buttons from stacked images and turns clicks and drags into values. ImageOf
 * spreads the value range over a number of images, while IsOn splits it in two for the buttons. A
 * switch maps the pointer to a position and that to a value, again for each step of a drag; the
 * on/off and movie buttons toggle once per press, and the kick button goes to vmax and back to
 * vmin.
 */
#include "platform/editor/switches.h"

#include <algorithm>
#include <cmath>

#include "platform/editor/frame.h"

namespace {

// Image index for a value in [min, max] among count images.
long ImageOf(float value, float vmin, float vmax, long count) {
  const float range = vmax - vmin;
  // An empty range shows image 0 instead of dividing by zero. Otherwise the nearest image wins:
  // 0.4 in a range of 0 to 1 with four images gives 1.2, so image 1.
  const float unit = range > 0 ? std::clamp((value - vmin) / range, 0.0f, 1.0f) : 0.0f;
  return std::lround(unit * static_cast<float>(count - 1));
}

// The middle itself counts as off: in a range of 0 to 1, 0.5 is off and 0.51 is on.
bool IsOn(float value, float vmin, float vmax) { return value > (vmin + vmax) / 2; }

// Buttons of two stacked images: off, then on heightOfOneImage below.
void DrawTwoStates(CBitmap* background, CDrawContext* context, const CRect& size, float value, float vmin, float vmax,
                   long heightOfOneImage, const CPoint& offset) {
  if (background == nullptr) return;
  const long top = IsOn(value, vmin, vmax) ? heightOfOneImage : 0;
  background->draw(context, size, CPoint(offset.h, offset.v + top));
}

}  // namespace

// Counts below 1 become 1, so the upper bound positions_ - 1 in positionAt is never below 0, as
// std::clamp requires.
CSwitchBase::CSwitchBase(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                         long heightOfOneImage, long positions, CBitmap* background, const CPoint& offset,
                         bool vertical)
    : CControl(size, listener, tag, background),
      subPixmaps_(std::max(1L, subPixmaps)),
      heightOfOneImage_(heightOfOneImage),
      positions_(std::max(1L, positions)),
      offset_(offset),
      vertical_(vertical) {}

long CSwitchBase::positionAt(const CPoint& where) const {
  const long extent = vertical_ ? size.height() : size.width();
  const long along = vertical_ ? where.v - size.top : where.h - size.left;
  if (extent <= 0) return 0;
  // With a height of 60 and three positions, 25 pixels down gives 75 / 60, position 1. The clamp
  // holds a drag that leaves the control at the first or last position.
  return std::clamp(along * positions_ / extent, 0L, positions_ - 1);
}

float CSwitchBase::valueOfPosition(long position) const {
  // A single position has no steps, and the division below would be by zero. With three positions
  // in a range of 0 to 1, position 1 gives 0.5.
  if (positions_ <= 1) return vmin;
  return vmin + (vmax - vmin) * static_cast<float>(position) / static_cast<float>(positions_ - 1);
}

void CSwitchBase::draw(CDrawContext* context) {
  if (background == nullptr) return;
  // The image comes from the value, not from the position, so the two counts may differ: three
  // positions over five images show images 0, 2 and 4.
  const long image = ImageOf(value, vmin, vmax, subPixmaps_);
  background->draw(context, size, CPoint(offset_.h, offset_.v + image * heightOfOneImage_));
}

void CSwitchBase::mouse(CDrawContext* context, CPoint& where, long buttons) {
  if (!(buttons & kLButton)) return;
  trackMouse(context, where, buttons, [&](const CPoint& at, long) { return valueOfPosition(positionAt(at)); });
}

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long)
    : CControl(size, listener, tag, background) {}

void COnOffButton::draw(CDrawContext* context) {
  DrawTwoStates(background, context, size, value, vmin, vmax, size.height(), CPoint(0, 0));
}

// There is no trackMouse here, so moving the mouse with the button held changes nothing more.
void COnOffButton::mouse(CDrawContext* context, CPoint&, long buttons) {
  if (buttons & kLButton) toggleByUser(context);
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage_(heightOfOneImage), offset_(offset) {}

// The step to the on image is heightOfOneImage_, not the control's height, so the two may differ.
void CKickButton::draw(CDrawContext* context) {
  DrawTwoStates(background, context, size, value, vmin, vmax, heightOfOneImage_, offset_);
}

void CKickButton::mouse(CDrawContext* context, CPoint& where, long buttons) {
  if (!(buttons & kLButton)) return;
  // 1 for the press and while held, 0 for the release.
  trackMouse(context, where, buttons, [&](const CPoint&, long) { return vmax; });
  // Runs once trackMouse has returned, so vmin is the last value of each click. Set any earlier,
  // it would be replaced by vmax again.
  takeValue(context, vmin);
}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                           CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage_(heightOfOneImage), offset_(offset) {}

void CMovieButton::draw(CDrawContext* context) {
  DrawTwoStates(background, context, size, value, vmin, vmax, heightOfOneImage_, offset_);
}

void CMovieButton::mouse(CDrawContext* context, CPoint&, long buttons) {
  if (buttons & kLButton) toggleByUser(context);
}

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                           long heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps_(std::max(1L, subPixmaps)),
      heightOfOneImage_(heightOfOneImage),
      offset_(offset) {
  setMouseEnabled(false);
}

// With eleven images and a range of 0 to 1, 0.34 gives image 3; values outside the range show the
// first or last image.
long CMovieBitmap::imageIndex() const { return ImageOf(value, vmin, vmax, subPixmaps_); }

void CMovieBitmap::draw(CDrawContext* context) {
  if (background == nullptr) return;
  background->draw(context, size, CPoint(offset_.h, offset_.v + imageIndex() * heightOfOneImage_));
}
