/*
 * Adds the 2.x opcodes on top of AudioEffect. Host calls enter at dispatcher, which unpacks the
 * untyped arguments, calls the matching virtual operation and hands unknown opcodes to the base
 * class. The operations here answer "nothing" or "not supported" until a plug-in overrides them.
 * In the other direction, the query helpers send their opcode through callHost, where 0 stands for
 * no answer.
 */
#include "platform/vst/audio_effect_x.h"

namespace {
// The interface level these classes implement, answered to effGetVstVersion.
constexpr VstIntPtr kVstVersion = 2400;
}  // namespace

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams) {}

// Opcodes that need a buffer check ptr before the virtual call, so overrides reached from here
// never get a null pointer. The bool results become 0 or 1 for the host.
VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effProcessEvents: return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effGetProgramNameIndexed:
      // The category arrives in value and the program in index, while the operation takes the
      // category first.
      return text != nullptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, text);
    case effCopyProgram: return copyProgram(index);
    case effGetInputProperties: return ptr != nullptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr));
    case effGetOutputProperties:
      return ptr != nullptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr));
    case effGetPlugCategory: return getPlugCategory();
    case effGetEffectName: return text != nullptr && getEffectName(text);
    case effGetVendorString: return text != nullptr && getVendorString(text);
    case effGetProductString: return text != nullptr && getProductString(text);
    case effGetVendorVersion: return getVendorVersion();
    case effCanDo: return text != nullptr ? canDo(text) : 0;
    case effGetParameterProperties:
      return ptr != nullptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr));
    case effGetVstVersion: return kVstVersion;
    // The bound comes from the record the host sees: with 2 parameters, 0 and 1 answer 1, while -1
    // and 2 answer 0.
    case effCanBeAutomated:
      // Every parameter of our plug-ins may be automated.
      return index >= 0 && index < cEffect.numParams ? 1 : 0;
    default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

VstInt32 AudioEffectX::processEvents(VstEvents*) { return 0; }

bool AudioEffectX::getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }

bool AudioEffectX::copyProgram(VstInt32) { return false; }

bool AudioEffectX::getInputProperties(VstInt32, VstPinProperties*) { return false; }

bool AudioEffectX::getOutputProperties(VstInt32, VstPinProperties*) { return false; }

// Reads the flag that isSynth sets, so the category and the record cannot disagree unless a
// plug-in overrides this.
VstPlugCategory AudioEffectX::getPlugCategory() {
  return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

bool AudioEffectX::getEffectName(char*) { return false; }

bool AudioEffectX::getVendorString(char*) { return false; }

bool AudioEffectX::getProductString(char*) { return false; }

VstInt32 AudioEffectX::getVendorVersion() { return 0; }

VstInt32 AudioEffectX::canDo(char*) { return 0; }

bool AudioEffectX::getParameterProperties(VstInt32, VstParameterProperties*) { return false; }

void AudioEffectX::isSynth(bool state) { setFlag(effFlagsIsSynth, state); }

void AudioEffectX::wantEvents(VstInt32 filter) { callHost(audioMasterWantMidi, 0, filter); }

// The host returns the address as an integer, so an answer of 0 becomes a null pointer that
// callers must check for. The record belongs to the host.
VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter) {
  return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

VstInt32 AudioEffectX::tempoAt(VstInt32 position) {
  return static_cast<VstInt32>(callHost(audioMasterTempoAt, 0, position));
}

bool AudioEffectX::beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }

// The host answers in whole hertz; zero or less leaves the current rate alone. The rate goes
// straight into the field, so an override of setSampleRate does not run.
float AudioEffectX::updateSampleRate() {
  const VstIntPtr rate = callHost(audioMasterGetSampleRate);
  if (rate > 0) sampleRate = static_cast<float>(rate);
  return sampleRate;
}
