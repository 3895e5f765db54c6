#include "audio/codec/pcm_mixdown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace vocilex {
namespace {

// The sample the engine gets for a float level: rounded to the nearest, ties to even, and
// limited to the 16-bit range.
int16_t Reference(float level) {
  const float scaled = std::nearbyint(level * 32768.0f);
  if (!(scaled > -32768.0f)) return -32768;
  if (scaled >= 32767.0f) return 32767;
  return static_cast<int16_t>(scaled);
}

TEST(QuantizeToInt16, RoundsTiesToEvenAndLimitsEverythingElse) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float level;
    int16_t expected;
  } cases[] = {
      {0.0f, 0},
      {-0.0f, 0},
      {0.5f / 32768, 0},  // a tie goes to the even neighbour
      {1.5f / 32768, 2},
      {2.5f / 32768, 2},
      {-2.5f / 32768, -2},
      {-3.5f / 32768, -4},
      {0.6f / 32768, 1},
      {1.0f, 32767},
      {32766.5f / 32768, 32766},
      {32766.6f / 32768, 32767},
      {-1.0f, -32768},
      {-32767.5f / 32768, -32768},
      {4.0f, 32767},
      {-4.0f, -32768},
      {1e30f, 32767},
      {-1e30f, -32768},
      {inf, 32767},
      {-inf, -32768},
      {std::numeric_limits<float>::quiet_NaN(), -32768},
  };
  for (const auto& c : cases) {
    int16_t out = 1234;
    QuantizeToInt16(&c.level, 1, &out);
    EXPECT_EQ(out, c.expected) << "level " << c.level;
  }
}

TEST(QuantizeToInt16, AgreesWithNearbyintOverTheWholeRange) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> level(-1.2f, 1.2f);
  std::vector<float> input(100003);
  for (size_t i = 0; i < input.size(); ++i) {
    // Every third value an exact half step, where rounding modes differ.
    input[i] = i % 3 == 0 ? (std::floor(level(random) * 32768.0f) + 0.5f) / 32768.0f : level(random);
  }
  std::vector<int16_t> output(input.size());
  QuantizeToInt16(input.data(), input.size(), output.data());
  for (size_t i = 0; i < input.size(); ++i) ASSERT_EQ(output[i], Reference(input[i])) << "level " << input[i];
}

}  // namespace
}  // namespace vocilex
