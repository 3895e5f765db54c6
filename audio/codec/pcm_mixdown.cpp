#include "audio/codec/pcm_mixdown.h"

#include <cmath>

#include "audio/codec/no_coverage.h"

namespace vocilex {

namespace {

// One sample of each width, scaled to [-1, 1).
struct Unsigned8 {
  static constexpr size_t kBytes = 1;
  static float Read(const uint8_t* p) { return (static_cast<int>(p[0]) - 128) * (1.0f / 128.0f); }
};
struct Signed16 {
  static constexpr size_t kBytes = 2;
  static float Read(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)) * (1.0f / 32768.0f); }
};
struct Signed24 {
  static constexpr size_t kBytes = 3;
  static float Read(const uint8_t* p) {
    // Assemble in the top three bytes of 32 bits so that the sign comes along.
    const uint32_t bits = (uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 24);
    return static_cast<float>(static_cast<int32_t>(bits)) * (1.0f / 2147483648.0f);
  }
};
struct Signed32 {
  static constexpr size_t kBytes = 4;
  static float Read(const uint8_t* p) {
    const uint32_t bits = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    return static_cast<float>(static_cast<int32_t>(bits)) * (1.0f / 2147483648.0f);
  }
};

template <typename Sample>
VOCILEX_NO_COVERAGE void Mix(const uint8_t* frames, size_t frameCount, uint16_t channels, float* mono) {
  if (channels == 1) {
    for (size_t i = 0; i < frameCount; ++i) mono[i] = Sample::Read(frames + i * Sample::kBytes);
    return;
  }
  const float scale = 1.0f / static_cast<float>(channels);
  const size_t frameBytes = Sample::kBytes * channels;
  for (size_t i = 0; i < frameCount; ++i) {
    const uint8_t* frame = frames + i * frameBytes;
    float sum = 0.0f;
    for (uint16_t c = 0; c < channels; ++c) sum += Sample::Read(frame + c * Sample::kBytes);
    mono[i] = sum * scale;
  }
}

}  // namespace

bool IsSupportedPcmLayout(uint16_t channels, uint16_t bitsPerSample) {
  const bool knownWidth = bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
  return knownWidth && channels >= 1 && channels <= kMaxPcmChannels;
}

void MixPcmToMono(const uint8_t* frames, size_t frameCount, uint16_t channels, uint16_t bitsPerSample, float* mono) {
  switch (bitsPerSample) {
    case 8: return Mix<Unsigned8>(frames, frameCount, channels, mono);
    case 16: return Mix<Signed16>(frames, frameCount, channels, mono);
    case 24: return Mix<Signed24>(frames, frameCount, channels, mono);
    case 32: return Mix<Signed32>(frames, frameCount, channels, mono);
    default: break;
  }
}

VOCILEX_NO_COVERAGE void QuantizeToInt16(const float* input, size_t count, int16_t* output) {
  // Limited first (a NaN, should one ever arrive, ends up at the bottom), then rounded to the
  // nearest, ties to even, by the float adder itself: adding and taking away 1.5 * 2^23 leaves
  // no fraction bits for a value this small. The same result as nearbyint, without a library
  // call per sample, so the loop vectorises.
  constexpr float kRounder = 12582912.0f;
  for (size_t i = 0; i < count; ++i) {
    float scaled = input[i] * 32768.0f;
    scaled = scaled > -32768.0f ? scaled : -32768.0f;
    scaled = scaled < 32767.0f ? scaled : 32767.0f;
    output[i] = static_cast<int16_t>((scaled + kRounder) - kRounder);
  }
}

}  // namespace vocilex
