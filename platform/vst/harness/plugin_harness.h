// Test harness for VST 2 plug-ins: loads a plug-in shared object the way hosts do and lets a
// test drive every part of its interface, with a host callback whose answers the test sets.
// For tests only; the product's host is VcxVstEffect.
//
//   vocilex::vsttest::PluginHarness plugin(VOCILEX_STAGE_DIR "/Effects/DELAY.so");
//   ASSERT_TRUE(plugin.isLoaded()) << plugin.error();
//   plugin.start();                                   // open, 44100 Hz, 512 frames, switch on
//   plugin.setParameter(0, 0.25f);
//   EXPECT_EQ(plugin.parameterName(0), "Speed");
//   plugin.timeInfo.tempo = 140.0;                   // what audioMasterGetTime answers
//   plugin.timeInfo.flags |= kVstTransportPlaying;
//   plugin.sendMidi({PluginHarness::midi(0x90, 60, 100)});
//   std::vector<float> out = plugin.processMono(std::vector<float>(512, 0.5f));
//   EXPECT_EQ(plugin.automations.size(), 1u);        // audioMasterAutomate calls seen
//
// The destructor closes the effect (effMainsChanged 0 when switched on, effClose) and unloads
// the shared object. One harness per plug-in instance; all calls on the test's thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/vst/aeffect.h"

namespace vocilex::vsttest {

class PluginHarness {
 public:
  struct Automation {
    VstInt32 index;
    float value;
  };
  struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
  };
  using Answer = std::function<VstIntPtr(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)>;

  // Loads the shared object (RTLD_NOW | RTLD_LOCAL), binds "VSTPluginMain", else "main", and
  // calls it with the harness's host callback. versionAnswer is what the entry point hears
  // for audioMasterVersion; set it to 0 to see a plug-in refuse an old host.
  explicit PluginHarness(const std::string& path, VstIntPtr versionAnswer = 2400);
  ~PluginHarness();
  PluginHarness(const PluginHarness&) = delete;
  PluginHarness& operator=(const PluginHarness&) = delete;

  bool isLoaded() const { return effect_ != nullptr; }
  const std::string& error() const { return error_; }  // why loading failed
  AEffect* effect() { return effect_; }
  const std::string& entryName() const { return entryName_; }  // the symbol that was called

  // --- The host side, as the test wants it answered ---
  VstIntPtr versionAnswer;
  // Answered to audioMasterGetTime (and tempo x 10000 to audioMasterTempoAt) while
  // timeInfoAvailable; 0 otherwise. Starts at 120 BPM, 4/4, position 0, stopped.
  VstTimeInfo timeInfo{};
  bool timeInfoAvailable = true;
  // Answers every other opcode; unset means 0.
  Answer answer;
  // What the plug-in told or asked the host, in order.
  std::vector<Automation> automations;  // audioMasterAutomate
  std::vector<HostCall> hostCalls;      // every callback, automation included

  // --- The plug-in side ---
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
  // effOpen, effSetSampleRate, effSetBlockSize, effMainsChanged 1.
  void start(float sampleRate = 44100.0f, VstInt32 blockSize = 512);
  void suspend();  // effMainsChanged 0
  void resume();   // effMainsChanged 1

  void setParameter(VstInt32 index, float value);
  float getParameter(VstInt32 index);
  std::string parameterName(VstInt32 index);     // effGetParamName
  std::string parameterLabel(VstInt32 index);    // effGetParamLabel
  std::string parameterDisplay(VstInt32 index);  // effGetParamDisplay
  std::string programName();                     // effGetProgramName
  std::string programNameIndexed(VstInt32 index, VstInt32 category = 0);
  std::string effectName();     // effGetEffectName
  std::string vendorString();   // effGetVendorString
  std::string productString();  // effGetProductString
  VstIntPtr canDo(const std::string& capability);

  // Sends the events in one VstEvents record (effProcessEvents).
  VstIntPtr sendMidi(const std::vector<VstMidiEvent>& events);
  static VstMidiEvent midi(int status, int data1, int data2, VstInt32 deltaFrames = 0);

  // Runs one block. Channels are resized to the plug-in's input and output counts and every
  // channel to `frames` samples; missing input samples are silence. processReplacing starts
  // from the outputs as given (a test can fill them to see them overwritten); process adds
  // into them.
  void processReplacing(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                        VstInt32 frames);
  void process(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs, VstInt32 frames);
  // The system host's way: the block in input 0, silence in the other inputs, output 0 back.
  std::vector<float> processMono(const std::vector<float>& block);

 private:
  static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt);
  VstIntPtr answerHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  std::string textOf(VstInt32 opcode, VstInt32 index, VstIntPtr value = 0);
  void prepareChannels(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                       VstInt32 frames);

  void* module_ = nullptr;
  AEffect* effect_ = nullptr;
  bool switchedOn_ = false;
  std::string error_;
  std::string entryName_;
  std::vector<float*> inputPointers_;
  std::vector<float*> outputPointers_;
};

}  // namespace vocilex::vsttest
