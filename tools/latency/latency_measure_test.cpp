// Runs against the private sound server of scripts/with-test-servers.sh.
#include "tools/latency/latency_measure.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

// The benchmark's mark: two pacat in the same loop, ended with the measurement.
TEST(LatencyMeasure, ThePipeIsMeasuredInTheSameLoopAndEndsWithIt) {
  LatencySettings settings;
  settings.seconds = 2;
  settings.pipe = true;
  const LatencyResult result = MeasureLatency(settings);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_GE(result.delaysMs.size(), 5u);
  EXPECT_GT(result.minMs, static_cast<double>(settings.bufferMs));
  EXPECT_NE(std::system("pgrep -f vocilex_latency_loop_micro[p]hone > /dev/null"), 0) << "a pacat outlived the run";
}

}  // namespace
}  // namespace vocilex::latency
