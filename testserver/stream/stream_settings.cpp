/*
 * Turns two raw settings into a buffer layout, replacing zero before the upper limits apply and
 * deriving the playback count from the already limited recording count.
 */
#include "testserver/stream/stream_settings.h"

#include <algorithm>

namespace vocilex {

namespace {
constexpr uint32_t kDefaultBufferMs = 20;
constexpr uint32_t kDefaultBufferCount = 10;
constexpr uint32_t kMaxBufferMs = 1000;
constexpr uint32_t kMaxBufferCount = 255;
}  // namespace

TestStreamBuffers TestStreamBuffersFor(uint32_t buffSizeMs, uint32_t buffsN) {
  TestStreamBuffers buffers;
  buffers.bufferMs = std::min(buffSizeMs != 0 ? buffSizeMs : kDefaultBufferMs, kMaxBufferMs);
  buffers.recordBuffers = std::min(buffsN != 0 ? buffsN : kDefaultBufferCount, kMaxBufferCount);
  // recordBuffers is 1 to 255 here, so the product is at most 765 and the result lies between 1
  // and 382.
  const uint32_t play = buffers.recordBuffers * 3 / 2;  // 1.5 times, cut to a whole number
  buffers.playBuffersClamped = (buffsN != 0 ? buffsN : kDefaultBufferCount) * 3 / 2 > kMaxBufferCount;
  buffers.playBuffers = std::clamp<uint32_t>(play, 1, kMaxBufferCount);
  return buffers;
}

}  // namespace vocilex
