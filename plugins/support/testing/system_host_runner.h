#pragma once
// Runs 16-bit voice through a plug-in loaded by the system's own host, VcxVstEffect, in the
// audio engine's 20 ms blocks, the way the service does.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/vst/vcx_vst_effect.h"

namespace plugintest {

constexpr std::size_t kEngineBlockFrames = 882;  // 20 ms at 44100 Hz

// The voice after the effect, as floats (sample / 32768). A last partial block is processed
// as it is.
std::vector<float> ProcessThroughSystemHost(vocilex::VcxVstEffect& host, const std::vector<std::int16_t>& voice,
                                            std::size_t blockFrames = kEngineBlockFrames);

// Two seconds of a 440 Hz tone (peak 12000 of 32767) through the host in engine blocks.
std::vector<float> ToneThroughSystemHost(vocilex::VcxVstEffect& host);

}  // namespace plugintest
