#pragma once
// Ferrolune, the bin-sweep voice effect: a phase vocoder (N = 1024, hop 256) whose channel
// frequencies are scaled by a triangle running across the channels and by a slowly swinging
// modulation value, with frame-to-frame amplitude smoothing. One input, the same result on
// both outputs. All parameters at 0 ("Robotz") give a buzz at 44100 / 256 Hz.
//
// Parameters (names and labels are the placeholders "  name=i  " and "  label=i  "):
// 0 sweep rate, 1 modulation centre, 2 amplitude smoothing, 3 modulator rate (a triangle of
// 10 * v Hz at 44100 Hz), 4 modulation depth.
//
// Threads: the host serialises the dispatcher, setParameter and processing. Processing is
// real-time safe; the processor is set up once at construction and never reset.

#include "platform/vst/audio_effect_x.h"
#include "plugins/ferrolune/modulator.h"
#include "plugins/ferrolune/pvoc_bin_sweep.h"

#include <memory>

namespace ferrolune {

struct FerroluneProgram {
  char name[24] = "Empty Program";
  float values[5] = {};
};

class FerroluneEffect : public AudioEffectX {
 public:
  static constexpr int kNumPrograms = 5;
  static constexpr int kNumParams = 5;
  enum Parameter { kSweep = 0, kCentre = 1, kSmoothing = 2, kModulatorRate = 3, kDepth = 4 };

  explicit FerroluneEffect(audioMasterCallback audioMaster);
  ~FerroluneEffect() override;

  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void setProgram(VstInt32 program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  float getVu() override;
  void setSampleRate(float sampleRate) override;

  // Whether the spectral processor could be set up (without it the effect passes 0.1 times
  // its input).
  bool HasProcessor() const { return processor_ != nullptr; }

 private:
  void InitPrograms();
  // The modulator's next value m (0..1); advances it by one sample.
  float NextModulation();
  void Render(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate);

  FerroluneProgram programs_[kNumPrograms];
  float vu_ = 0.0f;
  float live_[kNumParams] = {};
  Modulator modulator_;
  double effectSampleRate_ = 44100.0;
  std::unique_ptr<PvocBinSweep> processor_;
};

}  // namespace ferrolune
