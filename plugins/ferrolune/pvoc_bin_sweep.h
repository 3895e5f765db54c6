#pragma once
// Ferrolune's spectral processor: every D samples it analyses the input into channels, scales
// each channel's frequency by a triangle that runs across the channels (top channel first) and
// by the modulation value, smooths the channel amplitudes from frame to frame, and
// resynthesises. Output lags the input by 10 blocks plus one sample (2561 samples for D = 256).

#include "plugins/ferrolune/pvoc_engine.h"
#include "plugins/ferrolune/triangle.h"

#include <vector>

namespace ferrolune {

class PvocBinSweep {
 public:
  // False if already set up, for a length below 1, a rate below 1, a hop below 1 or above half
  // the length, or when an engine cannot be set up (then nothing stays allocated). An odd
  // length is made even, as the engines do. Not real-time safe.
  bool Init(int rate, int fftLength, int hop, int mode);
  bool IsReady() const { return ready_; }

  // One sample through the processor; 0 when it is not set up. Real-time safe.
  // sweep: the triangle's step per channel is sweep / 128; modulation: 0..1 factor on every
  // frequency; smoothing: weight of the previous frame's amplitude (1 freezes them).
  float Tick(float input, float sweep, float modulation, float smoothing);

  // Scales frequencies and smooths amplitudes of one frame of `channels` channels.
  void ModifyFrame(float* amplitudes, float* frequencies, int channels, float modulation, float sweep, float smoothing);

 private:
  bool ready_ = false;
  int hop_ = 0;
  int rate_ = 0;
  int channels_ = 0;
  PvocEngine analyser_;
  PvocEngine synthesiser_;
  std::vector<float> spectrum_;  // N + 2
  std::vector<float> inputBlock_;
  std::vector<float> outputBlock_;
  std::vector<float> amplitudes_;
  std::vector<float> frequencies_;
  std::vector<float> previousAmplitudes_;
  int stored_ = 0;
  int readPosition_ = 0;
  Triangle sweep_;
};

}  // namespace ferrolune
