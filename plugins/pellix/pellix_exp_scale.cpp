/*
 * Interpolates between the logarithms of the range ends, so equal steps in position multiply the
 * value by equal factors.
 */
#include "plugins/pellix/pellix_exp_scale.h"

#include "plugins/pellix/pellix_fast_math.h"

namespace pellix {

PellixExpScale::PellixExpScale(float newMinimum, float newMaximum, float initialPosition) {
  // A logarithmic range cannot start at or below zero.
  if (!(newMinimum > 0.0f)) newMinimum = 1.0f;
  SetRange(newMinimum, newMaximum);
  SetValue(initialPosition);
}

// Leaves the current value alone; the new range takes effect at the next SetValue.
void PellixExpScale::SetRange(float newMinimum, float newMaximum) {
  minimum = newMinimum;
  maximum = newMaximum;
  lnMinimum = LogF(minimum);
  lnMaximum = LogF(maximum);
  lnSpan = lnMaximum - lnMinimum;
}

void PellixExpScale::SetValue(float position) {
  // With a range of 100 to 10000, position 0.5 gives about 1000.
  logValue = position * lnSpan + lnMinimum;
  raw = ExpF(logValue);
  value = raw < minimum ? minimum : (raw > maximum ? maximum : raw);
}

}  // namespace pellix
