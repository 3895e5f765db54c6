#pragma once
// A voice effect: a named combination of up to three VST 2 plug-ins (effect, filter,
// equalizer), each with its stored parameter values, and a picture.

#include <string>
#include <vector>

namespace vocilex {

// One plug-in parameter: its normalised value (0..1 by the VST convention) and its name (empty
// when the value comes from the configuration file).
struct VstParam {
  float value = 0.0f;
  std::string name;
};

// One plug-in of a voice effect: its name (the file name without extension; empty = none) and
// its parameter values in the plug-in's order.
struct VstSlotInfo {
  std::string vst;
  std::vector<VstParam> params;
  // A stored value was no number ("junk", empty, "0,5") and reads as 0: the service tells the
  // user, as it does for values far out of range.
  bool valuesNotNumbers = false;
};

struct VoiceEffectInfo {
  std::string name;  // unique, compared without regard to case
  std::string pic;   // picture name in pictures/ without ".bmp"; empty = none
  VstSlotInfo effect;
  VstSlotInfo equalizer;
  VstSlotInfo filter;

  // The slot of a plug-in kind (0 effect, 1 filter, 2 equalizer); nullptr for another kind.
  VstSlotInfo* Slot(int kind) {
    switch (kind) {
      case 0: return &effect;
      case 1: return &filter;
      case 2: return &equalizer;
      default: return nullptr;
    }
  }
  const VstSlotInfo* Slot(int kind) const { return const_cast<VoiceEffectInfo*>(this)->Slot(kind); }
};

}  // namespace vocilex
