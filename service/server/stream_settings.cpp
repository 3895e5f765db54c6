#include "service/server/stream_settings.h"

#include <algorithm>
#include <string>

#include "audio/base/log.h"
#include "audio/config/ini_config.h"
#include "audio/engine/pa_stream.h"

namespace vocilex {

namespace {

// A block shorter than 5 ms is more wake-ups than the sound server keeps up with; one longer
// than 500 ms no longer fits the engine's 16-bit buffer size.
constexpr uint32_t kMinBufferMs = 5;
constexpr uint32_t kMaxBufferMs = 500;
// Capture needs one buffer in the driver while another is worked on; the engine holds at most
// 256 buffers per stream.
constexpr uint32_t kMinBufferCount = 2;
constexpr uint32_t kMaxBufferCount = 256;
// Half a second of queue is far beyond any use; longer ones make the output buffers (twice the ring
// minimum) too large for the engine to open all of them.
constexpr uint32_t kMaxRingMs = 500;

uint32_t Working(const char* key, uint32_t value, uint32_t fallback, uint32_t low, uint32_t high) {
  if (value == 0) return fallback;
  const uint32_t working = std::clamp(value, low, high);
  if (working != value) LogWarning("config.ini [stream] %s=%u cannot be run; %u is used", key, value, working);
  return working;
}

uint32_t DefaultOf(const StreamSettings& defaults, const std::string& key) {
  if (key == "buffSizeMs") return defaults.bufferMs;
  if (key == "buffsN") return defaults.bufferCount;
  if (key == "ringMinMs") return defaults.ringMinMs;
  return defaults.ringMaxMs;
}

}  // namespace

StreamSettings WorkingStreamSettings(const IniConfig& config, uint32_t playbackStartMs) {
  const StreamSettings defaults;
  StreamSettings settings;
  for (const auto& [key, text] : config.streamNotNumbers) {
    LogWarning("config.ini [stream] %s=%s is no whole number of 0 or more; %u is used", key.c_str(), text.c_str(),
               DefaultOf(defaults, key));
  }
  settings.bufferMs = Working("buffSizeMs", config.buffSizeMs, defaults.bufferMs, kMinBufferMs, kMaxBufferMs);
  settings.bufferCount = Working("buffsN", config.buffsN, defaults.bufferCount, kMinBufferCount, kMaxBufferCount);
  const uint32_t blockSamples = MsToSamples(settings.bufferMs, kStreamRate);
  const uint32_t startSamples = MsToSamples(playbackStartMs, kStreamRate);
  const uint32_t startCount = (startSamples + blockSamples - 1) / blockSamples;
  if (settings.bufferCount < startCount) {
    LogWarning(
        "config.ini [stream] buffSizeMs=%u with buffsN=%u holds less than the %u ms the sound server waits for "
        "before it plays; buffsN=%u is used",
        settings.bufferMs, settings.bufferCount, playbackStartMs, startCount);
    settings.raisedFromCount = settings.bufferCount;
    settings.bufferCount = startCount;
  }
  settings.ringMinMs = Working("ringMinMs", config.ringMinMs, defaults.ringMinMs, 1, kMaxRingMs);
  settings.ringMaxMs = Working("ringMaxMs", config.ringMaxMs, defaults.ringMaxMs, 1, kMaxRingMs);
  // A minimum above the maximum leaves ring control no length to keep: it would lengthen every
  // short queue to the minimum and then shorten and drop blocks above the maximum for good.
  if (settings.ringMinMs > settings.ringMaxMs) {
    LogWarning("config.ini [stream] ringMinMs=%u with ringMaxMs=%u cannot be run; %u and %u are used",
               settings.ringMinMs, settings.ringMaxMs, defaults.ringMinMs, defaults.ringMaxMs);
    settings.ringMinMs = defaults.ringMinMs;
    settings.ringMaxMs = defaults.ringMaxMs;
  }
  return settings;
}

}  // namespace vocilex
