// Signal helpers for the Pellix tests: sine generation and Goertzel measurement.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace pellix::test {

inline constexpr double kPi = 3.14159265358979323846;

inline std::vector<float> Sine(double frequency, double amplitude, std::size_t count,
                               double sampleRate = 44100.0) {
  std::vector<float> signal(count);
  for (std::size_t i = 0; i < count; ++i)
    signal[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * frequency * i / sampleRate));
  return signal;
}

// Amplitude of the component at frequency in signal[begin, end) (Goertzel, Hann window).
inline double ToneAmplitude(const std::vector<float>& signal, double frequency, std::size_t begin,
                            std::size_t end, double sampleRate = 44100.0) {
  // The range needs at least two samples, since the window divides by n - 1, and end must not
  // exceed the signal size.
  const std::size_t n = end - begin;
  const double coefficient = 2.0 * std::cos(2.0 * kPi * frequency / sampleRate);
  double s1 = 0.0, s2 = 0.0, windowSum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    // The window falls to zero at both ends, which limits leakage when the range holds no whole
    // number of periods.
    const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * i / (n - 1));
    windowSum += window;
    const double s0 = signal[begin + i] * window + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  // A tone of amplitude A collects about A / 2 times the window sum, hence the doubling and the
  // division. Rounding can push a vanishing power just below zero, so it is raised to 0 before the
  // root.
  return 2.0 * std::sqrt(std::max(power, 0.0)) / windowSum;
}

// Returns 0 when begin is at or past the end.
inline double Peak(const std::vector<float>& signal, std::size_t begin = 0) {
  double peak = 0.0;
  for (std::size_t i = begin; i < signal.size(); ++i) peak = std::max(peak, std::fabs(double(signal[i])));
  return peak;
}

}  // namespace pellix::test
