#pragma once
// Streaming phase-vocoder frame engine of the spectral pitch shifters: up to eight frames of
// N samples run side by side, staggered by N / count. Each frame collects input samples; when
// full it is windowed, transformed, analysed, pitch-shifted, gated and blurred, resynthesised,
// transformed back and windowed again in place, and is then read out while the next input
// overwrites it. An input sample reaches the output N - 1 samples later.
//
// All buffers exist at their largest size (N = 8192) from construction, so changes of frame
// length, overlap count or window never allocate.

#include "platform/fftw/real_fft.h"
#include "plugins/support/common/unit_value.h"

#include <cmath>
#include <memory>

namespace spectral {

using plugincommon::ClampUnit;

// The controls read at every frame, as the host set them (clamped to 0..1 here, NaN -> 0).
struct FrameControls {
  float gate = 0.0f;
  float blur = 0.0f;
  float pitch = 0.5f;
  double sampleRate = 44100.0;
};

template <class Policy>
class SpectralFrameEngine {
 public:
  static constexpr int kMaxFrames = 8;
  static constexpr int kMinOrder = 8;
  static constexpr int kMaxOrder = 13;
  static constexpr int kMaxFrameSize = 1 << kMaxOrder;
  static constexpr int kMaxBins = kMaxFrameSize / 2 + 1;

  enum WindowType { kHann = 0, kHamming = 1, kBlackman = 2, kBartlett = 3 };

  // N = 1024, four frames, Hann window, every write position 0, all buffers zero.
  // Not real-time safe (allocates and plans FFTs); throws std::bad_alloc.
  SpectralFrameEngine();
  ~SpectralFrameEngine();
  SpectralFrameEngine(const SpectralFrameEngine&) = delete;
  SpectralFrameEngine& operator=(const SpectralFrameEngine&) = delete;

  // Setting changes; real-time safe, never while Tick runs.
  // Rebuilds the window when the type differs from the one it was last built with.
  void SetWindowType(int type);
  // New frame length 2^order (order clamped to 8..13): rebuilds the window and clears as on a
  // pause, the frames' audio included. Write positions are kept; the wrap rule brings them
  // back into range.
  void SetFftOrder(int order);
  // New number of frames (clamped to 1..8). Every frame but the first starts over, empty,
  // from position 0, and is held (processed, but not heard, and emptied after each
  // processing) until ReleaseRestartedFrames: the caller scales a whole call by the count it
  // began with, so frames heard within the call of a change would be too loud.
  void SetOverlapCount(int count);
  void ReleaseRestartedFrames() { restartedFramesHeld_ = false; }
  // A sample rate that is not a positive number keeps the default 44100 Hz: the bin width
  // divides by it, and one NaN would stay in the phase sums for good.
  void SetControls(const FrameControls& controls) {
    controls_ = controls;
    if (!(controls_.sampleRate > 0.0) || !std::isfinite(controls_.sampleRate)) controls_.sampleRate = 44100.0;
  }

  // What a pause does (effMainsChanged off): forgets the spectral memory, and with Lurvane's
  // rules the audio held in the frames too. Real-time safe.
  void Suspend();

  // One input sample in; the sum of the frames' processed samples out (unscaled: the caller
  // scales by 2 / OverlapCount()). Real-time safe.
  double Tick(float input);

  int FftOrder() const { return fftOrder_; }
  int FrameSize() const { return frameSize_; }
  int NumBins() const { return numBins_; }
  int OverlapCount() const { return overlapCount_; }
  int WindowType() const { return windowType_; }
  // The pitch value (0..1) the last processed frame used; 0.5 before the first frame.
  float LastPitchUsed() const { return lastPitchUsed_; }
  int WritePosition(int frame) const { return positions_[frame]; }

 private:
  void BuildWindow();
  void ClearFrames(int first, int end);  // frames first..end-1
  void ProcessFrame(double* frame);
  void AnalyseSpectrum();
  void ModifySpectrum();
  void SynthesiseSpectrum();

  vocilex::fftw::RealFft fft_;
  std::unique_ptr<double[]> storage_;
  double* frames_[kMaxFrames];
  double* window_;
  double* spectrum_;
  double* magnitude_;
  double* phase_;
  double* analysisFrequency_;
  double* lastPhase_;
  double* synthesisMagnitude_;
  double* synthesisFrequency_;
  double* lastSynthesisMagnitude_;
  double* lastSynthesisFrequency_;
  double* phaseSum_;

  int positions_[kMaxFrames] = {};
  int fftOrder_ = 10;
  int frameSize_ = 1024;
  int numBins_ = 513;
  int overlapCount_ = 4;
  int windowType_ = kHann;
  int lastWindowType_ = kHann;
  FrameControls controls_;
  float lastPitchUsed_ = 0.5f;
  bool restartedFramesHeld_ = false;
};

}  // namespace spectral
