/*
 * Passes the host's VST 2 calls on to the engine and answers the identity, pin and capability
 * queries itself. Calls also run the other way: the engine holds this object as its
 * PellixEngineHost and asks it for the sample rate and the transport. The engine member is built
 * before the constructor body, which starts it only when Ready. PellixPlugin then attaches the
 * editor and hands it the upper parameter indices.
 */
#include "plugins/pellix/pellix_effect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/vst/aeff_editor.h"
#include "plugins/pellix/pellix_editor.h"
#include "plugins/pellix/pellix_text.h"

namespace pellix {
namespace {

bool PinProperties(VstInt32 index, VstPinProperties* properties) {
  if (index >= 2 || index < 0 || !properties) return false;
  std::snprintf(properties->label, sizeof properties->label, "Vstx %1d", static_cast<int>(index) + 1);
  properties->flags = kVstPinIsActive | kVstPinIsStereo;
  return true;
}

bool WriteName(char* text, int size, const char* name) {
  if (!text) return false;
  CopyText(text, size, name);
  return true;
}

}  // namespace

PellixEffect::PellixEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kProgramCount, kParameterCount), engine(*this, getSampleRate()) {
  if (audioMaster) {
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing();
    hasVu();
    setUniqueID(VstFourCharCode('V', 'i', 'v', 'O'));
  }
  // While this constructor runs, virtual calls stop at PellixEffect, so notices that Start sends
  // through SetParameter cannot reach PellixPlugin's override, whose guiEditor does not exist yet.
  if (engine.Ready()) engine.Start();
}

void PellixEffect::setParameter(VstInt32 index, float value) { engine.SetParameter(index, value); }

float PellixEffect::getParameter(VstInt32 index) { return engine.GetParameter(index); }

void PellixEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  engine.Process(inputs, outputs, sampleFrames);
}

void PellixEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  engine.ProcessReplacing(inputs, outputs, sampleFrames);
}

void PellixEffect::setProgram(VstInt32 program) {
  // curProgram belongs to the VST base class and moves only for a number within the bank; the
  // engine gets the number as it came.
  if (program >= 0 && program < kProgramCount) curProgram = program;
  engine.SetProgram(program);
}

void PellixEffect::setProgramName(char* name) { engine.SetProgramName(name); }

void PellixEffect::getProgramName(char* name) { engine.GetProgramName(name); }

void PellixEffect::getParameterLabel(VstInt32 index, char* label) { engine.GetParameterLabel(index, label); }

void PellixEffect::getParameterDisplay(VstInt32 index, char* text) { engine.GetParameterDisplay(index, text); }

void PellixEffect::getParameterName(VstInt32 index, char* text) { engine.GetParameterName(index, text); }

bool PellixEffect::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
  return engine.GetProgramNameIndexed(index, text);
}

bool PellixEffect::getInputProperties(VstInt32 index, VstPinProperties* properties) {
  return PinProperties(index, properties);
}

bool PellixEffect::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
  return PinProperties(index, properties);
}

bool PellixEffect::getEffectName(char* name) { return WriteName(name, kVstMaxEffectNameLen, "Pellix"); }

bool PellixEffect::getVendorString(char* text) { return WriteName(text, kVstMaxVendorStrLen, "Ostrawick"); }

bool PellixEffect::getProductString(char* text) { return WriteName(text, kVstMaxProductStrLen, "Ostrawick Pellix"); }

// Answers 1 for a listed capability and -1, the VST 2 code for a definite no, for other texts and
// for null. The match is exact, letter case included.
VstInt32 PellixEffect::canDo(char* text) {
  if (!text) return -1;
  for (const char* capability : {"plugAsChannelInsert", "2in2out", "hasVu", "mixDryWet"})
    if (std::strcmp(text, capability) == 0) return 1;
  return -1;
}

// The state-variable filters divide by the rate: one that a host sets unusable (zero, negative,
// not a number) would turn every later sample into NaN, so they keep the default rate instead.
float PellixEffect::SampleRate() const {
  const float rate = getSampleRate();
  // Infinity is rejected as well as NaN, and so are fractions below 1: 0.5 gives 44100, while
  // 48000 passes unchanged.
  return std::isfinite(rate) && rate >= 1.0f ? rate : 44100.0f;
}

void PellixEffect::PostEditorUpdate() {
  if (editor) editor->postUpdate();
}

bool PellixEffect::QueryTransport(int requestMask, PellixTransport& transport) {
  const VstTimeInfo* time = getTimeInfo(requestMask);
  if (!time) return false;
  transport.playing = (time->flags & kVstTransportPlaying) != 0;
  // Needs both flags: a position without a tempo leaves this false. The two values below are
  // copied either way, so a reader must check this field first.
  transport.positionAndTempoValid = (time->flags & kVstPpqPosValid) != 0 && (time->flags & kVstTempoValid) != 0;
  transport.quarterNotePosition = time->ppqPos;
  transport.tempoBpm = time->tempo;
  return true;
}

PellixPlugin::PellixPlugin(audioMasterCallback audioMaster) : PellixEffect(audioMaster) {
  // Replaces the ID that the base constructor may have set.
  setUniqueID(VstFourCharCode('K', 'p', 'L', 'z'));
  guiEditor = new PellixEditor(this);  // registers itself; the base class deletes it
}

void PellixPlugin::setParameter(VstInt32 index, float value) {
  PellixEffect::setParameter(index, value);
  // guiEditor stays null until the PellixEditor constructor has returned, so the null test covers
  // parameter calls made during it.
  if (index >= 73 && guiEditor != nullptr) guiEditor->setParameter(index, value);
}

bool PellixPlugin::getEffectName(char* name) { return WriteName(name, kVstMaxEffectNameLen, "Ostrawick Pellix"); }

bool PellixPlugin::getProductString(char* text) { return WriteName(text, kVstMaxProductStrLen, "Pellix VST"); }

}  // namespace pellix
