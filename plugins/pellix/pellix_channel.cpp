// The editor channel: indices 72..152 above the host parameters. The unit view, global mirrors
// of host parameters, editor commands and read-only display values.
#include <cstdlib>

#include "plugins/pellix/pellix_engine.h"
#include "plugins/pellix/pellix_text.h"

namespace pellix {
namespace {

constexpr int kTempoIndex = 72;
constexpr int kSelectUnitIndex = 77;
constexpr int kFxOfSelectedIndex = 100;
constexpr int kCycleIndex = 101;
constexpr int kRandomiseIndex = 102;
constexpr int kCopyIndex = 103;

// The unit view in the order the effect re-sends, randomises and copies it (FX type apart).
constexpr int kUnitView[] = {78, 79, 80, 81, 82, 94, 95, 88, 89, 90, 91, 92, 93, 83};

// The host parameter that a channel index mirrors, or -1.
int MirroredHostParameter(int index, int selected) {
  // Per-unit parameters sit four to a block, so adding the unit gives its slot: index 79 with unit
  // 2 is kXDepth + 2. The caller passes the unit, which lets CopyPreviousUnit read a unit other
  // than the selected one.
  switch (index) {
    case 73: return kWetDry;
    case 76: return kXfadeType;
    case 78: return kXRate + selected;
    case 79: return kXDepth + selected;
    case 80: return kYRate + selected;
    case 81: return kYDepth + selected;
    case 82: return kZRate + selected;
    case 83: return kZDepth + selected;
    case 88: return kXOffset + selected;
    case 89: return kYOffset + selected;
    case 90: return kZOffset + selected;
    case 91: return kShapeX + selected;
    case 92: return kShapeY + selected;
    case 93: return kShapeZ + selected;
    case 94: return kPanSpread + selected;
    case 95: return kEnvDepth + selected;
    case 99: return kPhaseInvert;
    case kFxOfSelectedIndex: return kFx + selected;
    case kCycleIndex: return kCycle;
    default: break;
  }
  // Here the index itself carries the offset: 86 is kLevel + 2 whichever unit is selected.
  if (index >= 84 && index <= 87) return kLevel + (index - 84);
  if (index >= 96 && index <= 98) return kSeries + (index - 96);
  return -1;
}

}  // namespace

void PellixEngine::SetChannelParameter(int index, float value) {
  const int mirrored = MirroredHostParameter(index, selectedUnit);
  if (mirrored >= 0) {
    StoreHostParameter(mirrored, value);
    if (index == kCycleIndex) ChangeCycle(cycleValue);
    return;
  }
  switch (index) {
    case kTempoIndex: SetTempo(ClampUnit(value)); break;
    // SelectUnit and RandomiseUnit get the raw value. RandomiseUnit needs this, as values above 1
    // have their own meaning there.
    case kSelectUnitIndex: SelectUnit(value); break;
    case kRandomiseIndex: RandomiseUnit(value); break;
    // The value is ignored, so a 0 sent to this index copies too.
    case kCopyIndex: CopyPreviousUnit(); break;
    case 116:
    case 117:
    case 118: SetOffsetAutomated(index - 116, ClampUnit(value)); break;
    case 119:
    case 120:
    case 121: MoveAllOffsets(index - 119, ClampUnit(value)); break;
    default: break;  // 74, 75 and 140 are notices to the editor; the rest is unused
  }
}

float PellixEngine::GetChannelParameter(int index) const {
  // Tested before the mirror table, which also maps index 100, so that the read gives the type in
  // use and not the parameter's shadow.
  if (index == kFxOfSelectedIndex) return static_cast<float>(fxType[selectedUnit]);
  const int mirrored = MirroredHostParameter(index, selectedUnit);
  if (mirrored >= 0) return HostParameterShadow(mirrored);
  if (index == kTempoIndex) return tempoValue;
  if (index == kSelectUnitIndex) return static_cast<float>(selectedUnit) * 0.3333f;
  if (index >= 104 && index <= 107) return unitX[index - 104];
  if (index >= 108 && index <= 111) return unitY[index - 108];
  if (index >= 112 && index <= 115) return unitZ[index - 112] * 16.0f;
  switch (index) {
    case 141: return meterInputL;
    case 142: return meterInputR;
    case 143: return meterOutputL;
    case 144: return meterOutputR;
    default: break;
  }
  if (index >= 145 && index <= 152) {
    // Left and right alternate: 149 is 4 past the start, so unit 2, and even, so left.
    const int unit = (index - 145) / 2;
    return (index - 145) % 2 == 0 ? unitMeterL[unit] : unitMeterR[unit];
  }
  return 0.0f;
}

// Truncation decides the unit: 0.34 gives 1.02 and unit 1, 0.67 gives 2.01 and unit 2, and unit 3
// needs the full 1.0.
void PellixEngine::SelectUnit(float value) {
  // The value picks one of four units in thirds; anything outside lands on the nearest unit.
  int unit = static_cast<int>(ClampRange(value, 1.0f) * 3.0f);
  if (unit > kUnitCount - 1) unit = kUnitCount - 1;
  // Choosing the same unit again keeps previousUnit, so a later copy still reads the unit that was
  // left.
  if (unit != selectedUnit) previousUnit = selectedUnit;
  selectedUnit = unit;
  SendUnitView();
}

// Call it after selectedUnit is set, since each value is looked up through it.
void PellixEngine::SendUnitView() {
  static constexpr int kOrder[] = {78, 79, 80, 81, 82, 94, 95, 88, 89, 90, 91, 92, 93};
  for (const int index : kOrder) host.SetParameter(index, GetChannelParameter(index));
  host.SetParameter(kFxOfSelectedIndex, static_cast<float>(fxType[selectedUnit]));
  host.SetParameter(83, GetChannelParameter(83));
}

void PellixEngine::RandomiseUnit(float value) {
  // The negated test also turns away NaN. A 1.0 randomises the knobs only, while anything above
  // 1.0 draws an FX type as well.
  if (!(value > 0.1f)) return;
  // The results run from 0 to 127/128, about 0.992, and never reach 1.
  for (const int index : kUnitView) host.SetParameter(index, static_cast<float>(std::rand() % 128) / 128.0f);
  if (value > 1.0f) {
    const int type = std::rand() % (kFxTypeLimit + 1);
    StoreSlot(kFxSlot + selectedUnit, static_cast<float>(type));
    fxType[selectedUnit] = type;
    host.SetParameter(kFxOfSelectedIndex, static_cast<float>(type));
  }
}

void PellixEngine::CopyPreviousUnit() {
  for (const int index : kUnitView) {
    // Each index in kUnitView must have a case in MirroredHostParameter, or source would be -1
    // here.
    const int source = MirroredHostParameter(index, previousUnit);
    host.SetParameter(index, HostParameterShadow(source));
  }
  // Zero is under RandomiseUnit's threshold and changes no knob; the editor takes a message on
  // this index as its cue to reset the button.
  host.SetParameter(kRandomiseIndex, 0.0f);
}

float* PellixEngine::OffsetShadow(int axis) { return axis == 0 ? xOffset : (axis == 1 ? yOffset : zOffset); }

void PellixEngine::SetOffsetAutomated(int axis, float value) {
  host.SetParameter(88 + axis, value);
  // This relies on the X, Y and Z offsets lying in consecutive blocks of four: axis 2 and unit 1
  // give kXOffset + 9.
  host.SetParameterAutomated(kXOffset + 4 * axis + selectedUnit, value);
}

void PellixEngine::MoveAllOffsets(int axis, float value) {
  float* offsets = OffsetShadow(axis);
  // Taken before the loop, which overwrites the selected unit's offset. Moving it from 0.5 to 0.7
  // takes a unit at 0.9 to the limit of 1.0, and the old spacing does not come back on the way
  // down.
  const float delta = value - offsets[selectedUnit];
  for (int unit = 0; unit < kUnitCount; ++unit) {
    offsets[unit] = ClampUnit(offsets[unit] + delta);
    StoreSlot(kXOffset + 4 * axis + unit, offsets[unit]);
  }
  host.SetParameter(88 + axis, offsets[selectedUnit]);
  for (int unit = 0; unit < kUnitCount; ++unit) host.SetParameterAutomated(kXOffset + 4 * axis + unit, offsets[unit]);
}

}  // namespace pellix
