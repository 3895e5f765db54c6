#pragma once
// Streaming phase vocoder, one instance per direction. An analysing instance takes blocks of
// D input samples and returns one frame per block: N/2 + 1 channels as (amplitude, frequency
// in Hz) pairs. A synthesising instance takes such frames and returns output samples by
// accumulating each channel's phase, transforming back and overlap-adding.
//
// The analysis window is twice the FFT length and is folded modulo N before the transform,
// which makes the channels narrow; the synthesis window is an interpolating window of the same
// length. Frames are referenced to absolute stream time, so that with unchanged frames the
// output is the input, delayed.

#include "plugins/ferrolune/mixed_radix_fft.h"

#include <vector>

namespace ferrolune {

class PvocEngine {
 public:
  enum Mode { kBounded = 1, kEndless = 2 };
  static constexpr long kBoundedLength = 100000000;  // input samples of a bounded stream
  static constexpr int kMaxHalfLength = 16384;

  // Sets up for sample rate `rate`, FFT length `fftLength` (made even) and hop `hop`.
  // False for a length below 1 or whose half exceeds 16384, a hop below 1, an unknown mode,
  // or failed allocation. Not real-time safe; call once.
  bool Init(int rate, int fftLength, int hop, int mode);

  // Appends `hop` samples and writes N/2 + 1 (amplitude, frequency) pairs to `frame`
  // (N + 2 floats). Returns the hop. Real-time safe.
  int Analyze(const float* input, float* frame);

  // Resynthesises one frame of (amplitude, frequency) pairs (not changed) and writes the
  // samples that became complete to `output`: none during start-up, then `hop` per call.
  // Returns their number. Real-time safe.
  int Synthesize(const float* frame, float* output);

  int FftLength() const { return fftLength_; }
  int Hop() const { return hop_; }
  int Channels() const { return fftLength_ / 2 + 1; }

  // The two windows, indexed from -half to +half (for tests).
  float AnalysisWindow(int i) const { return analysisWindow_[i + halfLength_]; }
  float SynthesisWindow(int i) const { return synthesisWindow_[i + halfLength_]; }

 private:
  void Advance();

  int rate_ = 0;
  float rateFloat_ = 0.0f;
  int fftLength_ = 0;   // N
  int halfLength_ = 0;  // half window length: Wa = Ws = N (windows are 2N long)
  int hop_ = 0;         // D = I
  int mode_ = 0;
  float channelSpacing_ = 0.0f;   // F = R / N
  float frequencyFactor_ = 0.0f;  // Kin: phase step per hop -> Hz
  double phaseFactor_ = 0.0;      // Kout: Hz -> phase step per hop

  MixedRadixFft fft_;
  std::vector<float> analysisWindow_;   // 2N + 1 values
  std::vector<float> synthesisWindow_;  // 2N + 1 values
  std::vector<float> inputRing_;        // 8N values
  std::vector<float> outputRing_;       // 8N values
  std::vector<float> analysisFrame_;    // N + 2 values
  std::vector<float> synthesisFrame_;   // N + 2 values
  std::vector<float> lastPhase_;        // per channel
  // Per channel output phase in radians, double and wrapped to -pi..pi: a float sum of
  // phase steps drifts within minutes and detunes the output.
  std::vector<double> phaseSum_;

  long inputTime_ = 0;   // nI
  long outputTime_ = 0;  // nO
  int inputWrite_ = 0;
  int outputRead_ = 0;
  int pendingOutput_ = 0;
};

}  // namespace ferrolune
