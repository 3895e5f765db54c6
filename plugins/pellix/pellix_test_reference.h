// Reference values for the Pellix filter tests: the gain the linear filters should have.
#pragma once

#include <complex>
#include <numbers>

namespace pellix::test {

inline constexpr double kPi = std::numbers::pi;

// Magnitude of the linear Chamberlin band-pass with coefficients f and d at angular frequency w.
inline double ChamberlinBandGain(double f, double d, double w) {
  const std::complex<double> zi = std::polar(1.0, -w);
  const std::complex<double> one_minus = 1.0 - zi;
  return std::abs(f * one_minus / (one_minus * one_minus + f * d * zi * one_minus + f * f * zi));
}

}  // namespace pellix::test
