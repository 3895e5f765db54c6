#pragma once
// The VST 2 effect of the spectral pitch shifters (Lurvane and Tazmol): six parameters,
// sixteen programs, one input and two equal outputs, over the frame engine. The policy holds
// what differs between the two builds.
//
// Parameters: 0 overlaps (1..8 frames), 1 FFT size (256..8192), 2 window (Hann, Hamming,
// Blackman, Bartlett by quarters), 3 spectral gate, 4 spectral blur (1 freezes the spectrum),
// 5 pitch. setParameter only stores; overlaps, FFT size and window are turned into engine
// settings at the start of the next processing call, gate, blur and pitch at every frame.
//
// Threads: the host serialises the dispatcher, setParameter and processing. Processing is
// real-time safe; construction allocates everything at its largest size.

#include "platform/vst/audio_effect_x.h"
#include "plugins/support/spectral/spectral_frame_engine.h"

namespace spectral {

// One program; the field order is that of stored banks (blur, pitch, gate differ from the
// parameter order gate, blur, pitch).
struct ShifterProgram {
  float overlaps = 0.5f;
  float fftSize = 0.5f;
  float winType = 0.0f;
  float blur = 0.0f;
  float pitch = 0.5f;
  float gate = 0.0f;
  char name[24] = "Default";
};

template <class Policy>
class SpectralShifterEffect : public AudioEffectX {
 public:
  static constexpr int kNumPrograms = 16;
  static constexpr int kNumParams = 6;
  enum Parameter { kOverlaps = 0, kFftSize = 1, kWinType = 2, kGate = 3, kBlur = 4, kPitch = 5 };

  // Throws std::bad_alloc when the engine's buffers cannot be had.
  explicit SpectralShifterEffect(audioMasterCallback audioMaster);
  ~SpectralShifterEffect() override;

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
  void suspend() override;

  // 0..3 from a window value by quarters (0.75 and 1.0 both give Bartlett).
  static int WindowTypeFromValue(float value);
  // " Hann ", " Hamming ", " Blackman " or " Bartlett ".
  static void GetWindowName(int type, char* text);

  const SpectralFrameEngine<Policy>& Engine() const { return engine_; }

 protected:
  void ApplyPendingChanges();
  void Render(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate);
  float* ProgramField(ShifterProgram& program, VstInt32 index);

  static constexpr float kUnset = -1.0f;  // applied values are clamped, never negative

  ShifterProgram programs_[kNumPrograms];
  float live_[kNumParams] = {};
  float appliedOverlaps_ = 0.5f;
  float appliedFftSize_ = kUnset;
  float appliedWindow_ = kUnset;
  float vu_ = 0.0f;
  SpectralFrameEngine<Policy> engine_;
};

}  // namespace spectral
