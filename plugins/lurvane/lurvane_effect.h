#pragma once
// Lurvane, the spectral pitch shifter: pitch in semitones (-24..+24), a gate that always
// drops bin 0, and a pause that forgets the audio held in the frames.

#include "plugins/lurvane/lurvane_editor.h"
#include "plugins/support/spectral/shifter_policies.h"
#include "plugins/support/spectral/spectral_shifter_effect.h"

namespace lurvane {

using LurvaneProgram = spectral::ShifterProgram;

class LurvaneEffect : public spectral::SpectralShifterEffect<spectral::LurvanePolicy> {
 public:
  using SpectralShifterEffect::SpectralShifterEffect;
};

// The class the entry point creates: the effect with its editor, which hears of every
// parameter change.
class LurvanePlugin : public LurvaneEffect {
 public:
  explicit LurvanePlugin(audioMasterCallback audioMaster) : LurvaneEffect(audioMaster) {
    setUniqueID(VstFourCharCode('A', 'D', 'l', 'E'));
    new LurvaneEditor(this);  // registers itself (the has-editor flag); the base deletes it
  }

  void setParameter(VstInt32 index, float value) override {
    LurvaneEffect::setParameter(index, value);
    if (editor != nullptr) static_cast<LurvaneEditor*>(editor)->setParameter(index, value);
  }
};

}  // namespace lurvane
