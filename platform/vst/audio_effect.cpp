/*
 * Connects the C record a host sees with the virtual methods of a C++ plug-in. The constructor
 * fills cEffect with static entry functions and stores this in it; each entry function takes the
 * object back out and calls the matching method. Audio and parameter calls go there directly,
 * while everything else passes through dispatcher, which serves the effect first and then its
 * editor. In the other direction callHost passes the same record to the host. The host ends the
 * object's life with effClose, after which the record must not be used.
 */
#include "platform/vst/audio_effect.h"

#include <cstring>

#include "platform/vst/aeff_editor.h"

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
  // Must come before the assignments. It leaves flags at 0 and processDoubleReplacing null, so an
  // effect offers nothing beyond what it later switches on.
  std::memset(&cEffect, 0, sizeof cEffect);
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatchEffectClass;
  cEffect.process = processClass;
  cEffect.setParameter = setParameterClass;
  cEffect.getParameter = getParameterClass;
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  cEffect.uniqueID = VstFourCharCode('N', 'o', 'E', 'f');
  cEffect.version = 1;
  cEffect.processReplacing = processClassReplacing;
}

// The editor may be null, which delete accepts.
AudioEffect::~AudioEffect() { delete editor; }

// Without a host callback the answer is 0, so callers have to treat 0 as "no answer" too.
VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return audioMaster != nullptr ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setParameter(VstInt32, float) {}

float AudioEffect::getParameter(VstInt32) { return 0.0f; }

// The value is stored before the host is told, so a host that reads the parameter back from inside
// the callback already sees the new one.
void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  setParameter(index, value);
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::process(float**, float**, VstInt32) {}

void AudioEffect::processReplacing(float**, float**, VstInt32) {}

void AudioEffect::open() {}

void AudioEffect::close() {}

VstInt32 AudioEffect::getProgram() { return curProgram; }

void AudioEffect::setProgram(VstInt32 program) { curProgram = program; }

void AudioEffect::setProgramName(char*) {}

// Writes an empty string, so the host finds a terminated text even when a plug-in names no
// programs.
void AudioEffect::getProgramName(char* name) { name[0] = 0; }

void AudioEffect::getParameterLabel(VstInt32, char*) {}

void AudioEffect::getParameterDisplay(VstInt32, char*) {}

void AudioEffect::getParameterName(VstInt32, char*) {}

float AudioEffect::getVu() { return 0.0f; }

VstInt32 AudioEffect::getChunk(void**, bool) { return 0; }

VstInt32 AudioEffect::setChunk(void*, VstInt32, bool) { return 0; }

void AudioEffect::setSampleRate(float rate) { sampleRate = rate; }

void AudioEffect::setBlockSize(VstInt32 size) { blockSize = size; }

void AudioEffect::suspend() {}

void AudioEffect::resume() {}

// Touches only the bits in flag. With flags at 17, clearing 16 leaves 1.
void AudioEffect::setFlag(VstInt32 flag, bool state) {
  if (state)
    cEffect.flags |= flag;
  else
    cEffect.flags &= ~flag;
}

void AudioEffect::setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }

void AudioEffect::setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }

void AudioEffect::setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }

void AudioEffect::canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }

void AudioEffect::canMono(bool state) { setFlag(effFlagsCanMono, state); }

void AudioEffect::hasVu(bool state) { setFlag(effFlagsHasVu, state); }

void AudioEffect::programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }

void AudioEffect::setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }

// Called from the AEffEditor constructor; null takes the has-editor flag away again.
void AudioEffect::setEditor(AEffEditor* newEditor) {
  editor = newEditor;
  setFlag(effFlagsHasEditor, newEditor != nullptr);
}

// Opcodes that hand the plug-in a text buffer or record are ignored when the host passes
// none, so a careless host cannot make a plug-in write through a null pointer.
VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effOpen: open(); return 0;
    case effClose: close(); return 0;
    case effSetProgram:
      // Negative numbers are refused as well: plug-ins index their banks with them.
      if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName:
      if (text != nullptr) setProgramName(text);
      return 0;
    case effGetProgramName:
      if (text != nullptr) getProgramName(text);
      return 0;
    case effGetParamLabel:
      if (text != nullptr) getParameterLabel(index, text);
      return 0;
    case effGetParamDisplay:
      if (text != nullptr) getParameterDisplay(index, text);
      return 0;
    case effGetParamName:
      if (text != nullptr) getParameterName(index, text);
      return 0;
    // Scales to a 16-bit range and cuts off the fraction: 0.5 becomes 16383.
    case effGetVu: return static_cast<VstIntPtr>(getVu() * 32767.0f);
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(static_cast<VstInt32>(value)); return 0;
    // value is a switch: 0 suspends, and anything else resumes.
    case effMainsChanged:
      if (value == 0)
        suspend();
      else
        resume();
      return 0;
    // A fixed answer, independent of the uniqueID set for the plug-in.
    case effIdentify: return VstFourCharCode('N', 'v', 'E', 'f');
    // A non-zero index becomes true in the bool argument, and the result goes back to the host
    // unchanged.
    case effGetChunk: return ptr != nullptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk: return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default: break;
  }
  // Opcodes not handled above end here with 0 when there is no editor, so the calls below need no
  // null check of their own.
  if (editor == nullptr) return 0;
  switch (opcode) {
    case effEditGetRect: return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen: return editor->open(ptr);
    case effEditClose: editor->close(); return 0;
    case effEditDraw: editor->draw(static_cast<ERect*>(ptr)); return 0;
    case effEditMouse: return editor->mouse(index, value);
    case effEditKey: return editor->key(value);
    case effEditIdle: editor->idle(); return 0;
    case effEditTop: editor->top(); return 0;
    case effEditSleep: editor->sleep(); return 0;
    default: return 0;
  }
}

VstIntPtr AudioEffect::dispatchEffectClass(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                           float opt) {
  auto* self = static_cast<AudioEffect*>(effect->object);
  // Closing is finished here and not in dispatcher, because the object must not be deleted while
  // one of its own methods is running. close() runs first on the complete object; the delete then
  // frees cEffect as well, so neither self nor effect may be touched before the return.
  if (opcode == effClose) {
    self->dispatcher(opcode, index, value, ptr, opt);
    delete self;
    return 1;
  }
  return self->dispatcher(opcode, index, value, ptr, opt);
}

void AudioEffect::processClass(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames) {
  static_cast<AudioEffect*>(effect->object)->process(inputs, outputs, sampleFrames);
}

void AudioEffect::processClassReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames) {
  static_cast<AudioEffect*>(effect->object)->processReplacing(inputs, outputs, sampleFrames);
}

// Calls setParameter and not setParameterAutomated, so a change coming from the host is not
// reported back to it.
void AudioEffect::setParameterClass(AEffect* effect, VstInt32 index, float value) {
  static_cast<AudioEffect*>(effect->object)->setParameter(index, value);
}

float AudioEffect::getParameterClass(AEffect* effect, VstInt32 index) {
  return static_cast<AudioEffect*>(effect->object)->getParameter(index);
}
