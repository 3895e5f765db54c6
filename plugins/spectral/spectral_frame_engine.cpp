/*
 * Shifts pitch sample by sample with a phase vocoder over overlapping frames. Tick stores the
 * input in the frames in use, and a frame that comes due is windowed, transformed, turned into
 * magnitudes and frequencies, modified, rebuilt from running phases and windowed again, all in
 * place. The frames share one set of per-bin history, so they must be processed in time order, one
 * hop apart. The policy supplies the pitch ratio, the gate rules and whether suspending empties
 * the frames.
 */
#include "plugins/spectral/spectral_frame_engine.h"

#include "platform/fftw/vector_ops.h"
#include "platform/fftw/windows.h"
#include "plugins/spectral/shifter_policies.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace spectral {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

vocilex::fftw::WindowShape ShapeOf(int type) {
    switch (type) {
    case 1: return vocilex::fftw::WindowShape::Hamming;
    case 2: return vocilex::fftw::WindowShape::Blackman;
    case 3: return vocilex::fftw::WindowShape::Bartlett;
    default: return vocilex::fftw::WindowShape::Hann;
    }
}

}  // namespace

template <class Policy>
SpectralFrameEngine<Policy>::SpectralFrameEngine() : fft_(kMinOrder, kMaxOrder) {
    // A real transform of N samples has N / 2 + 1 bins of two doubles each, which makes N + 2.
    constexpr int kSpectrumSize = kMaxFrameSize + 2;
    constexpr int kPerBinArrays = 9;
    // This sum must match the take calls below, which hand out consecutive blocks without a bounds
    // check; another per-bin array also needs kPerBinArrays raised.
    const std::size_t total = std::size_t{kMaxFrames} * kMaxFrameSize + kMaxFrameSize + kSpectrumSize +
                              std::size_t{kPerBinArrays} * kMaxBins;
    storage_ = std::make_unique<double[]>(total);  // value-initialised: all zero
    double* next = storage_.get();
    auto take = [&next](int count) {
        double* block = next;
        next += count;
        return block;
    };
    for (double*& frame : frames_) frame = take(kMaxFrameSize);
    window_ = take(kMaxFrameSize);
    spectrum_ = take(kSpectrumSize);
    magnitude_ = take(kMaxBins);
    phase_ = take(kMaxBins);
    analysisFrequency_ = take(kMaxBins);
    lastPhase_ = take(kMaxBins);
    synthesisMagnitude_ = take(kMaxBins);
    synthesisFrequency_ = take(kMaxBins);
    lastSynthesisMagnitude_ = take(kMaxBins);
    lastSynthesisFrequency_ = take(kMaxBins);
    phaseSum_ = take(kMaxBins);
    BuildWindow();
}

template <class Policy>
SpectralFrameEngine<Policy>::~SpectralFrameEngine() = default;

// Fills just the first frameSize_ entries, so a change of size needs a new call as much as a
// change of shape.
template <class Policy>
void SpectralFrameEngine<Policy>::BuildWindow() {
    vocilex::fftw::FillWindow(ShapeOf(windowType_), window_, frameSize_);
    lastWindowType_ = windowType_;
}

template <class Policy>
void SpectralFrameEngine<Policy>::SetWindowType(int type) {
    windowType_ = std::clamp(type, 0, 3);
    if (windowType_ != lastWindowType_) BuildWindow();
}

template <class Policy>
void SpectralFrameEngine<Policy>::SetFftOrder(int order) {
    fftOrder_ = std::clamp(order, kMinOrder, kMaxOrder);
    frameSize_ = 1 << fftOrder_;
    numBins_ = frameSize_ / 2 + 1;
    BuildWindow();
    Suspend();
    // Audio held for the old length does not fit the new window: played out, it bangs.
    ClearFrames(0, kMaxFrames);
}

