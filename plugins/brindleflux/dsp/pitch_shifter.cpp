/*
 * Writes each input sample into a ring and returns two delayed reads of it, weighted by a window
 * over their delay. The changing delay is what shifts the pitch.
 */
#include "plugins/brindleflux/dsp/pitch_shifter.h"

#include <cmath>

#include "plugins/brindleflux/dsp/table_math.h"

namespace brindleflux {

namespace {
constexpr std::uint32_t kMask = BrindlefluxHannTable::kWindowSize - 1;
constexpr int kFractionBits = 12;  // tap phases count 1/4096 of a sample
}  // namespace

BrindlefluxHannTable::BrindlefluxHannTable(float sample_rate)
    : window_(kWindowSize), buffer_(kWindowSize, 0.0f), sample_rate_(sample_rate) {
  for (std::uint32_t i = 0; i < kWindowSize; ++i) {
    window_[i] = std::cos((static_cast<float>(i) / (kWindowSize - 1) - 0.5f) * 6.2831855f) * 0.5f + 0.5f;
  }
}

float BrindlefluxHannTable::Exp2(float y) { return std::exp2(y); }

float BrindlefluxHannTable::Process(float x, float pitch) {
  semitones_ = (pitch - 0.5f) * 48;
  const float ratio = Exp2(semitones_ * (1.0f / 12));
  // At pitch 0.75 the ratio is 2, so the step is -4096 + 10240 = 6144: the delay shrinks by 1.5
  // samples per tick.
  step_ = -4096 - TruncToInt32((ratio + ratio * 0.25f) * -4096);

  buffer_[write_index_] = x;
  const std::uint32_t delay_a = (tap_a_ >> kFractionBits) & kMask;
  const std::uint32_t delay_b = (tap_b_ >> kFractionBits) & kMask;
  const float result = buffer_[(write_index_ - delay_a) & kMask] * window_[delay_a] +
                       buffer_[(write_index_ - delay_b) & kMask] * window_[delay_b];

  // Unsigned wraparound is harmless here, as 2^32 is a multiple of the 2048 * 4096 tap cycle.
  tap_a_ -= static_cast<std::uint32_t>(step_);
  tap_b_ -= static_cast<std::uint32_t>(step_);
  write_index_ = (write_index_ + 1) & kMask;
  return result;
}

}  // namespace brindleflux
