/*
 * Pins the two sample conversions to exact results: first all 65536 samples there and back, then
 * chosen values in each direction, and last the clamping of input that has no 16-bit counterpart.
 */
#include "audio/vst/vst_sample_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vocilex {
namespace {

TEST(VstSampleConvert, EverySampleSurvivesTheRoundTrip) {
  std::vector<int16_t> samples;
  // Counts in int, because an int16_t could never exceed 32767 and the loop would not end.
  for (int x = -32768; x <= 32767; ++x) samples.push_back(static_cast<int16_t>(x));
  std::vector<float> floats(samples.size());
  Int16ToFloat(floats.data(), samples.data(), samples.size());
  EXPECT_GE(floats.front(), -1.0f);
  EXPECT_LE(floats.back(), 1.0f);
  std::vector<int16_t> back(samples.size());
  FloatToInt16(back.data(), floats.data(), floats.size());
  EXPECT_EQ(back, samples);
}

// The scaling is symmetric about -0.5: silence reaches a plug-in as a tiny positive value,
// and the way back rounds towards zero after the half-step shift.
TEST(VstSampleConvert, ExactScaling) {
  // -1 and 0 become -0.5 and 0.5 before scaling, hence results of equal size and opposite sign;
  // the two extremes land just inside -1 and 1.
  const int16_t samples[] = {-32768, -1, 0, 1, 32767};
  const float expected[] = {-0x1.fffffcp-1f, -0x1.0000fep-16f, 0x1.0000fep-16f, 0x1.80017cp-15f, 0x1.fffffcp-1f};
  float floats[std::size(samples)];
  Int16ToFloat(floats, samples, std::size(samples));
  for (size_t i = 0; i < std::size(samples); ++i) EXPECT_EQ(floats[i], expected[i]) << samples[i];

  const float values[] = {0.5f, -0.5f, 0.25f, -0.25f, -1e-5f, 0.999f};
  // 0.5 gives 16383.75 - 0.5 = 16383.25, cut to 16383; -0.5 gives -16384.25, cut to -16384. -1e-5
  // gives about -0.83, which truncates to 0.
  const int16_t back[] = {16383, -16384, 8191, -8192, 0, 32734};
  int16_t out[std::size(values)];
  FloatToInt16(out, values, std::size(values));
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(out[i], back[i]) << values[i];
}

// Infinities clamp like other values beyond the range, and NaN of either sign gives 0.
TEST(VstSampleConvert, OutOfRangeAndNotANumber) {
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {2.0f, -2.0f, 1.0f, -1.0f, inf, -inf, std::nanf(""), -std::nanf(""), 0.0f};
  const int16_t expected[] = {32767, -32768, 32767, -32768, 32767, -32768, 0, 0, 0};
  int16_t out[std::size(values)];
  FloatToInt16(out, values, std::size(values));
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(out[i], expected[i]) << values[i];
}

}  // namespace
}  // namespace vocilex
