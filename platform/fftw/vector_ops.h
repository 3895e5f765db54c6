#pragma once
// Small vector helpers over double buffers and interleaved (re, im) complex buffers, as the
// spectral frame engine uses them. All real-time safe.

#include <cmath>

namespace vocilex::fftw {

// destination[i] *= factors[i]
inline void MultiplyInto(const double* factors, double* destination, int n) {
    for (int i = 0; i < n; ++i) destination[i] *= factors[i];
}

// Magnitudes of `count` interleaved complex values.
inline void Magnitudes(const double* complex, double* magnitudes, int count) {
    for (int i = 0; i < count; ++i) magnitudes[i] = std::hypot(complex[2 * i], complex[2 * i + 1]);
}

// Phases in -pi..pi of `count` interleaved complex values (0 for a zero value).
inline void Phases(const double* complex, double* phases, int count) {
    for (int i = 0; i < count; ++i) phases[i] = std::atan2(complex[2 * i + 1], complex[2 * i]);
}

inline void ZeroComplex(double* complex, int count) {
    for (int i = 0; i < 2 * count; ++i) complex[i] = 0.0;
}

}  // namespace vocilex::fftw
