/*
 * Holds 16 programs of three settings and plays the selected one through the ring modulator's
 * processing functions. Parameter changes go to live_, which the audio path reads, and to the
 * current program, so switching programs loses no edits. setProgram loads a program by passing its
 * values through setParameter, which keeps the number shown for the root pitch in step. The phases
 * sit outside the class, so instances in one module continue each other's carrier.
 */
#include "plugins/delay/ring_mod_effect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugins/support/common/program_name.h"
#include "plugins/support/common/unit_value.h"

namespace ringmod {

using plugincommon::ClampUnit;

namespace {

// One pair per loaded module, shared by all instances; never reset while it is loaded.
RingModPhases modulePhases;

struct ParameterText {
  const char* name;
  const char* label;
};
constexpr ParameterText kParameterTexts[kParameterCount] = {
    {" Root-Pitch  ", "- "},
    {"Speed", " amount "},
    {" Amount ", "   dB   "},
};

bool IsParameter(VstInt32 index) { return index >= 0 && index < kParameterCount; }

}  // namespace

RingModEffect::RingModEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kProgramCount, kParameterCount) {
  // live_ already has the defaults; this call is what brings rootPitchNumber_ from 0 to the 4999
  // that belongs to 0.5.
  setProgram(0);
  setNumInputs(2);
  setNumOutputs(2);
  canMono();
  hasVu();
  canProcessReplacing();
  setUniqueID(VstFourCharCode('Y', 'q', 'r', 'o'));
}

const RingModPhases& RingModEffect::ModulePhases() { return modulePhases; }

void RingModEffect::SetRootPitch(float value) {
  live_.rootPitch = programs_[curProgram].settings.rootPitch = ClampUnit(value);
  // The cast drops the fraction: 0.37 gives 3699.63 and shows 3699. The clamp before it keeps the
  // result in 0..9999.
  rootPitchNumber_ = static_cast<int>(live_.rootPitch * 9999.0f);
}

void RingModEffect::setParameter(VstInt32 index, float value) {
  RingModSettings& stored = programs_[curProgram].settings;
  switch (index) {
    case 0: SetRootPitch(value); break;
    case 1: live_.speed = stored.speed = ClampUnit(value); break;
    case 2: live_.amount = stored.amount = ClampUnit(value); break;
    default: break;
  }
}

float RingModEffect::getParameter(VstInt32 index) {
  switch (index) {
    case 0: return live_.rootPitch;
    case 1: return live_.speed;
    case 2: return live_.amount;
    default: return 0.0f;
  }
}

void RingModEffect::process(float** inputs, float** outputs, VstInt32 frames) {
  RingModProcessAdding(inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void RingModEffect::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
  RingModProcessReplacing(modulePhases, live_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void RingModEffect::setProgram(VstInt32 program) {
  if (program < 0 || program >= kProgramCount) return;
  // Must change before the setParameter calls, which write to the program at curProgram; otherwise
  // the new program's values would overwrite the old program's.
  curProgram = program;
  const RingModSettings settings = programs_[program].settings;
  setParameter(0, settings.rootPitch);
  setParameter(1, settings.speed);
  setParameter(2, settings.amount);
}

void RingModEffect::setProgramName(char* name) {
  // Cuts a long name to fit with its terminator; the fixed format keeps a percent sign in the name
  // plain text.
  std::snprintf(programs_[curProgram].name, kVstMaxProgNameLen, "%s", name);
}

void RingModEffect::getProgramName(char* name) {
  plugincommon::HostProgramName(name, programs_[curProgram].name, curProgram);
}

void RingModEffect::getParameterLabel(VstInt32 index, char* label) {
  if (IsParameter(index)) std::strcpy(label, kParameterTexts[index].label);
}

void RingModEffect::getParameterName(VstInt32 index, char* text) {
  if (IsParameter(index)) std::strcpy(text, kParameterTexts[index].name);
}

void RingModEffect::getParameterDisplay(VstInt32 index, char* text) {
  switch (index) {
    case 0: long2string(rootPitchNumber_, text); break;
    case 1: float2string(live_.speed, text); break;
    case 2: float2string(live_.amount, text); break;
    default: break;
  }
}

float RingModEffect::getVu() {
  const float level = vu_;
  vu_ = 0.0f;
  return level;
}

// Switching off changes nothing that is heard: the phases run on.
void RingModEffect::suspend() {}

}  // namespace ringmod
