#pragma once
// Lurvane, the spectral pitch shifter: pitch in semitones (-24..+24), a gate that always
// drops bin 0, and a pause that forgets the audio held in the frames.

#include "plugins/spectral/shifter_policies.h"
#include "plugins/spectral/spectral_shifter_effect.h"

namespace lurvane {

using LurvaneProgram = spectral::ShifterProgram;

class LurvaneEffect : public spectral::SpectralShifterEffect<spectral::LurvanePolicy> {
public:
    using SpectralShifterEffect::SpectralShifterEffect;
};

// The class the entry point creates. Its editor comes with the editor layer; until then the
// plug-in reports none.
class LurvanePlugin : public LurvaneEffect {
public:
    explicit LurvanePlugin(audioMasterCallback audioMaster) : LurvaneEffect(audioMaster) {
        setUniqueID(VstFourCharCode('A', 'D', 'l', 'E'));
    }
};

}  // namespace lurvane
