#pragma once
// The PCM format record of sound files, laid out field for field as in a WAV file's
// "fmt " chunk, and the engine format every sound is delivered in.

#include <cstdint>

namespace vocilex {

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatMpegLayer3 = 85;

struct WaveFormatEx {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t cbSize = 0;  // extra format bytes; never used here, always 0

  bool operator==(const WaveFormatEx&) const = default;
};

// 16-bit mono PCM at 44100 Hz: what the audio engine mixes.
inline constexpr uint32_t kEngineSampleRate = 44100;
inline constexpr WaveFormatEx kEngineFormat{kWaveFormatPcm, 1, kEngineSampleRate, 88200, 2, 16, 0};

}  // namespace vocilex
