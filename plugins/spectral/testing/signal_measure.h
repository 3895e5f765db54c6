#pragma once
// Measuring helpers for the phase-vocoder plug-in tests: test signals, tone level by Goertzel,
// frequency by a fine Goertzel scan, RMS, correlation. Header-only; tests only.

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace spectral::testing {

inline std::vector<float> Sine(double frequency, double amplitude, std::size_t count, double rate = 44100.0) {
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    }
    return out;
}

// Amplitude of the component at `frequency` (a full-scale sine gives 1), Hann-weighted so that
// neighbouring tones leak little.
inline double ToneAmplitude(std::span<const float> x, double frequency, double rate = 44100.0) {
    const std::size_t n = x.size();
    // Rotating phasors instead of a cosine per sample: the scans below call this often.
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * frequency / rate);
    const std::complex<double> windowStep = std::polar(1.0, 2.0 * std::numbers::pi / n);
    std::complex<double> phasor = 1.0, windowPhasor = 1.0, sum = 0.0;
    double weightSum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * windowPhasor.real();
        sum += w * double{x[i]} * phasor;
        weightSum += w;
        phasor *= step;
        windowPhasor *= windowStep;
    }
    return 2.0 * std::abs(sum) / weightSum;
}

// Frequency of the strongest component between low and high (Hz), to about 0.1 Hz.
inline double PeakFrequency(std::span<const float> x, double low, double high, double rate = 44100.0) {
    double best = low, bestLevel = -1.0;
    for (double f = low; f <= high; f += 1.0) {
        const double level = ToneAmplitude(x, f, rate);
        if (level > bestLevel) bestLevel = level, best = f;
    }
    const double coarse = best;
    for (double f = coarse - 1.0; f <= coarse + 1.0; f += 0.1) {
        const double level = ToneAmplitude(x, f, rate);
        if (level > bestLevel) bestLevel = level, best = f;
    }
    return best;
}

inline double Rms(std::span<const float> x) {
    double sum = 0.0;
    for (float v : x) sum += double{v} * v;
    return x.empty() ? 0.0 : std::sqrt(sum / x.size());
}

inline double Mean(std::span<const float> x) {
    double sum = 0.0;
    for (float v : x) sum += v;
    return x.empty() ? 0.0 : sum / x.size();
}

// Normalised correlation of x[i] with x[i + lag] over the whole span.
inline double Autocorrelation(std::span<const float> x, std::size_t lag) {
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (std::size_t i = 0; i + lag < x.size(); ++i) {
        xy += double{x[i]} * x[i + lag];
        xx += double{x[i]} * x[i];
        yy += double{x[i + lag]} * x[i + lag];
    }
    return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
}

inline std::size_t IndexOfLargestMagnitude(std::span<const float> x) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (std::fabs(x[i]) > std::fabs(x[best])) best = i;
    }
    return best;
}

}  // namespace spectral::testing
