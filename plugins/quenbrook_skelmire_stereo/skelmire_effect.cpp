/*
 * Connects the host's plug-in calls to the processor. Parameter values are held twice: live_ is
 * what processing reads, and programs_ keeps the values of each program. An edit goes to both,
 * while a program change copies the stored values over live_. Both processing calls hand live_ and
 * the current sample rate to the same Process and differ just in its form.
 */
#include "plugins/quenbrook_skelmire_stereo/skelmire_effect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugins/support/common/unit_value.h"

namespace skelmire {

using plugincommon::ClampUnit;

namespace {

bool IsParameter(VstInt32 index) { return index >= 0 && index < kParameterCount; }

struct ParameterText {
  const char* name;
  const char* label;  // null: nothing is written
};
constexpr ParameterText kParameterTexts[kParameterCount] = {
    {"Rate ", "Hz"},   {"Mu ", "Amount"},      {"Hardness ", "Amount"}, {"Max ", nullptr},
    {"Min ", nullptr}, {"ResoGain ", nullptr}, {"Type ", nullptr},      {"Mix ", "Level"},
};

// The sample rate at construction sizes the combs for good.
constexpr float kConstructionRate = 44100.0f;

}  // namespace

SkelmireEffect::SkelmireEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kProgramCount, kParameterCount), processor_(kConstructionRate) {
  setProgram(0);
  setNumInputs(2);
  setNumOutputs(2);
  canProcessReplacing();
  hasVu(false);
  setUniqueID(VstFourCharCode('r', 'a', 'z', 'i'));
  canMono();

  // Programs 2 to 127 keep the defaults of SkelmireProgram, named "Basic".
  programs_[0] = {{0.5f, 0.4f, 0.5f, 0.793f, 0.3f, 0.99f, 0.5f, 0.9f}, "frenetics"};
  programs_[1] = {{0.5f, 0.869f, 0.9f, 0.9f, 0.1f, 0.99f, 0.5f, 0.9f}, "romix"};
  // live_ is a copy, so the factory values written above reach it only when program 0 is selected
  // again.
  setProgram(0);
}

void SkelmireEffect::setParameter(VstInt32 index, float value) {
  if (!IsParameter(index)) return;
  // Storing the value in the current program too lets an edit survive a switch to another program
  // and back.
  live_[index] = programs_[curProgram].values[index] = ClampUnit(value);
}

float SkelmireEffect::getParameter(VstInt32 index) { return IsParameter(index) ? live_[index] : 0.0f; }

void SkelmireEffect::process(float** inputs, float** outputs, VstInt32 frames) {
  processor_.Process(live_, getSampleRate(), inputs[0], inputs[1], outputs[0], outputs[1], frames, ProcessForm::Adding);
}

void SkelmireEffect::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
  processor_.Process(live_, getSampleRate(), inputs[0], inputs[1], outputs[0], outputs[1], frames,
                     ProcessForm::Replacing);
}

// Copies the program's values without going through setParameter.
void SkelmireEffect::setProgram(VstInt32 program) {
  if (program < 0 || program >= kProgramCount) return;
  curProgram = program;
  live_ = programs_[program].values;
}

void SkelmireEffect::setProgramName(char* name) {
  // snprintf cuts a long name to kVstMaxProgNameLen - 1 characters and ends it with a null.
  std::snprintf(programs_[curProgram].name, kVstMaxProgNameLen, "%s", name);
}

void SkelmireEffect::getProgramName(char* name) {
  std::snprintf(name, kVstMaxProgNameLen, "%s", programs_[curProgram].name);
}

void SkelmireEffect::getParameterName(VstInt32 index, char* text) {
  if (IsParameter(index)) std::strcpy(text, kParameterTexts[index].name);
}

void SkelmireEffect::getParameterLabel(VstInt32 index, char* label) {
  // Without a label the host's buffer is left as it was, not emptied.
  if (IsParameter(index) && kParameterTexts[index].label != nullptr) std::strcpy(label, kParameterTexts[index].label);
}

void SkelmireEffect::getParameterDisplay(VstInt32 index, char* text) {
  text[0] = 0;
  if (!IsParameter(index)) return;
  const float v = live_[index];
  float shown = v;
  switch (index) {
    // The rate cancels out, leaving 0.5 / (1.01 - sqrt(v)): about 0.495 at 0 and 50 at 1. The 1.01
    // keeps the divisor above zero at the top of the range.
    case 0: {
      const float rate = getSampleRate();
      shown = rate * 0.5f / ((1.01f - std::sqrt(v)) * rate);
      break;
    }
    case 1: shown = 3.5f + 0.4999001f * v; break;
    // Process squares these three values as well, so the text shows the number it works with: 0.6
    // reads as 0.36.
    case 2:
    case 3:
    case 4: shown = v * v; break;
    // Maps 0..1 to -1..1, so an even balance of filter and comb (0.5) reads as 0.
    case 6: shown = 2.0f * v - 1.0f; break;
    default: break;
  }
  float2string(shown, text);
}

void SkelmireEffect::setSampleRate(float sampleRate) {
  // NaN fails the first comparison; infinity passes it and needs the second test.
  if (sampleRate > 0.0f && std::isfinite(sampleRate)) AudioEffectX::setSampleRate(sampleRate);
}

// Switching on again keeps the processing state as it was.
void SkelmireEffect::resume() {}

bool SkelmireEffect::getEffectName(char* name) {
  std::strcpy(name, "Skelmire");
  return true;
}

bool SkelmireEffect::getVendorString(char* text) {
  std::strcpy(text, "Quenbrook");
  return true;
}

bool SkelmireEffect::getProductString(char* text) {
  std::strcpy(text, "Skelmire");
  return true;
}

VstInt32 SkelmireEffect::getVendorVersion() { return 1111; }

}  // namespace skelmire
