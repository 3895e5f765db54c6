/*
 * Makes test signals and measures levels, tone amplitudes and frequencies on float blocks.
 * ToneAmplitude is the core: the frequency scans call it for each candidate, and GainAt runs a
 * sine through a fresh processor and measures that same tone in the output. PeakGainFrequency
 * calls GainAt over a grid, then narrows in on the best point.
 */
#include "plugins/support/testing/signal_measure.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace plugintest {

std::vector<float> Sine(double frequency, double amplitude, std::size_t count, double sampleRate) {
  std::vector<float> out(count);
  const double step = 2.0 * std::numbers::pi * frequency / sampleRate;
  for (std::size_t i = 0; i < count; ++i)
    out[i] = static_cast<float>(amplitude * std::sin(step * static_cast<double>(i)));
  return out;
}

std::vector<float> Noise(std::size_t count, std::uint32_t seed, double amplitude) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> distribution(static_cast<float>(-amplitude), static_cast<float>(amplitude));
  std::vector<float> out(count);
  for (float& sample : out) sample = distribution(generator);
  return out;
}

std::vector<float> CongruentialNoise(std::size_t count, std::uint32_t seed, float amplitude) {
  std::vector<float> out(count);
  for (float& sample : out) {
    // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits, 0 to 16777215, fit a float exactly; dividing by 8388608 and subtracting 1
    // maps them to -1 up to just below 1.
    sample = amplitude * (static_cast<float>(seed >> 8) / float(1 << 23) - 1.0f);
  }
  return out;
}

std::span<const float> Between(std::span<const float> signal, std::size_t begin, std::size_t end) {
  return signal.subspan(begin, end - begin);
}

double Rms(std::span<const float> signal) {
  if (signal.empty()) return 0.0;
  double sum = 0.0;
  for (float sample : signal) sum += static_cast<double>(sample) * sample;
  return std::sqrt(sum / static_cast<double>(signal.size()));
}

double Mean(std::span<const float> signal) {
  double sum = 0.0;
  for (float sample : signal) sum += sample;
  return signal.empty() ? 0.0 : sum / static_cast<double>(signal.size());
}

double PeakMagnitude(std::span<const float> signal) {
  double peak = 0.0;
  // A NaN sample leaves the peak as it was, because the comparison inside std::max is then false;
  // AllFinite is the check that notices it.
  for (float sample : signal) peak = std::max(peak, std::fabs(static_cast<double>(sample)));
  return peak;
}

bool AllFinite(std::span<const float> signal) {
  return std::all_of(signal.begin(), signal.end(), [](float s) { return std::isfinite(s); });
}

bool FiniteWithin(std::span<const float> signal, float limit) {
  return std::all_of(signal.begin(), signal.end(),
                     [limit](float s) { return std::isfinite(s) && std::fabs(s) <= limit; });
}

// The first of equal magnitudes wins, and an empty span also gives 0.
std::size_t IndexOfLargestMagnitude(std::span<const float> signal) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < signal.size(); ++i) {
    if (std::fabs(signal[i]) > std::fabs(signal[best])) best = i;
  }
  return best;
}

// Both energies cover only the overlapping samples, which keeps the result within -1 to 1 apart
// from rounding. Silence, or a lag as long as the signal, gives 0.
double Autocorrelation(std::span<const float> signal, std::size_t lag) {
  double xy = 0.0, xx = 0.0, yy = 0.0;
  for (std::size_t i = 0; i + lag < signal.size(); ++i) {
    xy += double{signal[i]} * signal[i + lag];
    xx += double{signal[i]} * signal[i];
    yy += double{signal[i + lag]} * signal[i + lag];
  }
  return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
}

double CrossingFrequency(std::span<const float> signal, double sampleRate) {
  double first = -1.0, last = -1.0;
  // Starts at -1 because the first crossing only opens a period: three crossings make two periods.
  int periods = -1;
  for (std::size_t i = 1; i < signal.size(); ++i) {
    if (signal[i - 1] < 0.0f && signal[i] >= 0.0f) {
      // Going from -0.25 to 0.75 puts the crossing 0.25 of a sample after i - 1.
      const double position =
          static_cast<double>(i - 1) + signal[i - 1] / (static_cast<double>(signal[i - 1]) - signal[i]);
      if (first < 0.0) first = position;
      last = position;
      ++periods;
    }
  }
  // Crossings at 10, 110 and 210 give 2 * 44100 / 200 = 441 Hz.
  return periods > 0 ? periods * sampleRate / (last - first) : 0.0;
}

