// Host parameters 0..70, their names and display texts, and the programs.
#include <cstdio>

#include "plugins/pellix/pellix_engine.h"
#include "plugins/pellix/pellix_text.h"

namespace pellix {
namespace {

// The position in this table is the host index. Up to 63 the names run in families of four, so
// index / 4 picks the family and index % 4 the unit: 26 is family 6, unit 2, "X-rate 3". The
// global and FX entries follow from 64 on. The switches below rely on this order.
constexpr const char* kParameterNames[kParameterCount] = {
    "X-offset 1", "X-offset 2",  "X-offset 3",  "X-offset 4",   "Y-offset 1",  "Y-offset 2", "Y-offset 3",
    "Y-offset 4", "Z-offset 1",  "Z-offset 2",  "Z-offset 3",   "Z-offset 4",  "X-depth 1",  "X-depth 2",
    "X-depth 3",  "X-depth 4",   "Y-depth 1",   "Y-depth 2",    "Y-depth 3",   "Y-depth 4",  "Z-depth 1",
    "Z-depth 2",  "Z-depth 3",   "Z-depth 4",   "X-rate 1",     "X-rate 2",    "X-rate 3",   "X-rate 4",
    "Y-rate 1",   "Y-rate 2",    "Y-rate 3",    "Y-rate 4",     "Z-rate 1",    "Z-rate 2",   "Z-rate 3",
    "Z-rate 4",   "PanSpread 1", "PanSpread 2", "PanSpread 3",  "PanSpread 4", "shape X1",   "shape X2",
    "shape X3",   "shape X4",    "shape Y1",    "shape Y2",     "shape Y3",    "shape Y4",   "shape Z1",
    "shape Z2",   "shape Z3",    "shape Z4",    "LEVEL 1",      "LEVEL 2",     "LEVEL 3",    "LEVEL 4",
    "series 1",   "series 2",    "series 3",    "phase invert", "EnvDepth 1",  "EnvDepth 2", "EnvDepth 3",
    "EnvDepth 4", "xfade type",  "wet/dry",     "FX 1",         "FX 2",        "FX 3",       "FX 4",
    "cycle"};

// One name per step of 13 * rate. RateMultiplier takes 6.5 * rate with half steps, so both divide
// the range alike: a rate of 0.5 gives step 6, "8x", and a multiplier of 8.
constexpr const char* kRateNames[] = {"1x ",    "2 dot", "2x",     "4 dot", "4x",     "8 dot", "8x",
                                      "16 dot", "16x",   "32 dot", "32x",   "64 dot", "64x",   "128 dot"};
constexpr const char* kShapeNames[] = {"sine", "tri", "saw", "cosine", "rand1", "rand2"};

bool IsFx(int index) { return index >= kFx && index < kFx + kUnitCount; }

}  // namespace

void PellixEngine::RateName(float value, char* text) {
  const float scaled = 13.0f * value;
  // The negated test also catches NaN, which must not reach the integer cast. On a bad value the
  // text stays as the caller set it. A value of 1 scales to 13, the last name; 0.076 gives 0.988,
  // still "1x ".
  if (!(scaled >= 0.0f) || scaled >= 14.0f) return;
  CopyText(text, kTextSize, kRateNames[static_cast<int>(scaled)]);
}

void PellixEngine::ShapeName(float value, char* text) {
  const float scaled = 5.0f * value;
  // Only a value of 1 reaches index 5, "rand2"; 0.999 scales to 4.995 and still shows "rand1".
  if (!(scaled >= 0.0f) || scaled >= 6.0f) return;
  CopyText(text, kTextSize, kShapeNames[static_cast<int>(scaled)]);
}

// Reads the working copies, not the record. The index must already lie in 0..70, since a negative
// one would give a negative unit.
float PellixEngine::HostParameterShadow(int index) const {
  const int unit = index % kUnitCount;
  switch (index / kUnitCount) {
    case 0: return xOffset[unit];
    case 1: return yOffset[unit];
    case 2: return zOffset[unit];
    case 3: return xDepth[unit];
    case 4: return yDepth[unit];
    case 5: return zDepth[unit];
    case 6: return xRate[unit];
    case 7: return yRate[unit];
    case 8: return zRate[unit];
    case 9: return panSpread[unit];
    case 10: return shapeX[unit];
    case 11: return shapeY[unit];
    case 12: return shapeZ[unit];
    case 13: return level[unit];
    // Phase invert is the fourth member of the series family, and the three series flags sit at
    // seriesFlag[1] to [3].
    case 14: return index == kPhaseInvert ? phaseInvert : seriesFlag[unit + 1];
    case 15: return envDepth[unit];
    default: break;
  }
  if (index == kXfadeType) return xfadeType;
  if (index == kWetDry) return wetDry;
  if (index == kCycle) return cycleValue;
  return programs[currentProgram].slot[SlotOfParameter(index)];  // FX keeps only its slot
}

// Edits go straight into the current program's record in memory, so they are still there when the
// program is selected again. The slot is not range-checked here.
void PellixEngine::StoreSlot(int slot, float value) { programs[currentProgram].slot[slot] = value; }

// Stores a host parameter into the current program and its shadow, clamped to the range that
// every later use indexes with.
void PellixEngine::StoreHostParameter(int index, float value) {
  if (IsFx(index)) {
    // FX and cycle carry whole-number ranges instead of 0..1. The slot keeps the fraction while
    // the type drops it: 3.7 is stored as 3.7 and runs as type 3.
    value = ClampRange(value, float(kFxTypeLimit));
    fxType[index - kFx] = static_cast<int>(value);
  } else if (index == kCycle) {
    value = ClampRange(value, float(kCycleTableSize - 1));
    // The cycle length does not change here; ChangeCycle derives it from the value.
    cycleValue = value;
  } else {
    value = ClampUnit(value);
    const int unit = index % kUnitCount;
    switch (index / kUnitCount) {
      case 0: xOffset[unit] = value; break;
      case 1: yOffset[unit] = value; break;
      case 2: zOffset[unit] = value; break;
      case 3: xDepth[unit] = value; break;
      case 4: yDepth[unit] = value; break;
      case 5: zDepth[unit] = value; break;
      case 6: xRate[unit] = value; break;
      case 7: yRate[unit] = value; break;
      case 8: zRate[unit] = value; break;
      case 9: panSpread[unit] = value; break;
      case 10: shapeX[unit] = value; break;
      case 11: shapeY[unit] = value; break;
      case 12: shapeZ[unit] = value; break;
      case 13: level[unit] = value; break;
      case 14:
        if (index == kPhaseInvert)
          phaseInvert = value;
        else
          seriesFlag[unit + 1] = value;
        break;
      case 15: envDepth[unit] = value; break;
      // Only xfade type and wet/dry get this far, as FX and cycle were taken by the branches
      // above.
      default:
        if (index == kXfadeType)
          xfadeType = value;
        else
          wetDry = value;
        break;
    }
  }
  // Slot and host index part ways from 64 on, where the record holds the FX types first, so the
  // index has to be translated.
  StoreSlot(SlotOfParameter(index), value);
}

// Tells the editor of a host parameter change through the channel index that shows it: the
// unit view for the selected unit's parameters, the global mirrors for the others.
void PellixEngine::NotifyChannel(int index, float value) {
  // Stays -1 when the change belongs to a unit the editor is not showing; nothing is sent then.
  int channel = -1;
  if (index < 64 || IsFx(index)) {
    const int unit = IsFx(index) ? index - kFx : index % kUnitCount;
    const int family = IsFx(index) ? -1 : index / kUnitCount;
    // Indexed by family. The two -1 entries are LEVEL and the series family, which have a channel
    // per index and are sent whichever unit is selected. X-rate 1 (index 24, family 6) goes to 78
    // only while unit 1 is selected.
    static constexpr int kUnitViewIndex[16] = {88, 89, 90, 79, 81, 83, 78, 80, 82, 94, 91, 92, 93, -1, -1, 95};
    if (family == 13)
      channel = 84 + unit;  // LEVEL
    else if (family == 14)
      channel = 96 + (index - kSeries);  // series, phase invert
    else if (unit == selectedUnit)
      channel = family < 0 ? 100 : kUnitViewIndex[family];
  } else if (index == kXfadeType) {
    channel = 76;
  } else if (index == kWetDry) {
    channel = 73;
  } else if (index == kCycle) {
    channel = 101;
  }
  if (channel >= 0) host.SetParameter(channel, value);
}

void PellixEngine::SetParameter(int index, float value) {
  // Channel writes return before the editor update below, so notices sent from the audio thread do
  // not request a redraw here.
  if (index >= 72) {
    SetChannelParameter(index, value);
    return;
  }
  if (index >= 0 && index < kParameterCount) {
    StoreHostParameter(index, value);
    // Reads the slot back so that the editor receives the clamped value: an FX value of 40 is
    // announced as 16.
    NotifyChannel(index, programs[currentProgram].slot[SlotOfParameter(index)]);
  }
  if (host.HasEditor()) host.PostEditorUpdate();
}

float PellixEngine::GetParameter(int index) const {
  if (index >= 0 && index < kParameterCount) return programs[currentProgram].slot[SlotOfParameter(index)];
  if (index >= 72) return GetChannelParameter(index);
  return 0.0f;
}

void PellixEngine::GetParameterName(int index, char* text) const {
  if (!text) return;
  CopyText(text, kTextSize, index >= 0 && index < kParameterCount ? kParameterNames[index] : "Id error!");
}

void PellixEngine::GetParameterLabel(int index, char* text) const {
  if (!text) return;
  CopyText(text, kTextSize, index >= 0 && index < kParameterCount ? " " : "Id error");
}

void PellixEngine::GetParameterDisplay(int index, char* text) const {
  if (!text) return;
  if (index < 0 || index >= kParameterCount) {
    CopyText(text, kTextSize, "Id error!");
    return;
  }
  // FX and cycle have no branch below and keep this blank, as does a rate or shape outside its
  // name table.
  CopyText(text, kTextSize, " ");
  const float value = HostParameterShadow(index);
  // These parameters are neutral at 0.5, so 0..1 is shown as -1..1: 0.75 reads "0.500". They must
  // be taken out first, because the later tests check only upper bounds and would give PanSpread a
  // shape name.
  const bool signedValue =
      index < kXRate || (index >= kPanSpread && index < kShapeX) || (index >= kEnvDepth && index < kXfadeType);
  if (signedValue) {
    std::snprintf(text, kTextSize, "%.03f", 2.0f * value - 1.0f);
  } else if (index < kPanSpread) {
    RateName(value, text);
  } else if (index < kLevel) {
    ShapeName(value, text);
  } else if (index < kSeries || index == kWetDry) {
    std::snprintf(text, kTextSize, "%.03f", value);
  } else if (index <= kPhaseInvert) {
    CopyText(text, kTextSize, value <= 0.01f ? "off" : "on");
  } else if (index == kXfadeType) {
    CopyText(text, kTextSize, value <= 0.01f ? "Equal Power" : "Overlap");
  }
}

void PellixEngine::SetProgram(int program) {
  if (program >= 0 && program < kProgramCount) {
    // Must come before the values are sent, because StoreSlot writes to whichever program is
    // current; otherwise the new values would overwrite the old program.
    currentProgram = program;
    const float* slot = programs[program].slot;
    // Each entry is the first index of a family. With unit 3 the series entry becomes phase
    // invert, so that family is covered too.
    static constexpr int kUnitOrder[] = {kFx,       kXRate,   kXDepth, kYRate,  kYDepth, kXOffset,
                                         kYOffset,  kZOffset, kShapeX, kShapeY, kShapeZ, kPanSpread,
                                         kEnvDepth, kSeries,  kLevel,  kZDepth, kZRate};
    for (int unit = 0; unit < kUnitCount; ++unit)
      for (const int family : kUnitOrder) {
        const int index = family + unit;
        host.SetParameter(index, slot[SlotOfParameter(index)]);
      }
    // Set before channel 100 is written, since that channel stands for the selected unit's FX
    // type.
    selectedUnit = 0;
    host.SetParameter(101, slot[kCycleSlot]);
    // Stores unit 1's type back truncated.
    host.SetParameter(100, static_cast<float>(fxType[0]));
    // For these indices the slot number equals the host index.
    for (int index = kLevel; index <= kPhaseInvert; ++index) host.SetParameter(index, slot[index]);
    host.SetParameter(73, slot[kWetDrySlot]);
    host.SetParameter(76, slot[kXfadeTypeSlot]);
  }
  // Runs for an invalid program number too: the program stays, but unit 1 is selected and its view
  // sent again. Coming last, it shows the values just loaded.
  host.SetParameter(77, 0.0f);
}

void PellixEngine::SetProgramName(const char* name) { CopyText(programs[currentProgram].name, kProgramNameSize, name); }

void PellixEngine::GetProgramName(char* text) const {
  // The caller's buffer must hold kProgramNameSize characters, terminator included.
  if (text) CopyText(text, kProgramNameSize, programs[currentProgram].name);
}

bool PellixEngine::GetProgramNameIndexed(int index, char* text) const {
  if (index < 0 || index >= kProgramCount || !text) return false;
  CopyText(text, kProgramNameSize, programs[index].name);
  return true;
}

}  // namespace pellix
