// The Brindleflux effect: modulates a carrier with a modulator (AM, RM or FM), each taken from a
// wave file, the built-in oscillator or the plug-in's own input, with 31 parameters, six
// programs saved as chunks, host tempo sync and MIDI control.
//
// Threads: parameter, program, chunk and reload calls come on the host's control thread;
// processing (and MIDI, which most hosts send just before it) on the audio thread. Objects that
// a program change, a reload or resume replaces are built on the calling thread and swapped in
// at the start of the next block, so the host need not keep those calls apart from processing.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "platform/vst/audio_effect_x.h"
#include "plugins/brindleflux/block_swap.h"
#include "plugins/brindleflux/brindleflux_program.h"
#include "plugins/brindleflux/dsp/envelope_follower.h"
#include "plugins/brindleflux/dsp/oscillator.h"
#include "plugins/brindleflux/dsp/output_filter.h"
#include "plugins/brindleflux/dsp/pitch_shifter.h"
#include "plugins/brindleflux/dsp/wave_file.h"
#include "plugins/brindleflux/dsp/wavetable.h"

namespace brindleflux {

// What resume makes anew: the oscillator (phases restart) and the two pitch shifters.
struct BrindlefluxResumeSet {
  explicit BrindlefluxResumeSet(float sample_rate, float tempo)
      : oscillator(sample_rate, 440, tempo, 0), left_shifter(sample_rate), right_shifter(sample_rate) {}
  BrindlefluxModSource oscillator;
  BrindlefluxHannTable left_shifter;
  BrindlefluxHannTable right_shifter;
};

class BrindlefluxEffect : public AudioEffectX {
 public:
  static constexpr int kInputRingLength = 22050;
  static constexpr int kSilentSourceLength = 10;

  explicit BrindlefluxEffect(audioMasterCallback audioMaster);
  ~BrindlefluxEffect() override;

  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void setParameterAutomated(VstInt32 index, float value) override;
  // Both overwrite the outputs. Real-time safe.
  void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  // Applies the program's values and loads its wave file (reads a file: not real-time safe).
  void setProgram(VstInt32 program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  float getVu() override;
  VstInt32 getChunk(void** data, bool isPreset) override;
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
  void suspend() override;
  void resume() override;
  VstInt32 processEvents(VstEvents* events) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  bool copyProgram(VstInt32 destination) override;
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
  VstPlugCategory getPlugCategory() override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override;
  VstInt32 canDo(char* text) override;

  // The effect's own operations, for its editor (and tests) across the plug-in boundary:
  // virtual, so that a caller reaches them through the object's table.
  // True near a bar start by the host's transport. Audio thread.
  virtual bool IsBeatTrigger();
  // One stereo frame. Audio thread.
  virtual void ProcessFrame(float in_left, float in_right, float& out_left, float& out_right);
  // Stores path in the current program; refuses (false, nothing changed) a path that does not
  // fit the 63 characters of the field. Control thread.
  virtual bool SetWaveFileName(const char* path);
  virtual const char* GetWaveFileName() const;
  // Re-aligns the input rings to their write positions at the start of the next block.
  virtual void ResetSources();

  // Display texts (8 characters and the terminating zero).
  static void OnOffText(float value, char* text);
  static void ChannelText(float value, char* text);
  static void ModTypeText(float value, char* text);
  static void SourceText(float value, char* text);
  static void RatioText(float value, char* text);
  static void OscTypeText(float value, char* text);

 private:
  float Live(int index) const { return live_[index].load(std::memory_order_relaxed); }
  BrindlefluxProgram& Current() { return bank_[curProgram]; }
  const BrindlefluxProgram& Current() const { return bank_[curProgram]; }
  // Reads the current program's wave file into a new source (a silent one when it cannot be
  // read) and hands it to processing. Control thread.
  bool LoadWaveFile();
  void UseSilentSource();
  // Start of a block: swaps in replaced objects and serves a pending ResetSources.
  void BeginBlock();
  void ProcessBlock(float** inputs, float** outputs, VstInt32 frames);
  float StuckOutputGuard(int channel, float output);

  BrindlefluxBank bank_{};
  float vu_ = 0;
  std::array<std::atomic<float>, kNumParams> live_{};
  static_assert(std::atomic<float>::is_always_lock_free);
  std::atomic<float> sample_rate_{44100};
  std::atomic<float> tempo_{120};

  // Audio-thread state.
  bool oscillator_in_fm_use_ = false;
  bool rings_need_realign_ = false;
  bool old_mode_was_on_ = false;
  std::int32_t tempo_countdown_ = 1024;
  bool beat_latch_ = false;
  float last_osc_value_ = 0;
  float osc_hertz_ = 0;
  float guard_value_[2] = {0, 0};
  std::int32_t guard_count_[2] = {0, 0};
  std::atomic<bool> reset_sources_requested_{false};

  BrindlefluxWaveFile reader_;
  BlockSwap<BrindlefluxTableOsc> wave_source_;
  BrindlefluxTableOsc left_ring_{kInputRingLength};
  BrindlefluxTableOsc right_ring_{kInputRingLength};
  BrindlefluxEnvFollower envelope_;
  BlockSwap<BrindlefluxResumeSet> resume_set_;
  BrindlefluxIirPair left_filter_;
  BrindlefluxIirPair right_filter_;
};

// Display callbacks of the frequency display: the value as Hz, or as a note value with sync.
// text holds at least kFreqTextSize bytes.
constexpr int kFreqTextSize = 16;
void BrindlefluxFreqText(float value, char* text);
void BrindlefluxNoteValueText(float value, char* text);

}  // namespace brindleflux
