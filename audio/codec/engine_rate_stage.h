#pragma once
// The last step of every sound decoder: one channel of floats at the source's rate
// becomes 16-bit samples at the engine rate. Sources at 44100 Hz are only quantized;
// others go through the streaming sample-rate converter.
//
// Only Open and Restart may allocate; they run when a sound is opened or restarted.
// Everything the audio thread calls afterwards works in storage reserved by them:
// the converter is fed in chunks of one fixed size, so its own buffers are sized once
// by the silence it is primed with, and a sound's end is drained with silence instead
// of ending the converter's signal (which only a reallocating clear would undo).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/resample/sample_rate_converter.h"

namespace vocilex {

class EngineRateStage {
 public:
  // Prepares for slices of at most maxSliceLength samples at sourceRate Hz.
  // Allocates; not real-time safe. False when the rate cannot be converted.
  bool Open(uint32_t sourceRate, size_t maxSliceLength);
  void Close();
  bool IsOpen() const { return sourceRate_ != 0; }
  uint32_t sourceRate() const { return sourceRate_; }
  // Most samples one block of output holds: a slice and the tail of its signal.
  size_t MaxOutput() const { return capacity_; }

  // Converts one slice of the signal (at most maxSliceLength samples) and appends the
  // result to the block being collected. The filter runs on from slice to slice.
  // Real-time safe.
  void Convert(const float* mono, size_t count);

  // The signal ends here: appends the rest of its converted samples to the block.
  // A Convert afterwards starts a new signal. Real-time safe.
  void Finish();

  // Hands out the block collected since the last call, as 16-bit samples, and starts
  // collecting the next one. Real-time safe.
  size_t TakeOutput(const int16_t*& samples);

  // Forgets the signal so far: the next Convert starts the sound anew, converted exactly
  // as the first time. Allocates; not real-time safe.
  void Restart();

  bool failed() const { return converter_.failed(); }

 private:
  void Prime();
  void StartSignal(size_t zeroChunks);
  void Feed(const float* chunk);

  uint32_t sourceRate_ = 0;
  size_t maxSliceLength_ = 0;
  bool resampling_ = false;
  SampleRateConverter converter_;

  // Input is handed to the converter in chunks of chunkLength_ samples, a whole multiple
  // of the source samples that span a whole number of engine samples (where that is
  // small), so a signal always starts on an engine sample.
  size_t chunkLength_ = 0;
  std::unique_ptr<float[]> pending_;  // input waiting for a whole chunk
  size_t pendingCount_ = 0;

  // Positions in the converter's whole output since it was cleared.
  uint64_t inputFed_ = 0;
  uint64_t outputSeen_ = 0;
  uint64_t signalStart_ = 0;         // output position of the signal's first sample
  uint64_t signalEnd_ = UINT64_MAX;  // just behind its last one, once it is finishing
  uint64_t signalInput_ = 0;         // source samples of the signal fed so far
  bool finished_ = false;

  size_t capacity_ = 0;
  size_t collected_ = 0;
  std::unique_ptr<float[]> converted_;
  std::unique_ptr<int16_t[]> output_;
};

}  // namespace vocilex
