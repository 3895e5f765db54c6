#pragma once
// The stream settings the service opens its streams with, taken from config.ini's [stream]
// and brought within what the engine and the sound server can run.

#include <cstdint>

namespace vocilex {

class IniConfig;

struct StreamSettings {
  uint32_t bufferMs = 20;
  uint32_t bufferCount = 10;
  uint32_t ringMinMs = 40;
  uint32_t ringMaxMs = 60;
};

// 0 stands for "not set" and gives the default; any other value outside the working range
// gives the nearest working one, with a warning in the log naming the key. A ring minimum
// above the ring maximum (as they are then) gives the default pair, with a warning.
StreamSettings WorkingStreamSettings(const IniConfig& config);

}  // namespace vocilex
