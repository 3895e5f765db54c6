// One program of the effect and the factory bank. A program is stored byte for byte as the
// program chunk hosts save (212 bytes), and six in a row form the bank chunk (1272 bytes), so
// the layout is fixed: 31 little-endian floats, a 64-byte path, a 24-byte name.
#pragma once

#include <array>
#include <bit>
#include <cstddef>

namespace brindleflux {

// Parameter indices.
enum Param : int {
  kLevel = 0,
  kModLevel,
  kCarLevel,
  kMix,
  kModType,
  kModSource,
  kCarSource,
  kNice,
  kWaveSpeed,
  kWaveEnvelope,
  kWaveReverse,
  kWaveInterpolate,
  kWaveLoop,
  kWaveHostSync,
  kTrigger,
  kWaveListen,
  kOscFreq,
  kOscType,
  kOscNiceSaw,
  kOscNiceSquare,
  kOscTempoSync,
  kOscHostSync,
  kOscListen,
  kInputSpeed,
  kInputEnvelope,
  kInputReverse,
  kInputChannel,
  kInputListen,
  kMidiToFrequency,
  kMidiToTrigger,
  kOldMode,
  kNumParams,
};

// Not a parameter: the editor's request to reload the current program's wave file.
constexpr int kWaveReloadRequest = 32;
constexpr int kNumPrograms = 6;

struct BrindlefluxProgram {
  static constexpr std::size_t kPathSize = 64;
  static constexpr std::size_t kNameSize = 24;

  float values[kNumParams];
  char path[kPathSize];  // " " means no wave file
  char name[kNameSize];
};

static_assert(sizeof(BrindlefluxProgram) == 212, "the program chunk is 212 bytes");
static_assert(offsetof(BrindlefluxProgram, path) == 124 && offsetof(BrindlefluxProgram, name) == 188);
static_assert(std::endian::native == std::endian::little, "chunks store floats little-endian");

using BrindlefluxBank = std::array<BrindlefluxProgram, kNumPrograms>;
static_assert(sizeof(BrindlefluxBank) == 1272, "the bank chunk is 1272 bytes");

// The factory programs' parameter values and names.
extern const float kFactoryValues[kNumPrograms][kNumParams];
extern const char* const kFactoryNames[kNumPrograms];

}  // namespace brindleflux
