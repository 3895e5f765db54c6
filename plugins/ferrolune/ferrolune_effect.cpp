/*
 * Keeps five editable programs and a live copy of the selected one, and renders one input through
 * the spectral processor into two equal outputs. A parameter change goes to the current program,
 * the live copy and the editor; selecting a program replays its stored values along that same
 * path. Rendering reads only the live copy and clamps there, so stored values may lie outside
 * 0..1. Both process forms share one loop and differ only in adding to or overwriting the outputs.
 */
#include "plugins/ferrolune/ferrolune_effect.h"

#include "plugins/ferrolune/ferrolune_editor.h"
#include "plugins/support/common/unit_value.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace ferrolune {
namespace {

using plugincommon::ClampUnit;

constexpr int kFftLength = 1024;
// A quarter of the transform length, so four frames of 1024 overlap at any sample.
constexpr int kHop = 256;

}  // namespace

FerroluneEffect::FerroluneEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
  // The table must be filled before setProgram(0) copies its first entry into the live values.
  InitPrograms();
  setProgram(0);
  setNumInputs(1);
  setNumOutputs(2);
  hasVu();
  canMono();
  canProcessReplacing();
  setUniqueID(0x00514838);
  new FerroluneEditor(this);  // registers itself (the has-editor flag); the base deletes it
  // The host is asked for its rate, but the processor is set up with the rate the base holds
  // now (44100): hosts set theirs only after the effect exists.
  callHost(audioMasterGetSampleRate);
  effectSampleRate_ = sampleRate;
  // A failed allocation or setup leaves the pointer null, which Render takes as the signal to use
  // its plain attenuated path.
  processor_.reset(new (std::nothrow) PvocBinSweep);
  if (processor_ && !processor_->Init(static_cast<int>(sampleRate), kFftLength, kHop, PvocEngine::kEndless)) {
    processor_.reset();
  }
}

FerroluneEffect::~FerroluneEffect() = default;

void FerroluneEffect::InitPrograms() {
  struct Factory {
    const char* name;
    float values[kNumParams];
  };
  static const Factory kFactory[kNumPrograms] = {
      {"Robotz", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},           {"Panpipe", {1.0f, 1.0f, 0.0f, 0.12f, 0.11f}},
      {"Intagalactic", {0.0f, 0.22f, 0.93f, 0.12f, 0.65f}}, {"Giggle", {0.96f, 0.99f, 0.18f, 0.99f, 1.0f}},
      {"Slapback", {0.33f, 1.0f, 0.88f, 0.05f, 1.0f}},
  };
  for (int p = 0; p < kNumPrograms; ++p) {
    // The longest name, "Intagalactic", takes 13 bytes with its terminator and fits the 24-byte
    // field.
    std::strcpy(programs_[p].name, kFactory[p].name);
    std::memcpy(programs_[p].values, kFactory[p].values, sizeof programs_[p].values);
  }
}

void FerroluneEffect::setParameter(VstInt32 index, float value) {
  if (index < 0 || index >= kNumParams) return;
  // The raw value is kept, so getParameter returns what the host sent; writing it into the program
  // makes the edit survive a program change.
  programs_[curProgram].values[index] = value;
  live_[index] = value;
  // The constructor selects program 0 before it creates an editor, hence the null check. The
  // downcast relies on the constructor's choice of editor type.
  if (editor != nullptr) static_cast<FerroluneEditor*>(editor)->setParameter(index, value);
}

float FerroluneEffect::getParameter(VstInt32 index) { return index >= 0 && index < kNumParams ? live_[index] : 0.0f; }

void FerroluneEffect::setProgram(VstInt32 program) {
  if (program < 0 || program >= kNumPrograms) return;
  // This must precede the loop: setParameter writes into programs_[curProgram], so with the old
  // index the new values would overwrite the program being left.
  curProgram = program;
  for (VstInt32 index = 0; index < kNumParams; ++index) setParameter(index, programs_[program].values[index]);
}

void FerroluneEffect::setProgramName(char* name) {
  std::strncpy(programs_[curProgram].name, name, sizeof programs_[curProgram].name - 1);
  // strncpy writes no terminator when the source fills its limit of 23 characters.
  programs_[curProgram].name[sizeof programs_[curProgram].name - 1] = 0;
}

void FerroluneEffect::getProgramName(char* name) { std::strcpy(name, programs_[curProgram].name); }

void FerroluneEffect::getParameterName(VstInt32 index, char* text) {
  // Even the longer label text is 11 characters, within the 16 bytes; an index out of range leaves
  // the caller's buffer as it was.
  if (index >= 0 && index < kNumParams) std::snprintf(text, 16, "  name=%d  ", index);
}

void FerroluneEffect::getParameterLabel(VstInt32 index, char* label) {
  if (index >= 0 && index < kNumParams) std::snprintf(label, 16, "  label=%d  ", index);
}

void FerroluneEffect::getParameterDisplay(VstInt32 index, char* text) {
  if (index >= 0 && index < kNumParams) float2string(ClampUnit(live_[index]), text);
}

float FerroluneEffect::getVu() {
  const float value = vu_;
  vu_ = 0.0f;
  return value;
}

// The processor keeps the rate it was set up with.
void FerroluneEffect::setSampleRate(float rate) {
  AudioEffectX::setSampleRate(rate);
  effectSampleRate_ = rate;
}

float FerroluneEffect::NextModulation() {
  return modulator_.Next(ClampUnit(live_[kModulatorRate]), ClampUnit(live_[kCentre]), ClampUnit(live_[kDepth]));
}

void FerroluneEffect::Render(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate) {
  const float* in = inputs[0];
  float* left = outputs[0];
  float* right = outputs[1];
  const float sweep = ClampUnit(live_[kSweep]);
  const float smoothing = ClampUnit(live_[kSmoothing]);
  for (VstInt32 i = 0; i < sampleFrames; ++i) {
    float y;
    if (processor_) {
      // NextModulation advances the modulator, so it must run exactly once per sample; on the
      // fallback path the modulator stands still.
      y = processor_->Tick(in[i], sweep, NextModulation(), smoothing);
    } else {
      y = 0.1f * in[i];
    }
    // in[i] has already been read here, so an output buffer may be the input buffer itself when
    // replacing.
    left[i] = accumulate ? left[i] + y : y;
    right[i] = accumulate ? right[i] + y : y;
  }
}

void FerroluneEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  Render(inputs, outputs, sampleFrames, false);
}

void FerroluneEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  Render(inputs, outputs, sampleFrames, true);
}

}  // namespace ferrolune
