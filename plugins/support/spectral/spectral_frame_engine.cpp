#include "plugins/support/spectral/spectral_frame_engine.h"

#include "platform/fftw/phase_maths.h"
#include "platform/fftw/vector_ops.h"
#include "platform/fftw/windows.h"
#include "plugins/support/spectral/shifter_policies.h"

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

// A phase difference brought into -pi..pi by whole turns, an odd multiple of pi going away from
// zero (pi to -pi, -pi to pi), as the engine always did: the real-valued bins 0 and N/2 step by
// exactly pi, and with a ratio other than 1 the end chosen decides their output phase.
// Branch-free, so that the loop over bins vectorises.
double WrapPhaseDifference(double delta) {
  const double halfTurns = delta / std::numbers::pi;
  const double turns = std::fabs(halfTurns) * 0.5;
  double nearest = vocilex::fftw::RoundToNearest(turns);
  nearest += turns - nearest == 0.5 ? 1.0 : 0.0;
  return delta - std::numbers::pi * std::copysign(2.0 * nearest, halfTurns);
}

// The source bin of each output bin, asked for in ascending order. Shifting down or not at all,
// output bin k takes bin k / r, truncated. Shifting up, source bin j feeds only the first output
// bin that maps back to it (the first k at or above j * r) and the bins up to the next one stay
// silent: copied into every output bin that maps back to it, one source bin gave its neighbours
// one running phase, which put the frame's energy at the frame edges, where the synthesis window
// removes it. j * r is taken a hundredth of a bin low, so that a ratio a hair either side of a
// whole number (the float octave is 1.9999999) picks the same bins as the exact ratio.
class SourceBins {
 public:
  SourceBins(float ratio, int bins) : ratio_(ratio), bins_(bins) {}

  // `bins` (no source) for an output bin that stays silent.
  int For(int k) {
    if (!(ratio_ > 1.0f)) return static_cast<int>(static_cast<float>(k) / ratio_);
    if (k != nextTarget_) return bins_;
    const int source = nextSource_++;
    nextTarget_ = static_cast<int>(std::ceil(nextSource_ * double{ratio_} - kRoundingAllowance));
    return source;
  }

 private:
  static constexpr double kRoundingAllowance = 0.01;
  float ratio_;
  int bins_;
  int nextSource_ = 0;
  int nextTarget_ = 0;
};

}  // namespace

template <class Policy>
SpectralFrameEngine<Policy>::SpectralFrameEngine() : fft_(kMinOrder, kMaxOrder) {
  constexpr int kSpectrumSize = kMaxFrameSize + 2;
  constexpr int kPerBinArrays = 9;
  const std::size_t total =
      std::size_t{kMaxFrames} * kMaxFrameSize + kMaxFrameSize + kSpectrumSize + std::size_t{kPerBinArrays} * kMaxBins;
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

template <class Policy>
void SpectralFrameEngine<Policy>::ClearFrames(int first, int end) {
  for (int i = first; i < end; ++i) std::fill_n(frames_[i], kMaxFrameSize, 0.0);
}

template <class Policy>
void SpectralFrameEngine<Policy>::Suspend() {
  if constexpr (Policy::kSuspendClearsFrames) ClearFrames(0, kMaxFrames);
  std::fill_n(spectrum_, kMaxFrameSize + 2, 0.0);
  for (double* perBin :
       {phase_, analysisFrequency_, lastPhase_, phaseSum_, lastSynthesisMagnitude_, lastSynthesisFrequency_}) {
    std::fill_n(perBin, kMaxBins, 0.0);
  }
}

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
  const double expectedAdvance = kTwoPi / count;
  vocilex::fftw::Magnitudes(spectrum_, magnitude_, bins);
  vocilex::fftw::Phases(spectrum_, phase_, bins);
  // A bin without magnitude keeps its last phase and reports its centre frequency. Written
  // with a weight rather than a second choice on the same condition, which GCC would turn
  // back into a branch and then not vectorise.
  for (int k = 0; k < bins; ++k) {
    const double current = phase_[k];
    const double previous = lastPhase_[k];
    const double delta = WrapPhaseDifference(current - previous - k * expectedAdvance);
    const double weight = magnitude_[k] != 0.0 ? 1.0 : 0.0;
    lastPhase_[k] = magnitude_[k] != 0.0 ? current : previous;
    analysisFrequency_[k] = (k + delta * weight * count / kTwoPi) * binWidth;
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
  SourceBins sources(ratio, bins);
  for (int k = 0; k < bins; ++k) {
    const int source = sources.For(k);
    if (source < bins) {
      const bool gated = k == 0 ? gateBinZero : magnitude_[k] < gate * gateScale / k;
      synthesisMagnitude_[k] = gated ? blur * lastSynthesisMagnitude_[k]
                                     : (1.0 - blur) * magnitude_[source] + blur * lastSynthesisMagnitude_[k];
      synthesisFrequency_[k] = (1.0 - blur) * analysisFrequency_[source] * ratio + blur * lastSynthesisFrequency_[k];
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
    // Kept within -pi..pi: an unbounded sum grows by up to 10^5 a frame in the top bins and
    // loses phase precision as it grows.
    phaseSum_[k] = vocilex::fftw::WrapPhase(phaseSum_[k] + k * expectedAdvance + deviation * expectedAdvance);
    const vocilex::fftw::SinCos rotation = vocilex::fftw::FastSinCos(phaseSum_[k]);
    spectrum_[2 * k] = synthesisMagnitude_[k] * rotation.cos;
    spectrum_[2 * k + 1] = synthesisMagnitude_[k] * rotation.sin;
  }
}

template class SpectralFrameEngine<LurvanePolicy>;
template class SpectralFrameEngine<TazmolPolicy>;

}  // namespace spectral
