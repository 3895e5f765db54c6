#pragma once
// Fractional delay line of Skelmire's combs: a ring buffer whose read position trails the
// write position by a fractional number of samples, read with linear interpolation.
// SetDelay is called before each TickLinear, so the output lags the input by exactly the
// delay (a delay below 1 mixes in the sample just written).

#include <cstdint>
#include <vector>

namespace skelmire {

class SkelmireDelayLine {
 public:
  // Allocates capacity + 1 cells (throws std::bad_alloc when it cannot); not real-time.
  SkelmireDelayLine(float delay, std::int32_t capacity);

  // Fills every cell with the small fill value and forgets the last output.
  void Clear();
  // Delays above the capacity are held at the capacity; negative ones (and NaN) mean none.
  // Real-time safe.
  void SetDelay(float delay);
  // Writes x and returns the interpolated sample `delay` behind it. Real-time safe.
  float TickLinear(float x);

  float LastOut() const { return lastOutput_; }
  std::int32_t Length() const { return length_; }

  static constexpr float kFillValue = 0.001f;

 private:
  std::int32_t length_;
  std::vector<float> buffer_;
  std::int32_t writePosition_ = 0;
  std::int32_t readPosition_ = 0;
  float alpha_ = 0.0f;
  float oneMinusAlpha_ = 1.0f;
  float lastOutput_ = 0.0f;
};

}  // namespace skelmire
