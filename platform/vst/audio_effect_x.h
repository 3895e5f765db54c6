// Base class of a VST 2 effect plug-in: AudioEffect plus the 2.x operations (events, program
// names by index, pin properties, names and capabilities) and the host queries for transport
// and tempo. Same thread rules as AudioEffect; getTimeInfo and tempoAt are real-time safe as
// far as the host's answer is.
#pragma once

#include "platform/vst/audio_effect.h"

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

  // Routes the 2.x opcodes, then everything else as AudioEffect does.
  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

  // Virtual operations of the 2.x level, in slot order after AudioEffect's.
  virtual VstInt32 processEvents(VstEvents* events);
  virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text);
  virtual bool copyProgram(VstInt32 destination);
  virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties);
  virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties);
  virtual VstPlugCategory getPlugCategory();  // synth when isSynth, else unknown
  virtual bool getEffectName(char* name);     // up to kVstMaxEffectNameLen
  virtual bool getVendorString(char* text);   // up to kVstMaxVendorStrLen
  virtual bool getProductString(char* text);  // up to kVstMaxProductStrLen
  virtual VstInt32 getVendorVersion();
  virtual VstInt32 canDo(char* text);  // 1 yes, -1 no, 0 don't know
  virtual bool getParameterProperties(VstInt32 index, VstParameterProperties* properties);

  void isSynth(bool state = true);
  // Asks the host for MIDI events (filter 1 = MIDI).
  void wantEvents(VstInt32 filter = 1);
  // The host's transport for the kVst*Valid bits in filter; null when the host has none.
  VstTimeInfo* getTimeInfo(VstInt32 filter);
  // The host's tempo at a sample position, in beats per minute x 10000; 0 when unknown.
  VstInt32 tempoAt(VstInt32 position);
  // Bracket a gesture on a parameter (mouse down .. mouse up) for the host.
  bool beginEdit(VstInt32 index);
  bool endEdit(VstInt32 index);
  // Takes the host's sample rate when it tells one; returns the sample rate now in use.
  float updateSampleRate();
};
