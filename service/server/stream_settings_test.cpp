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

}  // namespace
}  // namespace vocilex
