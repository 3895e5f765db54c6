/*
 * Filters one sample per call, with all state carried over from the previous calls. The input and
 * its 2-sample-old copy feed the recursive sections in series, and an older input sample is added
 * at the end.
 */
#include "plugins/brindleflux/dsp/output_filter.h"

#include <algorithm>

namespace brindleflux {

namespace {

// Numerator and denominator both sum to about 0.1128, so this section passes a constant input at
// gain 1.
constexpr float kLowB[4] = {0.01409970037639141f, 0.04229909926652908f, 0.04229909926652908f, 0.01409970037639141f};
constexpr float kLowA[4] = {1.0f, -1.8730272054672241f, 1.300326943397522f, -0.3145020008087158f};
constexpr float kBandB[7] = {0.5012273788452148f, -2.9677679538726807f, 7.361067771911621f, -9.789045333862305f,
                             7.361067771911621f,  -2.9677679538726807f, 0.5012273788452148f};
constexpr float kBandA[7] = {1.0f,
                             -4.60533332824707f,
                             8.898366928100586f,
                             -9.298990249633789f,
                             5.575471878051758f,
                             -1.8202580213546753f,
                             0.25075170397758484f};

// Keeps the recursive states away from denormal numbers.
constexpr float kDenormalGuard = 1e-20f;

}  // namespace

float BrindlefluxIirPair::Process(float x, float nice) {
  // The ranges overlap, so the copy must run from the back; afterwards history_[k] is x[n-k].
  std::copy_backward(history_.begin(), history_.end() - 1, history_.end());
  history_[0] = x;
  // The recursive states stand still while the filter is off and continue from there when it comes
  // back on.
  if (nice < 0.5f) return history_[5];

  float w = (x + kDenormalGuard) * kLowA[0];
  for (int k = 1; k <= 3; ++k) w -= kLowA[k] * low_state_[k - 1];
  float low = kLowB[0] * w;
  for (int k = 1; k <= 3; ++k) low += kLowB[k] * low_state_[k - 1];
  // Shifted only now, since both sums above need the old states.
  std::copy_backward(low_state_.begin(), low_state_.end() - 1, low_state_.end());
  low_state_[0] = w;

  const float g = (low + history_[2]) * 0.25f;
  float u = g * kBandA[0];
  for (int k = 1; k <= 6; ++k) u -= kBandA[k] * band_state_[k - 1];
  float y = kBandB[0] * u;
  for (int k = 1; k <= 6; ++k) y += kBandB[k] * band_state_[k - 1];
  std::copy_backward(band_state_.begin(), band_state_.end() - 1, band_state_.end());
  band_state_[0] = u;

  return y + history_[8];
}

}  // namespace brindleflux
