// Runs against the private sound server of scripts/with-test-servers.sh.
#include "tools/latency/latency_measure.h"

#include <gtest/gtest.h>

namespace vocilex::latency {
namespace {

TEST(LatencyMeasure, ClickComesBackNoSoonerThanTheFloor) {
  LatencySettings settings;
  settings.seconds = 2;
  const LatencyResult result = MeasureLatency(settings);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_DOUBLE_EQ(result.floorMs, 60.0);
  EXPECT_GE(result.delaysMs.size(), 5u);
  // The block is complete before it is passed on and the queue holds the ring minimum,
  // so a pass takes at least about the floor; far more would mean the ring is not held.
  EXPECT_GT(result.minMs, result.floorMs * 0.75);
  EXPECT_LT(result.meanMs, result.floorMs + 100.0);
}

}  // namespace
}  // namespace vocilex::latency
