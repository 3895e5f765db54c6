/*
 * Checks the delay line against outputs worked out by hand, on a line of capacity 220: first with
 * a delay held at that limit, then with short, fractional, negative and NaN delays.
 */
#include "plugins/quenbrook_skelmire_stereo/skelmire_delay_line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace skelmire {
namespace {

TEST(SkelmireDelayLine, LongDelaysAreHeldAtTheCapacityAndReadTheFillFirst) {
  SkelmireDelayLine line(1000.0f, 220);
  ASSERT_EQ(line.Length(), 221);
  for (int n = 0; n < 300; ++n) {
    line.SetDelay(1000.0f);
    const float out = line.TickLinear(static_cast<float>(n + 1));
    // The first 220 reads meet cells not yet written; at n = 220 the input 1 comes back.
    ASSERT_EQ(out, n < 220 ? SkelmireDelayLine::kFillValue : static_cast<float>(n + 1 - 220)) << n;
  }
}

TEST(SkelmireDelayLine, ReadsInterpolatedSamplesBehindTheWrite) {
  struct Case {
    float delay;
    float expected;  // output for the input 5 after the inputs 1, 2, 3, 4
  };
  // For 2.25 the read point is 4 - 2.25 = 1.75, between cell 1 (holding 2) and cell 2 (holding 3).
  const Case cases[] = {
      {0.0f, 5.0f}, {2.25f, 0.75f * 3 + 0.25f * 2}, {0.5f, 4.5f}, {1.0f, 4.0f}, {-3.0f, 5.0f}, {NAN, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    SkelmireDelayLine line(0.0f, 220);
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) line.TickLinear(x);
    line.SetDelay(c.delay);
    EXPECT_FLOAT_EQ(line.TickLinear(5.0f), c.expected);
    EXPECT_FLOAT_EQ(line.LastOut(), c.expected);
  }
}

}  // namespace
}  // namespace skelmire
