#pragma once
// DELAY: the ring-modulator plug-in (no editor). 16 programs of 3 parameters: root pitch
// (carrier frequency), speed (LFO frequency) and amount (LFO depth on the carrier phase).
// The carrier and LFO phases belong to the loaded module: every instance in the process
// moves the same pair, and a freshly loaded module starts them at 0.
//
// Threads: parameters and programs on the host's control thread, processing on its audio
// thread; the host serialises the two, and must not process two instances at once.

#include <array>

#include "platform/vst/audio_effect_x.h"
#include "plugins/delay/ring_mod_dsp.h"

namespace ringmod {

constexpr VstInt32 kProgramCount = 16;
constexpr VstInt32 kParameterCount = 3;

struct RingModProgram {
  RingModSettings settings;
  char name[kVstMaxProgNameLen] = "Init";
};

class RingModEffect : public AudioEffectX {
 public:
  explicit RingModEffect(audioMasterCallback audioMaster);

  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void process(float** inputs, float** outputs, VstInt32 frames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
  void setProgram(VstInt32 program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  float getVu() override;  // the level since the last call; nothing raises it
  void suspend() override;

  void SetRootPitch(float value);

  // The phases of this loaded module (for tests of the shared state).
  static const RingModPhases& ModulePhases();

 private:
  std::array<RingModProgram, kProgramCount> programs_;
  RingModSettings live_;
  int rootPitchNumber_ = 0;  // root pitch x 9999, as shown
  float vu_ = 0.0f;
};

}  // namespace ringmod
