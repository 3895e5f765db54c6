// Measurements for the plug-in's tests: the amplitude of one frequency (Goertzel), RMS level
// and a bounds check. Header-only; test code only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace brindleflux::test {

// Amplitude of the sinusoid at frequency in samples (a sine of amplitude A reads about A when
// the block holds a whole number of its cycles; a Hann window keeps leakage low otherwise).
inline double ToneAmplitude(const std::vector<float>& samples, double frequency,
                            double sample_rate) {
  const std::size_t n = samples.size();
  if (n < 2) return 0;
  const double omega = 2 * M_PI * frequency / sample_rate;
  const double coefficient = 2 * std::cos(omega);
  double s1 = 0, s2 = 0, window_sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / (n - 1));
    window_sum += window;
    const double s0 = samples[i] * window + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return 2 * std::sqrt(std::max(power, 0.0)) / window_sum;
}

// The frequency between low and high (searched in steps of step Hz) that carries the most level.
inline double DominantFrequency(const std::vector<float>& samples, double sample_rate, double low,
                                double high, double step = 1) {
  double best = low, best_level = -1;
  for (double f = low; f <= high; f += step) {
    const double level = ToneAmplitude(samples, f, sample_rate);
    if (level > best_level) {
      best_level = level;
      best = f;
    }
  }
  return best;
}

inline double Rms(const std::vector<float>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

// True when every sample is finite and within -limit..limit.
inline bool FiniteWithin(const std::vector<float>& samples, float limit) {
  for (float s : samples) {
    if (!std::isfinite(s) || std::fabs(s) > limit) return false;
  }
  return true;
}

inline std::vector<float> Sine(double frequency, double sample_rate, std::size_t count,
                               float amplitude = 1.0f) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * frequency * i / sample_rate));
  }
  return out;
}

}  // namespace brindleflux::test
