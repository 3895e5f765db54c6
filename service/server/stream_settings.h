#pragma once
// The stream settings the service opens its streams with, taken from config.ini's [stream]
// and brought within what the engine and the sound server can run.

#include <cstdint>

namespace vocilex {

class IniConfig;

// The service's streams run at this rate.
inline constexpr uint32_t kStreamRate = 44100;

struct StreamSettings {
  uint32_t bufferMs = 20;
  uint32_t bufferCount = 10;
  uint32_t ringMinMs = 40;
  uint32_t ringMaxMs = 60;
  // The buffer count as configured (after the working range) when it was raised so that the
  // sound server starts the playback; 0 when it was not.
  uint32_t raisedFromCount = 0;
};

// 0 stands for "not set" and gives the default; any other value outside the working range
// gives the nearest working one, with a warning in the log naming the key. A ring minimum
// above the ring maximum (as they are then) gives the default pair, with a warning. Values
// that were no whole number (IniConfig::streamNotNumbers) are named in the log as written.
// `playbackStartMs`: what the sound server wants queued before it starts a playback
// (PulseAudio: kServerPlaybackMs; PipeWire starts with the first buffer, 0). A playback
// holds at most bufferCount blocks, so a count whose blocks cannot hold that much would never
// be started and leave the virtual microphone silent: it is raised to the smallest that can.
StreamSettings WorkingStreamSettings(const IniConfig& config, uint32_t playbackStartMs = 0);

}  // namespace vocilex
