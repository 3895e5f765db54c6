#pragma once
// Small vector helpers over double buffers and interleaved (re, im) complex buffers, as the
// spectral frame engine uses them. All real-time safe; they vectorise in code built with the
// options of vocilex_phase_maths.

#include "platform/fftw/phase_maths.h"

#include <cmath>

namespace vocilex::fftw {

// destination[i] *= factors[i]
inline void MultiplyInto(const double* factors, double* destination, int n) {
  for (int i = 0; i < n; ++i) destination[i] *= factors[i];
}

// Magnitudes of `count` interleaved complex values. Spectra of audio are far from the range
// where re^2 + im^2 could overflow, so no std::hypot, which does not vectorise.
inline void Magnitudes(const double* complex, double* magnitudes, int count) {
  for (int i = 0; i < count; ++i) {
    const double re = complex[2 * i];
    const double im = complex[2 * i + 1];
    magnitudes[i] = std::sqrt(re * re + im * im);
  }
}

// Phases in -pi..pi of `count` interleaved complex values (0 for a zero value), to 2e-12 rad.
inline void Phases(const double* complex, double* phases, int count) {
  for (int i = 0; i < count; ++i) phases[i] = FastAtan2(complex[2 * i + 1], complex[2 * i]);
}

inline void ZeroComplex(double* complex, int count) {
  for (int i = 0; i < 2 * count; ++i) complex[i] = 0.0;
}

}  // namespace vocilex::fftw
