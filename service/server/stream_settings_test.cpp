#include "service/server/stream_settings.h"

#include <gtest/gtest.h>

#include "audio/config/ini_config.h"

namespace vocilex {
namespace {

// A ring minimum above the maximum, as given or after the nearest working values, cannot keep
// a queue: the default pair takes its place.
TEST(StreamSettingsTest, UnsetValuesGiveTheDefaultsAndImpossibleOnesTheNearestWorkingValue) {
  struct Case {
    uint32_t buffSizeMs, buffsN, ringMinMs, ringMaxMs;
    StreamSettings expected;
  };
  const Case cases[] = {
      {20, 10, 40, 60, {20, 10, 40, 60}},
      {0, 0, 0, 0, {20, 10, 40, 60}},
      {65535, 65535, 65535, 65535, {500, 256, 500, 500}},
      {1, 1, 65535, 0, {5, 2, 40, 60}},
      {743, 257, 501, 499, {500, 256, 40, 60}},
      {20, 10, 100, 50, {20, 10, 40, 60}},
      {20, 10, 70, 70, {20, 10, 70, 70}},
      {20, 10, 0, 30, {20, 10, 40, 60}},
  };
  for (const Case& c : cases) {
    IniConfig config;
    config.buffSizeMs = c.buffSizeMs;
    config.buffsN = c.buffsN;
    config.ringMinMs = c.ringMinMs;
    config.ringMaxMs = c.ringMaxMs;
    const StreamSettings got = WorkingStreamSettings(config);
    EXPECT_EQ(got.bufferMs, c.expected.bufferMs) << c.buffSizeMs;
    EXPECT_EQ(got.bufferCount, c.expected.bufferCount) << c.buffsN;
    EXPECT_EQ(got.ringMinMs, c.expected.ringMinMs) << c.ringMinMs;
    EXPECT_EQ(got.ringMaxMs, c.expected.ringMaxMs) << c.ringMaxMs;
  }
}

// A playback holds at most one block per buffer: where the sound server waits for 20 ms before
// it plays, the count is raised until the blocks hold that much (a block is 44100 / 1000 * ms
// samples, rounded down: four blocks of 5 ms are 880 samples, short of 882).
TEST(StreamSettingsTest, ACountTooSmallForThePlaybackStartIsRaised) {
  struct Case {
    uint16_t buffSizeMs, buffsN;
    uint32_t playbackStartMs, expectedCount, raisedFrom;
  };
  const Case cases[] = {
      {5, 2, 20, 5, 2}, {5, 4, 20, 5, 4},  {6, 2, 20, 4, 2},    {8, 2, 20, 3, 2},
      {9, 2, 20, 3, 2}, {10, 2, 20, 2, 0}, {20, 10, 20, 10, 0}, {5, 2, 0, 2, 0},
  };
  for (const Case& c : cases) {
    IniConfig config;
    config.buffSizeMs = c.buffSizeMs;
    config.buffsN = c.buffsN;
    const StreamSettings got = WorkingStreamSettings(config, c.playbackStartMs);
    EXPECT_EQ(got.bufferMs, c.buffSizeMs);
    EXPECT_EQ(got.bufferCount, c.expectedCount) << c.buffSizeMs << "/" << c.buffsN << " at " << c.playbackStartMs;
    EXPECT_EQ(got.raisedFromCount, c.raisedFrom) << c.buffSizeMs << "/" << c.buffsN << " at " << c.playbackStartMs;
  }
}

}  // namespace
}  // namespace vocilex
