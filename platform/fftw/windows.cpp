/*
 * Multiplies symmetric windows into a buffer, over one full turn of a cosine or along a triangle.
 * FillWindow sets the buffer to 1 first, so that the same functions leave the bare window in it.
 */
#include "platform/fftw/windows.h"

#include <cmath>
#include <numbers>

namespace vocilex::fftw {
namespace {

// Angle step of a symmetric window: both end points lie on the window.
double Step(int n) { return n > 1 ? 2.0 * std::numbers::pi / (n - 1) : 0.0; }

}  // namespace

void MultiplyHann(double* values, int n) {
  const double step = Step(n);
  for (int i = 0; i < n; ++i) values[i] *= 0.5 - 0.5 * std::cos(step * i);
}

void MultiplyHamming(double* values, int n) {
  const double step = Step(n);
  for (int i = 0; i < n; ++i) values[i] *= 0.54 - 0.46 * std::cos(step * i);
}

// Whatever alpha is, the weight is 0 at the ends and 1 in the middle: with -0.16, 0.42 - 0.5 +
// 0.08 = 0 and 0.42 + 0.5 + 0.08 = 1.
void MultiplyBlackman(double* values, int n, double alpha) {
  const double step = Step(n);
  for (int i = 0; i < n; ++i) {
    values[i] *= (alpha + 1.0) / 2.0 - 0.5 * std::cos(step * i) - alpha / 2.0 * std::cos(2.0 * step * i);
  }
}

void MultiplyBartlett(double* values, int n) {
  // One point would make half 0 and its weight 0 / 0, so the value stays as it is.
  if (n < 2) return;
  const double half = (n - 1) / 2.0;
  for (int i = 0; i < n; ++i) values[i] *= 1.0 - std::fabs((i - half) / half);
}

void FillWindow(WindowShape shape, double* values, int n) {
  for (int i = 0; i < n; ++i) values[i] = 1.0;
  switch (shape) {
    case WindowShape::Hann: MultiplyHann(values, n); break;
    case WindowShape::Hamming: MultiplyHamming(values, n); break;
    case WindowShape::Blackman: MultiplyBlackman(values, n, kClassicBlackmanAlpha); break;
    case WindowShape::Bartlett: MultiplyBartlett(values, n); break;
  }
}

}  // namespace vocilex::fftw
