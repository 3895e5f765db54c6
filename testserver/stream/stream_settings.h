#pragma once
// The buffer layout of the test stream from the [stream] settings, which come from config.ini
// unchecked: zero takes the default, a buffer longer than a second is cut to one second, and
// the playback ring (one and a half times the recording ring) is kept to 1..255 buffers
// instead of wrapping around in an 8-bit count.

#include <cstdint>

namespace vocilex {

struct TestStreamBuffers {
  uint32_t bufferMs = 20;
  uint32_t recordBuffers = 10;
  uint32_t playBuffers = 15;
  bool playBuffersClamped = false;  // buffsN asked for more than 255 playback buffers
};

TestStreamBuffers TestStreamBuffersFor(uint32_t buffSizeMs, uint32_t buffsN);

}  // namespace vocilex
