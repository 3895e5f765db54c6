#pragma once
// Quenbrook_Skelmire_Stereo: band-pass filter and short comb swept by a chaotic control
// (no editor). 128 programs of 8 parameters; processing reads the live values on every
// call, so nothing is recomputed when a parameter changes.
//
// Threads: parameters and programs on the host's control thread, processing on its audio
// thread; the host serialises the two.

#include <array>

#include "platform/vst/audio_effect_x.h"
#include "plugins/quenbrook_skelmire_stereo/skelmire_processor.h"

namespace skelmire {

constexpr VstInt32 kProgramCount = 128;

struct SkelmireProgram {
  SkelmireParameters values{0.8f, 0.8f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.8f};
  char name[kVstMaxProgNameLen] = "Basic";
};

class SkelmireEffect : public AudioEffectX {
 public:
  // Throws std::bad_alloc when the delay lines cannot be allocated.
  explicit SkelmireEffect(audioMasterCallback audioMaster);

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
  void resume() override;
  // Processing reads the rate on every call; a rate that is not a positive number is
  // refused, since it would turn the chaos smoother and the filters into NaN for good.
  void setSampleRate(float sampleRate) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override;

 private:
  std::array<SkelmireProgram, kProgramCount> programs_;
  SkelmireParameters live_{};
  SkelmireProcessor processor_;
};

}  // namespace skelmire