template <class Policy>
void SpectralFrameEngine<Policy>::SetOverlapCount(int count) {
    count = std::clamp(count, 1, kMaxFrames);
    if (count == overlapCount_) return;
    // Every frame but the first starts over, empty: one coming into use would otherwise play
    // out whatever it held when it last took part, and one staying in use would be processed
    // off its new stagger, half of it audio that was processed already.
    for (int i = 1; i < kMaxFrames; ++i) positions_[i] = 0;
    ClearFrames(1, std::max(count, overlapCount_));
    overlapCount_ = count;
    restartedFramesHeld_ = true;
}

// Empties the frames from first up to but not including end, over their full capacity, so that a
// longer FFT order set later finds no old samples.
template <class Policy>
void SpectralFrameEngine<Policy>::ClearFrames(int first, int end) {
    for (int i = first; i < end; ++i) std::fill_n(frames_[i], kMaxFrameSize, 0.0);
}

// Drops the phase and blur history at full capacity. Write positions stay as they are, and the
// remaining per-bin arrays need no clearing because each processed frame rewrites them before
// reading.
template <class Policy>
void SpectralFrameEngine<Policy>::Suspend() {
    if constexpr (Policy::kSuspendClearsFrames) ClearFrames(0, kMaxFrames);
    std::fill_n(spectrum_, kMaxFrameSize + 2, 0.0);
    for (double* perBin : {phase_, analysisFrequency_, lastPhase_, phaseSum_, lastSynthesisMagnitude_,
                           lastSynthesisFrequency_}) {
        std::fill_n(perBin, kMaxBins, 0.0);
    }
}

// In steady running a frame holds new input before its position and processed output from there
// on. The sum therefore reads the samples that the next call overwrites, and input comes out N - 1
// calls after it went in.
template <class Policy>
double SpectralFrameEngine<Policy>::Tick(float input) {
    const int count = overlapCount_;
    const int n = frameSize_;
    for (int i = 0; i < count; ++i) {
        double* frame = frames_[i];
        int& position = positions_[i];
        // A position may exceed N right after N shrank; every position is below 8192, so the
        // write stays inside the frame buffer until the wrap below brings it back.
        frame[position] = input;
        ++position;
        // Frame 0 has already advanced in this call and times the others: with N = 1024 and 4
        // frames, frames 1 to 3 come due when it reaches 256, 512 and 768.
        const bool due = i == 0 ? position == n : positions_[0] == n * i / count;
        if (due) {
            position = 0;
            // Processed even while held: the output phases count the frames processed.
            ProcessFrame(frame);
            // What a held frame collected was not a whole frame.
            if (i > 0 && restartedFramesHeld_) std::fill_n(frame, n, 0.0);
        }
        if (position >= n) position = n * i / count;
    }
    double sum = 0.0;
    const int heard = restartedFramesHeld_ ? 1 : count;
    for (int i = 0; i < heard; ++i) sum += frames_[i][positions_[i]];
    return sum;
}

template <class Policy>
void SpectralFrameEngine<Policy>::ProcessFrame(double* frame) {
    vocilex::fftw::MultiplyInto(window_, frame, frameSize_);
    fft_.Forward(fftOrder_, frame, spectrum_);
    AnalyseSpectrum();
    ModifySpectrum();
    SynthesiseSpectrum();
    fft_.Inverse(fftOrder_, spectrum_, frame);
    vocilex::fftw::MultiplyInto(window_, frame, frameSize_);
}

template <class Policy>
void SpectralFrameEngine<Policy>::AnalyseSpectrum() {
    const int bins = numBins_;
    const int count = overlapCount_;
    const double binWidth = controls_.sampleRate / frameSize_;
    // Successive frames lie N / count samples apart, in which a tone at the centre of bin k turns
    // by k of these steps.
    const double expectedAdvance = kTwoPi / count;
    vocilex::fftw::Magnitudes(spectrum_, magnitude_, bins);
    vocilex::fftw::Phases(spectrum_, phase_, bins);
    for (int k = 0; k < bins; ++k) {
        double deviation = 0.0;
        // A bin with no magnitude has no usable phase: it keeps the last stored one and reports
        // its centre frequency.
        if (magnitude_[k] != 0.0) {
            double delta = phase_[k] - lastPhase_[k] - k * expectedAdvance;
            lastPhase_[k] = phase_[k];
            // Bring the phase difference into -pi..pi by whole turns: truncate to multiples
            // of pi and round odd multiples away from zero.
            long turns = static_cast<long>(delta / std::numbers::pi);
            // For example, -1.5 pi truncates to -1, is rounded to -2, and delta becomes 0.5 pi.
            if (turns % 2 != 0) turns += turns > 0 ? 1 : -1;
            delta -= std::numbers::pi * static_cast<double>(turns);
            // Radians per hop become a fraction of a bin: with 4 frames, 0.25 pi is half a bin.
            deviation = delta * count / kTwoPi;
        }
        analysisFrequency_[k] = (k + deviation) * binWidth;
    }
}

