// The program record and the parameter layout of Pellix.
#pragma once

namespace pellix {

inline constexpr int kProgramCount = 54;
inline constexpr int kParameterCount = 71;  // host parameters
inline constexpr int kUnitCount = 4;
inline constexpr int kProgramNameSize = 24;  // with the terminating zero
inline constexpr int kFxTypeLimit = 16;      // the randomiser can reach 16; it works as 15
inline constexpr int kCycleTableSize = 18;

// Host parameter indices (per unit u: index + u).
enum PellixParameter : int {
  kXOffset = 0,
  kYOffset = 4,
  kZOffset = 8,
  kXDepth = 12,
  kYDepth = 16,
  kZDepth = 20,
  kXRate = 24,
  kYRate = 28,
  kZRate = 32,
  kPanSpread = 36,
  kShapeX = 40,
  kShapeY = 44,
  kShapeZ = 48,
  kLevel = 52,
  kSeries = 56,  // "series 1".."series 3" are 56..58
  kPhaseInvert = 59,
  kEnvDepth = 60,
  kXfadeType = 64,
  kWetDry = 65,
  kFx = 66,
  kCycle = 70,
};

// Record slots that differ from the parameter index (the record keeps the tail in another order).
inline constexpr int kFxSlot = 64;
inline constexpr int kCycleSlot = 68;
inline constexpr int kWetDrySlot = 69;
inline constexpr int kXfadeTypeSlot = 70;

struct PellixProgram {
  char name[kProgramNameSize];
  float slot[kParameterCount];
};

// The record slot that holds host parameter index (0..70).
constexpr int SlotOfParameter(int index) {
  if (index < 64) return index;
  if (index == kXfadeType) return kXfadeTypeSlot;
  if (index == kWetDry) return kWetDrySlot;
  if (index == kCycle) return kCycleSlot;
  return kFxSlot + (index - kFx);
}

}  // namespace pellix
