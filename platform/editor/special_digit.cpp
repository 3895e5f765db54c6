/*
 * Shows a whole number as a row of digit images, highest place first. setValue cuts its input to a
 * whole number the row can hold, digitAt takes one digit out of it, and draw uses that digit to
 * choose the image in the background strip.
 */
#include <algorithm>
#include <cmath>

#include "platform/editor/displays.h"

namespace {

constexpr long kMaxDigits = 7;

long PowerOfTen(long exponent) {
  long result = 1;
  while (exponent-- > 0) result *= 10;
  return result;
}

}  // namespace

CSpecialDigit::CSpecialDigit(const CRect& size, CControlListener* listener, long tag, long, long numbers, long* xpos,
                             long* ypos, long width, long height, CBitmap* background)
    : CControl(size, listener, tag, background),
      numbers_(std::clamp(numbers, 1L, kMaxDigits)),
      width_(width),
      height_(height) {
  setMouseEnabled(false);
  // Arrays passed for xpos and ypos must hold numbers_ entries, at most seven. A null one is
  // replaced by a row starting at the given rectangle's corner.
  for (long i = 0; i < numbers_; ++i) {
    xpos_[i] = xpos != nullptr ? xpos[i] : size.left + i * width;
    ypos_[i] = ypos != nullptr ? ypos[i] : size.top;
    // The digits may lie outside the given rectangle; the control redraws all of them.
    this->size = this->size.united(CRect(xpos_[i], ypos_[i], xpos_[i] + width, ypos_[i] + height));
  }
  // Three digits give 999; seven give 9999999, which a float still holds exactly.
  vmax = static_cast<float>(PowerOfTen(numbers_) - 1);
}

void CSpecialDigit::setValue(float newValue) {
  if (!(newValue > 0.0f)) newValue = 0.0f;  // also NaN
  CControl::setValue(std::min(std::floor(newValue), vmax));
}

long CSpecialDigit::digitAt(long i) const {
  if (i < 0 || i >= numbers_) return 0;
  const auto whole = static_cast<long>(std::clamp(value, 0.0f, vmax));
  // For 407 in three digits: 407 / 100 gives 4, 40 % 10 gives 0, 407 % 10 gives 7. Leading zeros
  // are drawn too.
  return (whole / PowerOfTen(numbers_ - 1 - i)) % 10;
}

void CSpecialDigit::draw(CDrawContext* context) {
  if (background == nullptr) return;
  for (long i = 0; i < numbers_; ++i) {
    background->draw(context, CRect(xpos_[i], ypos_[i], xpos_[i] + width_, ypos_[i] + height_),
                     CPoint(0, digitAt(i) * height_));
  }
}
