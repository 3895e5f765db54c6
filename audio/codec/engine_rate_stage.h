#pragma once
// The last step of every sound decoder: one channel of floats at the source's rate
// becomes 16-bit samples at the engine rate. Sources at 44100 Hz are only quantized;
// others go through the streaming sample-rate converter.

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

  // Converts one slice (at most maxSliceLength samples) and returns how many 16-bit
  // samples it left in Output(). The converter's filter state runs on from slice to
  // slice. Real-time safe.
  size_t Convert(const float* mono, size_t count);

  // At the end of the signal: moves the converter's tail into Output() and returns its
  // length; call until it returns 0. A Convert after a flush starts a new signal.
  // Real-time safe.
  size_t Flush();

  // Starts a new signal (after a rewind to the start of the sound). Real-time safe.
  void Restart();

  bool failed() const { return converter_.failed(); }
  const int16_t* Output() const { return output_.get(); }

 private:
  size_t Quantize(size_t count);

  uint32_t sourceRate_ = 0;
  size_t maxSliceLength_ = 0;
  bool resampling_ = false;
  bool flushed_ = false;
  SampleRateConverter converter_;
  size_t capacity_ = 0;
  std::unique_ptr<float[]> converted_;
  std::unique_ptr<int16_t[]> output_;
};

}  // namespace vocilex
