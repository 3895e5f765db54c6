#pragma once
// Measuring helpers for the plug-in tests: test signals in, levels, tone amplitudes and
// frequencies out. Plain functions over float blocks; no plug-in types.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace plugintest {

constexpr double kSampleRate = 44100.0;

// A sine of `amplitude` at `frequency` Hz, starting at phase 0.
std::vector<float> Sine(double frequency, double amplitude, std::size_t count, double sampleRate = kSampleRate);

// Uniform white noise in -amplitude..amplitude, reproducible from `seed` (Mersenne twister).
std::vector<float> Noise(std::size_t count, std::uint32_t seed, double amplitude = 1.0);

// Uniform white noise from a linear congruential generator: cheap and the same on every
// standard library.
std::vector<float> CongruentialNoise(std::size_t count, std::uint32_t seed, float amplitude = 1.0f);

// signal[begin, end) as a span.
std::span<const float> Between(std::span<const float> signal, std::size_t begin, std::size_t end);

double Rms(std::span<const float> signal);
double Mean(std::span<const float> signal);
double PeakMagnitude(std::span<const float> signal);
bool AllFinite(std::span<const float> signal);
// True when every sample is finite and within -limit..limit.
bool FiniteWithin(std::span<const float> signal, float limit);
std::size_t IndexOfLargestMagnitude(std::span<const float> signal);

// Normalised correlation of x[i] with x[i + lag] over the whole span.
double Autocorrelation(std::span<const float> signal, std::size_t lag);

// Mean frequency of an oscillation from its first to its last upward zero crossing, each
// placed between samples by linear interpolation; 0 when there are fewer than two.
double CrossingFrequency(std::span<const float> signal, double sampleRate = kSampleRate);

// Amplitude of the sinusoidal component at `frequency`, measured with a Hann-windowed
// Goertzel filter over the whole block; a pure sine of amplitude A measures about A.
double ToneAmplitude(std::span<const float> signal, double frequency, double sampleRate = kSampleRate);

// The frequency between low and high, scanned in steps of `step` Hz, with the largest tone
// amplitude.
double DominantFrequency(std::span<const float> signal, double low, double high, double step = 1.0,
                         double sampleRate = kSampleRate);

// The same to about 0.1 Hz: a 1 Hz scan, then a 0.1 Hz scan around its best point.
double PeakFrequency(std::span<const float> signal, double low, double high, double sampleRate = kSampleRate);

// A block processor: mono input to mono output, same length. Each call of the factory
// gives a processor in a fresh state, so every measurement starts alike.
using BlockProcessor = std::function<void(std::span<const float> in, std::span<float> out)>;
using ProcessorFactory = std::function<BlockProcessor()>;

// Steady-state gain at `frequency`: a sine of `amplitude` runs through a fresh processor
// for `settleFrames`, then the output tone is measured over `measureFrames`.
double GainAt(const ProcessorFactory& factory, double frequency, double amplitude = 0.1,
              std::size_t settleFrames = 8192, std::size_t measureFrames = 8192, double sampleRate = kSampleRate);

// The frequency of largest gain between `low` and `high`, searched on a logarithmic grid
// of `steps` points and then refined around the best point.
double PeakGainFrequency(const ProcessorFactory& factory, double low, double high, int steps = 48,
                         double amplitude = 0.1);

}  // namespace plugintest
