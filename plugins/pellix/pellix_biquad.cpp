/*
 * Derives normalized coefficients from the stored frequency, bandwidth and depth, then filters
 * sample by sample from two past inputs and two past outputs.
 */
#include "plugins/pellix/pellix_biquad.h"

#include "plugins/pellix/pellix_fast_math.h"

namespace pellix {

void PellixBiquad::Reset() {
  x1 = x2 = y1 = y2 = y = 0.0f;
  gain = 1.0f;
}

void PellixBiquad::ComputeCoefficients(float g) {
  gain = g;
  // Maps 0..1 to 0.01..0.97, which keeps the tangent's argument below pi/2, where the tangent has
  // its pole.
  w = frequency * 0.96f + 0.01f;
  k = TanF(3.141592f * w / 2.0f);
  qd = 10.0f * bandwidth + 0.1f;
  numDamp = 1.0f - depth;
  denDamp = depth + 0.01f;
  const float k2 = k * k;
  norm = denDamp * k / qd + 1.0f + k2;
  b0 = (numDamp * k / qd + 1.0f + k2) * g / norm;
  b1 = 2.0f * (k2 - 1.0f) * g / norm;
  b2 = (1.0f - numDamp * k / qd + k2) * g / norm;
  a1 = 2.0f * (k2 - 1.0f) / norm;
  a2 = (1.0f - denDamp * k / qd + k2) / norm;
}

float PellixBiquad::Process(float x) {
  y2 = y1;
  y1 = y;
  y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  x2 = Flush(x2);
  return y;
}

}  // namespace pellix