template <class Policy>
void SpectralFrameEngine<Policy>::ModifySpectrum() {
    const int bins = numBins_;
    const float pitch = ClampUnit(controls_.pitch);
    const float gate = ClampUnit(controls_.gate);
    const double blur = ClampUnit(controls_.blur);
    const float ratio = Policy::PitchRatio(pitch);
    const double gateScale = Policy::GateScale(fftOrder_);
    const bool gateBinZero = Policy::GatesBinZero(gate);
    lastPitchUsed_ = pitch;

    std::fill_n(synthesisMagnitude_, bins, 0.0);
    std::fill_n(synthesisFrequency_, bins, 0.0);
    for (int k = 0; k < bins; ++k) {
        // Each output bin looks up its source, so a ratio of 2 fills bin 10 from bin 5. With a
        // ratio below 1 the top bins may find no source and stay silent.
        const int source = static_cast<int>(static_cast<float>(k) / ratio);
        if (source < bins) {
            // The threshold falls as 1 / k, so bin 0 needs its own rule to avoid dividing by zero.
            // A gated bin still plays the blurred tail of earlier frames.
            const bool gated = k == 0 ? gateBinZero : magnitude_[k] < gate * gateScale / k;
            synthesisMagnitude_[k] = gated ? blur * lastSynthesisMagnitude_[k]
                                           : (1.0 - blur) * magnitude_[source] + blur * lastSynthesisMagnitude_[k];
            synthesisFrequency_[k] =
                (1.0 - blur) * analysisFrequency_[source] * ratio + blur * lastSynthesisFrequency_[k];
            // A bin left without a frequency copies its lower neighbour, which this pass has
            // already finished.
            if (synthesisFrequency_[k] == 0.0 && k > 0) {
                synthesisFrequency_[k] = synthesisFrequency_[k - 1];
                synthesisMagnitude_[k] = synthesisMagnitude_[k - 1];
            }
        }
        lastSynthesisMagnitude_[k] = synthesisMagnitude_[k];
        lastSynthesisFrequency_[k] = synthesisFrequency_[k];
    }
}

template <class Policy>
void SpectralFrameEngine<Policy>::SynthesiseSpectrum() {
    const int bins = numBins_;
    const double binWidth = controls_.sampleRate / frameSize_;
    const double expectedAdvance = kTwoPi / overlapCount_;
    vocilex::fftw::ZeroComplex(spectrum_, bins);
    for (int k = 0; k < bins; ++k) {
        const double deviation = (synthesisFrequency_[k] - k * binWidth) / binWidth;
        // Reverses the analysis: with 4 frames, 1.5 bin widths in bin 1 is a deviation of 0.5, and
        // the phase advances by 0.75 pi. The sum runs on from frame to frame, one hop each.
        phaseSum_[k] += k * expectedAdvance + deviation * expectedAdvance;
        spectrum_[2 * k] = synthesisMagnitude_[k] * std::cos(phaseSum_[k]);
        spectrum_[2 * k + 1] = synthesisMagnitude_[k] * std::sin(phaseSum_[k]);
    }
}

// The member definitions live in this source file, so a further policy needs its own instantiation
// here.
template class SpectralFrameEngine<LurvanePolicy>;
template class SpectralFrameEngine<TazmolPolicy>;

}  // namespace spectral
