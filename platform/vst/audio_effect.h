// Base class of a VST 2 effect plug-in at the VST 1 level: owns the AEffect record handed to
// the host, routes the host's dispatcher calls to virtual operations, and offers the small
// helpers plug-ins use (parameter texts, automation).
//
// Threads: the host calls the dispatcher, setParameter and getParameter on its control
// thread and process/processReplacing on its audio thread; the host serialises the two.
// Nothing here allocates, locks or does I/O after construction.
#pragma once

#include "platform/vst/aeffect.h"

class AEffEditor;

class AudioEffect {
 public:
  // numPrograms and numParams are what the host sees in the AEffect record.
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // Virtual operations, in slot order. The destructor deletes the editor.
  virtual ~AudioEffect();
  virtual void setParameter(VstInt32 index, float value);
  virtual float getParameter(VstInt32 index);
  // setParameter, then tells the host (audioMasterAutomate with index and value).
  virtual void setParameterAutomated(VstInt32 index, float value);
  // Accumulating form: adds the result into outputs. Real-time safe.
  virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames);
  // Replacing form: overwrites outputs. Real-time safe.
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames);
  // Routes one host opcode; see audio_effect.cpp for the table.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  virtual void open();
  virtual void close();
  virtual VstInt32 getProgram();
  // Reached from the dispatcher only for 0 <= program < numPrograms.
  virtual void setProgram(VstInt32 program);
  virtual void setProgramName(char* name);
  virtual void getProgramName(char* name);
  virtual void getParameterLabel(VstInt32 index, char* label);
  virtual void getParameterDisplay(VstInt32 index, char* text);
  virtual void getParameterName(VstInt32 index, char* text);
  virtual float getVu();
  // Chunks exist from the 2.x level on; the VST 1 level answers nothing.
  virtual VstInt32 getChunk(void** data, bool isPreset);
  virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset);
  virtual void setSampleRate(float sampleRate);
  virtual void setBlockSize(VstInt32 blockSize);
  virtual void suspend();  // effMainsChanged 0
  virtual void resume();   // effMainsChanged 1

  // Setup, called from the plug-in's constructor.
  void setUniqueID(VstInt32 id);  // the last call wins
  void setNumInputs(VstInt32 inputs);
  void setNumOutputs(VstInt32 outputs);
  void canProcessReplacing(bool state = true);
  void canMono(bool state = true);
  void hasVu(bool state = true);
  void programsAreChunks(bool state = true);
  void setInitialDelay(VstInt32 delay);
  // Called by AEffEditor's constructor; sets or clears the has-editor flag.
  void setEditor(AEffEditor* editor);

  AEffect* getAeffect() { return &cEffect; }
  AEffEditor* getEditor() { return editor; }
  // The last effSetSampleRate value; 44100 until the host sets one.
  float getSampleRate() const { return sampleRate; }
  VstInt32 getBlockSize() const { return blockSize; }
  VstInt32 getNumPrograms() const { return numPrograms; }
  VstInt32 getNumParams() const { return numParams; }

  // Parameter texts, at most 8 characters plus the terminating zero.
  static void float2string(float value, char* text);
  static void long2string(long value, char* text);  // "%7d"; " Huge!  " when it does not fit
  static void dB2string(float value, char* text);   // 20 log10(value); "-oo" for 0 or less
  // The frequency whose period is `samples` at the current sample rate; 0 for 0 samples.
  void Hz2string(float samples, char* text) const;

  // The AEffect entry points: they find the object through AEffect::object. A plug-in that
  // wraps the dispatcher installs its own function in cEffect.dispatcher and calls
  // dispatchEffectClass from it.
  static VstIntPtr dispatchEffectClass(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                       float opt);
  static void processClass(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
  static void processClassReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
  static void setParameterClass(AEffect* effect, VstInt32 index, float value);
  static float getParameterClass(AEffect* effect, VstInt32 index);

 protected:
  // The host callback; null when the plug-in runs without a host.
  VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

  audioMasterCallback audioMaster;
  AEffEditor* editor = nullptr;
  float sampleRate = 44100.0f;
  VstInt32 blockSize = 1024;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 curProgram = 0;
  AEffect cEffect;

  void setFlag(VstInt32 flag, bool state);
};
