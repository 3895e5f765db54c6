#pragma once
// Process-wide settings of the VST host. Written at start, before any plug-in is loaded, and
// only read afterwards.

#include <cstdint>

namespace vocilex {

// Samples per engine buffer (0 = none). With a hint, a plug-in is told 2.5 times this block
// size at load and switched on there; without one (the GUI, the test server) it is switched on
// by its first processing call.
void VstSetBlockSizeHint(uint32_t samples);
uint32_t VstGetBlockSizeHint();

// Whether plug-in faults are also shown in a message box (only the test server turns it on).
void VstSetShowErrorBoxes(bool show);
bool VstGetShowErrorBoxes();

// Waits 500 ms: the service lets freshly loaded plug-ins settle before it uses them.
void PauseAfterEffectLoad();

}  // namespace vocilex