double ToneAmplitude(std::span<const float> signal, double frequency, double sampleRate) {
  const std::size_t n = signal.size();
  // The window divides by n - 1, which a single sample would make zero.
  if (n < 2) return 0.0;
  const double omega = 2.0 * std::numbers::pi * frequency / sampleRate;
  const double coefficient = 2.0 * std::cos(omega);
  double s1 = 0.0, s2 = 0.0, windowSum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double window =
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1));
    windowSum += window;
    const double s0 = window * signal[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double real = s1 - s2 * std::cos(omega);
  const double imaginary = s2 * std::sin(omega);
  // A sine of amplitude A sums to about A / 2 times the window's sum, hence the factor 2 and the
  // division.
  return 2.0 * std::hypot(real, imaginary) / windowSum;
}

namespace {

// Moves `best` to the frequency of low..high (in steps of `step`) whose level beats `bestLevel`.
void ScanForLoudest(std::span<const float> signal, double low, double high, double step, double sampleRate,
                    double& best, double& bestLevel) {
  // Only a strictly louder tone replaces the best, so the lowest of equally loud frequencies
  // stays. Callers start bestLevel at -1 so that even silence, at level 0, beats it.
  for (double f = low; f <= high; f += step) {
    const double level = ToneAmplitude(signal, f, sampleRate);
    if (level > bestLevel) bestLevel = level, best = f;
  }
}

}  // namespace

double DominantFrequency(std::span<const float> signal, double low, double high, double step, double sampleRate) {
  double best = low, bestLevel = -1.0;
  ScanForLoudest(signal, low, high, step, sampleRate, best, bestLevel);
  return best;
}

double PeakFrequency(std::span<const float> signal, double low, double high, double sampleRate) {
  double best = low, bestLevel = -1.0;
  ScanForLoudest(signal, low, high, 1.0, sampleRate, best, bestLevel);
  const double coarse = best;
  // Carries on with the level found so far, so the fine scan can only improve on the coarse point.
  // It may reach 1 Hz beyond low or high.
  ScanForLoudest(signal, coarse - 1.0, coarse + 1.0, 0.1, sampleRate, best, bestLevel);
  return best;
}

double GainAt(const ProcessorFactory& factory, double frequency, double amplitude, std::size_t settleFrames,
              std::size_t measureFrames, double sampleRate) {
  const std::vector<float> in = Sine(frequency, amplitude, settleFrames + measureFrames, sampleRate);
  std::vector<float> out(in.size());
  factory()(in, out);
  // Skips the settling frames, so the processor's start-up transient stays out of the measurement.
  const std::span<const float> tail(out.data() + settleFrames, measureFrames);
  return ToneAmplitude(tail, frequency, sampleRate) / amplitude;
}

double PeakGainFrequency(const ProcessorFactory& factory, double low, double high, int steps, double amplitude) {
  // There are steps - 1 intervals, so steps must be at least 2 and low above 0. From 100 to 10000
  // in 3 steps the ratio is 10, giving 100, 1000 and 10000.
  const double ratio = std::pow(high / low, 1.0 / (steps - 1));
  double best = low, bestGain = -1.0;
  for (int i = 0; i < steps; ++i) {
    const double frequency = low * std::pow(ratio, i);
    const double gain = GainAt(factory, frequency, amplitude);
    if (gain > bestGain) bestGain = gain, best = frequency;
  }
  // Golden-section refinement between the grid neighbours of the best point.
  double a = best / ratio, b = best * ratio;
  const double invPhi = (std::sqrt(5.0) - 1.0) / 2.0;
  // Each round keeps about 0.618 of the bracket, so 20 rounds shrink it roughly 15000-fold. This
  // relies on a single peak between the neighbours. Each round also runs two fresh processors, 40
  // on top of the grid's.
  for (int i = 0; i < 20; ++i) {
    const double c = b - (b - a) * invPhi, d = a + (b - a) * invPhi;
    if (GainAt(factory, c, amplitude) > GainAt(factory, d, amplitude))
      b = d;
    else
      a = c;
  }
  return 0.5 * (a + b);
}

}  // namespace plugintest
