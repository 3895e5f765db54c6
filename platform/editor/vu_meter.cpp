/*
 * Draws a level meter by laying part of a lit picture over an unlit one. The shown level rises to
 * the value at once but falls by at most one step per draw, and isDirty stays true until it has
 * caught up, so repeated updates animate the fall.
 */
#include <algorithm>
#include <cmath>

#include "platform/editor/displays.h"

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, long nbLed, long style)
    : CControl(size, nullptr, 0, nullptr),
      onBitmap_(onBitmap),
      offBitmap_(offBitmap),
      nbLed_(std::max(1L, nbLed)),
      style_(style) {
  setMouseEnabled(false);
  if (onBitmap_ != nullptr) onBitmap_->remember();
  if (offBitmap_ != nullptr) offBitmap_->remember();
}

CVuMeter::~CVuMeter() {
  if (onBitmap_ != nullptr) onBitmap_->forget();
  if (offBitmap_ != nullptr) offBitmap_->forget();
}

bool CVuMeter::isDirty() const {
  // Values outside 0..1 (raw samples may be negative) show as their nearest end.
  return dirty || shown_ > std::clamp(value, 0.0f, 1.0f);
}

long CVuMeter::litLeds() const { return std::lround(shown_ * static_cast<float>(nbLed_)); }

void CVuMeter::draw(CDrawContext* context) {
  const float target = std::clamp(value, 0.0f, 1.0f);
  if (target < shown_) {
    shown_ = std::max(target, shown_ - decreaseStep_);
  } else {
    shown_ = target;
  }
  const bool vertical = !(style_ & kHorizontal);
  const long extent = vertical ? size.height() : size.width();
  // Whole LEDs turned into pixels: a level of 0.5 with 10 LEDs on a height of 200 lights 5 * 200 /
  // 10 = 100.
  const long lit = litLeds() * extent / nbLed_;
  if (offBitmap_ != nullptr) offBitmap_->draw(context, size);
  if (onBitmap_ == nullptr || lit <= 0) return;
  if (vertical) {
    // Lit from the bottom up.
    const CRect part(size.left, size.bottom - lit, size.right, size.bottom);
    // The source starts equally far down, so the lit part lines up with the unlit picture beneath.
    onBitmap_->draw(context, part, CPoint(0, size.height() - lit));
  } else {
    const CRect part(size.left, size.top, size.left + lit, size.bottom);
    onBitmap_->draw(context, part, CPoint(0, 0));
  }
}
