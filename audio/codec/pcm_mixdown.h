#pragma once
// Unpacking interleaved integer PCM into one channel of floats.

#include <cstddef>
#include <cstdint>

namespace vocilex {

// Sample widths the sound files may use: 8-bit unsigned, 16-, 24- and 32-bit signed,
// little-endian, with 1 to kMaxPcmChannels channels.
inline constexpr uint16_t kMaxPcmChannels = 8;
bool IsSupportedPcmLayout(uint16_t channels, uint16_t bitsPerSample);

// Writes frameCount floats in [-1, 1): each the mean of the channels of one frame.
// The layout must be supported. Real-time safe.
void MixPcmToMono(const uint8_t* frames, size_t frameCount, uint16_t channels, uint16_t bitsPerSample, float* mono);

// Rounds floats in [-1, 1) to 16-bit samples, limiting what lies outside. Integer inputs
// scaled by 1/32768 come back unchanged. Real-time safe.
void QuantizeToInt16(const float* input, size_t count, int16_t* output);

}  // namespace vocilex
