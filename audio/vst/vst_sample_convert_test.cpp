#include "audio/vst/vst_sample_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vocilex {
namespace {

TEST(VstSampleConvert, EverySampleSurvivesTheRoundTrip) {
  std::vector<int16_t> samples;
  for (int x = -32768; x <= 32767; ++x) samples.push_back(static_cast<int16_t>(x));
  std::vector<float> floats(samples.size());
  Int16ToFloat(floats.data(), samples.data(), samples.size());
  EXPECT_GE(floats.front(), -1.0f);
  EXPECT_LE(floats.back(), 1.0f);
  std::vector<int16_t> back(samples.size());
  FloatToInt16(back.data(), floats.data(), floats.size());
  EXPECT_EQ(back, samples);
}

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
