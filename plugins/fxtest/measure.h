#pragma once
// Measuring helpers for the effect plug-in tests: test signals in, levels and
// spectral amplitudes out. Plain functions over float blocks; no plug-in types.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace fxtest {

constexpr double kSampleRate = 44100.0;

// A sine of `amplitude` at `frequency` Hz, starting at phase 0.
std::vector<float> Sine(double frequency, std::size_t frames, double amplitude = 1.0,
                        double sampleRate = kSampleRate);

// Uniform white noise in -amplitude..amplitude, reproducible from `seed`.
std::vector<float> Noise(std::size_t frames, std::uint32_t seed, double amplitude = 1.0);

double Rms(std::span<const float> signal);
double PeakMagnitude(std::span<const float> signal);
bool AllFinite(std::span<const float> signal);

// Mean frequency of an oscillation from its first to its last upward zero crossing, each
// placed between samples by linear interpolation; 0 when there are fewer than two.
double CrossingFrequency(std::span<const float> signal, double sampleRate = kSampleRate);

// Amplitude of the sinusoidal component at `frequency`, measured with a Hann-windowed
// Goertzel filter over the whole block; a pure sine of amplitude A measures about A.
double ToneAmplitude(std::span<const float> signal, double frequency,
                     double sampleRate = kSampleRate);

// A block processor: mono input to mono output, same length. Each call of the factory
// gives a processor in a fresh state, so every measurement starts alike.
using BlockProcessor = std::function<void(std::span<const float> in, std::span<float> out)>;
using ProcessorFactory = std::function<BlockProcessor()>;

// Steady-state gain at `frequency`: a sine of `amplitude` runs through a fresh processor
// for `settleFrames`, then the output tone is measured over `measureFrames`.
double GainAt(const ProcessorFactory& factory, double frequency, double amplitude = 0.1,
              std::size_t settleFrames = 8192, std::size_t measureFrames = 8192,
              double sampleRate = kSampleRate);

// The frequency of largest gain between `low` and `high`, searched on a logarithmic grid
// of `steps` points and then refined around the best point.
double PeakGainFrequency(const ProcessorFactory& factory, double low, double high,
                         int steps = 48, double amplitude = 0.1);

}  // namespace fxtest
