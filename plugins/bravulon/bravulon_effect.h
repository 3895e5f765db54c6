#pragma once
// Bravulon: a multimode filter per channel (low-pass, high-pass, band-pass, notch) whose
// frequency and resonance the user sets and whose frequency a held MIDI note can raise.
// Five programs of six parameters; its editor is BravulonEditor.
//
// Threads: parameters, programs, MIDI events and resume on the host's control thread,
// processing on its audio thread; the host serialises them. The filters' sample rate is
// shared by every instance in the loaded module.

#include <array>

#include "platform/vst/audio_effect_x.h"
#include "plugins/bravulon/bravulon_modules.h"

namespace bravulon {

constexpr VstInt32 kProgramCount = 5;
constexpr VstInt32 kParameterCount = 6;

enum BravulonParameter : VstInt32 {
  kFilterType = 0,
  kFreq = 1,
  kRes = 2,
  kNoteAmount = 3,
  kNoteOnOff = 4,
  kHangOnOff = 5,
};

// Values in record order: Freq, Res, Note amount, Note on/off, Hang on/off, Filter Type
// (parameter 0 is the record's sixth value, parameters 1..5 its first five).
struct BravulonProgram {
  std::array<float, kParameterCount> values{0.25f, 0.1f, 0.0f, 1.0f, 0.0f, 0.0f};
  char name[kVstMaxProgNameLen] = "Bravulon";
};

class BravulonEffect : public AudioEffectX {
 public:
  explicit BravulonEffect(audioMasterCallback audioMaster);
  ~BravulonEffect() override;

  // False when the frequency curve could not be allocated.
  bool IsComplete() const { return curve_.block != nullptr; }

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
  void setSampleRate(float sampleRate) override;
  void resume() override;
  VstInt32 processEvents(VstEvents* events) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override;
  VstInt32 canDo(char* text) override;
  bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;

  void NoteOn(VstInt32 note, VstInt32 velocity);
  void NoteOff();

 private:
  void SetFilters(std::int32_t identifier, float value);
  template <bool Replacing>
  void Run(float** inputs, float** outputs, VstInt32 frames);
  template <bool Replacing>
  VstInt32 RunCrossfade(float** inputs, float** outputs, VstInt32 frames);

  VstInt32 heldNote_ = 0;
  VstInt32 velocity_ = 0;
  float noteAmount_ = 0.0f;
  float noteOnOff_ = 0.0f;
  std::array<BravulonProgram, kProgramCount> programs_;
  BravulonBiquad left_{};
  BravulonBiquad right_{};
  // The filters as they were before the last settings change, still running on their own
  // history while they fade out over crossfadeFrames_ samples.
  BravulonBiquad fadingLeft_{};
  BravulonBiquad fadingRight_{};
  VstInt32 crossfadeFrames_ = 0;  // 0: no crossfade
  VstInt32 crossfadeDone_ = 0;
  bool filtersHaveHistory_ = false;  // processed since switched on
  BravulonCurveTable curve_;
  float baseFrequency_ = 0.0f;
  float noteFrequency_ = 0.0f;
  float freq_ = 0.0f;
  float res_ = 0.0f;
  float hang_ = 0.0f;
  float filterType_ = 0.0f;
};

}  // namespace bravulon
