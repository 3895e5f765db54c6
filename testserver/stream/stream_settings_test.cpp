/*
 * Checks the buffer layout against a table of raw settings, covering defaults, rounding and both
 * limits.
 */
#include "testserver/stream/stream_settings.h"

#include <gtest/gtest.h>

namespace vocilex {
namespace {

// The pair 170 and 171 marks the edge of the playback limit: 170 * 3 / 2 is exactly 255 and is not
// reported as clamped, while 171 gives 256, which is cut to 255 and reported. With 1000 the
// recording ring is itself cut to 255 first, and playback follows to 255.
TEST(TestStreamBuffers, PlaybackRingIsOneAndAHalfTimesTheRecordingRingWithinAnEightBitCount) {
  const struct {
    uint32_t buffSizeMs, buffsN;
    uint32_t bufferMs, record, play;
    bool clamped;
  } cases[] = {
      {20, 10, 20, 10, 15, false},                                      // the defaults
      {20, 7, 20, 7, 10, false},                                        // 10.5 cut to 10
      {0, 0, 20, 10, 15, false},                                        // unset values take the defaults
      {30, 170, 30, 170, 255, false},   {20, 171, 20, 171, 255, true},  // 256.5 would wrap to 0 in eight bits
      {20, 1000, 20, 255, 255, true},   {20, 1, 20, 1, 1, false},       // 1.5 cut to 1, never 0
      {60000, 10, 1000, 10, 15, false},
  };
  for (const auto& c : cases) {
    const TestStreamBuffers buffers = TestStreamBuffersFor(c.buffSizeMs, c.buffsN);
    EXPECT_EQ(buffers.bufferMs, c.bufferMs) << c.buffSizeMs;
    EXPECT_EQ(buffers.recordBuffers, c.record) << c.buffsN;
    EXPECT_EQ(buffers.playBuffers, c.play) << c.buffsN;
    EXPECT_EQ(buffers.playBuffersClamped, c.clamped) << c.buffsN;
  }
}

}  // namespace
}  // namespace vocilex
