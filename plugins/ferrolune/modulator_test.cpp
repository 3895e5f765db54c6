#include "plugins/ferrolune/modulator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ferrolune {
namespace {

// One swing of the modulator, sample by sample, against what m must be at each step.
TEST(Modulator, SwingsAroundTheCentreAndStaysInRange) {
  struct Case {
    const char* what;
    float rate, centre, depth;
    // m from the triangle's phase (0..1), before clamping.
    float (*expected)(float phase);
  };
  const Case cases[] = {
      {"no depth: m is the centre", 1.0f, 0.3f, 0.0f, [](float) { return 0.3f; }},
      {"full depth around the middle: m is the phase", 1.0f, 0.5f, 1.0f, [](float p) { return p; }},
      {"at the top: the upper half is cut at 1", 1.0f, 1.0f, 1.0f, [](float p) { return p + 0.5f; }},
      {"at the bottom: the lower half is cut at 0", 0.4f, 0.0f, 1.0f, [](float p) { return p - 0.5f; }},
      {"standing still at phase 0", 0.0f, 0.5f, 0.6f, [](float) { return 0.2f; }},
  };
  for (const Case& c : cases) {
    Modulator modulator;
    int atOne = 0;
    for (int i = 0; i < 2 * 4410; ++i) {
      const float m = modulator.Next(c.rate, c.centre, c.depth);
      const float expected = std::fmin(1.0f, std::fmax(0.0f, c.expected(modulator.triangle.phase)));
      ASSERT_NEAR(m, expected, 1e-6f) << c.what << " at " << i;
      atOne += m == 1.0f;
    }
    if (c.centre == 1.0f) {
      EXPECT_NEAR(atOne / (2.0 * 4410), 0.5, 0.01) << c.what;
    }
  }
}

// Rate 1 is a 10 Hz triangle at 44100 Hz: top after 2205 samples, bottom again after 4410.
TEST(Modulator, FullRateSwingsTenTimesASecond) {
  Modulator modulator;
  float top = 0.0f;
  for (int i = 1; i <= 4410; ++i) {
    const float m = modulator.Next(1.0f, 0.5f, 1.0f);
    if (i == 2205) top = m;
  }
  EXPECT_NEAR(top, 1.0f, 1e-3f);
  EXPECT_NEAR(modulator.triangle.phase, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace ferrolune
