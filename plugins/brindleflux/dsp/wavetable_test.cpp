#include "plugins/brindleflux/dsp/wavetable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace brindleflux {
namespace {

std::vector<float> Reads(BrindlefluxTableOsc& table, int count, float speed, float direction, float loop,
                         bool interpolated) {
  std::vector<float> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(interpolated ? table.ReadLoopInterp(speed, direction, loop) : table.ReadLoop(speed, direction, loop));
  }
  return out;
}

TEST(BrindlefluxWavetable, OneShotReadWaitsForRestartThenStopsAtTheStart) {
  BrindlefluxTableOsc table(std::vector<float>{1, 2, 3, 4});
  EXPECT_EQ(Reads(table, 3, 1, 1, 0, false), (std::vector<float>{1, 1, 1}));
  table.Restart();
  EXPECT_EQ(Reads(table, 7, 1, 1, 0, false), (std::vector<float>{1, 2, 3, 4, 1, 1, 1}));
  EXPECT_FALSE(table.armed());
}

TEST(BrindlefluxWavetable, LoopingReadsInBothDirections) {
  BrindlefluxTableOsc forward(std::vector<float>{0, 1, 2, 3});
  EXPECT_EQ(Reads(forward, 4, 1.5f, 1, 1, true), (std::vector<float>{0, 1.5f, 3, 0.5f}));

  // Backward: the first read still uses the forward position, then walks down and wraps.
  BrindlefluxTableOsc backward(std::vector<float>{1, 2, 3, 4});
  EXPECT_EQ(Reads(backward, 6, 1, 0, 1, false), (std::vector<float>{1, 4, 3, 2, 1, 4}));

  // A one-shot backward play after Restart ends at the end of the table and stays there.
  BrindlefluxTableOsc one_shot(std::vector<float>{1, 2, 3, 4});
  one_shot.ReadLoop(1, 0, 0);  // sets the direction
  one_shot.Restart();
  EXPECT_EQ(Reads(one_shot, 8, 1, 0, 0, false), (std::vector<float>{4, 3, 2, 1, 4, 4, 4, 4}));
  EXPECT_FALSE(one_shot.armed());
}

TEST(BrindlefluxWavetable, PositionsNearTheEdgesStayInsideTheTable) {
  // 3.7 rounds to 4, one past the end: it reads the first entry, in either direction.
  for (float direction : {1.0f, 0.0f}) {
    BrindlefluxTableOsc table(std::vector<float>{1, 2, 3, 4});
    table.ReadLoop(3.7f, 1, 1);
    table.ReadLoop(0, direction, 1);  // same position, direction now set
    EXPECT_EQ(table.ReadLoop(0, direction, 1), 1) << "direction " << direction;
    // Interpolated backward reads look one entry further (index round(p + 1)).
    for (int i = 0; i < 50; ++i) {
      EXPECT_TRUE(std::isfinite(table.ReadLoopInterp(0.37f, direction, 1)));
      EXPECT_TRUE(std::isfinite(table.ReadDirInterp(0.61f, direction)));
    }
  }
}

TEST(BrindlefluxWavetable, HostileSpeedsAndEmptyTablesReadSafely) {
  const float hostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f,
                           1e30f, 3e9f};
  for (float speed : hostile) {
    BrindlefluxTableOsc table(std::vector<float>{1, 2, 3, 4});
    for (int i = 0; i < 4; ++i) {
      const float plain = table.ReadLoop(speed, i % 2, 1);
      const float interpolated = table.ReadDirInterp(speed, i % 2);
      EXPECT_TRUE(plain >= 1 && plain <= 4) << speed;
      EXPECT_TRUE(std::isfinite(interpolated)) << speed;
    }
  }
  BrindlefluxTableOsc empty(0);
  empty.Write(5);
  empty.Restart();
  EXPECT_EQ(empty.ReadLoop(1, 1, 1), 0);
  EXPECT_EQ(empty.ReadLoopInterp(1, 0, 1), 0);
  EXPECT_EQ(empty.ReadDirInterp(1, 1), 0);
  EXPECT_EQ(empty.ReadByInterp(1), 0);
}

TEST(BrindlefluxWavetable, InputRingWrapsAndReadsTheSampleJustWritten) {
  BrindlefluxTableOsc ring(22050);
  for (int i = 0; i < 22051; ++i) ring.Write(static_cast<float>(i));
  EXPECT_EQ(ring.entry(0), 22050.0f);  // the 22051st write landed on entry 0 again
  EXPECT_EQ(ring.entry(1), 1.0f);

  ring.Write(100);
  ring.SyncToWrite();
  EXPECT_EQ(ring.ReadDirInterp(1, 1), 100.0f);
  for (int i = 1; i < 5; ++i) {
    ring.Write(100.0f + i);
    EXPECT_EQ(ring.ReadDirInterp(1, 1), 100.0f + i);
  }
  // Backward reads walk back through what was written.
  ring.SyncToWrite();
  EXPECT_EQ(ring.ReadDirInterp(1, 0), 104.0f);
  EXPECT_EQ(ring.ReadDirInterp(1, 0), 103.0f);
}

}  // namespace
}  // namespace brindleflux
