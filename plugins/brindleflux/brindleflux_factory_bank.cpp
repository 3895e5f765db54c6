#include "plugins/brindleflux/brindleflux_program.h"

namespace brindleflux {

const char* const kFactoryNames[kNumPrograms] = {
    "MIDI-Controlled RingMod", "Tempo-Sync Tremolo", "Envelope->Osc Freq",
    "Self-Modulation",         "Freq Mod of AI",     "WaveFile Env Mod",
};

// One row per program; columns in parameter order.
const float kFactoryValues[kNumPrograms][kNumParams] = {
    // Lvl ModL CarL Mix  Type MSrc CSrc Nice wRTS wEnv wRev wInt wLp  wHS  Trg  wLs
    // oFrq  oTyp sw.n sq.n TSyn HSyn oLs  aRTS aEnv aRev aCh  aLs  M>F  M>T  Old
    {1, 1, 1, 1, 0.5f, 0.5f, 1, 1, 0.5f, 0, 0, 1, 1, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0},
    {1, 1, 1, 1, 0, 0.5f, 1, 1, 0.5f, 0, 0, 1, 1, 0, 0, 0, 0.22f, 0, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0},
    {0.5f, 0.35f, 1, 1, 1, 1, 0.5f, 0, 0.5f, 1, 0, 1, 1, 0, 0, 0, 0.22f, 0, 0, 0, 0, 0, 0, 0.5f, 1, 0, 0, 0, 1, 0, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 0.5f, 0, 0, 1, 1, 0, 0, 0, 0.22f, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 0.5f, 1, 1, 0.5f, 0, 0, 1, 1, 0, 0, 0, 0.33f, 0, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 0, 0, 1, 0, 0.5f, 1, 0, 1, 1, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 1, 0},
};

}  // namespace brindleflux
