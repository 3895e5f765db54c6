/*
 * Adapts the filter kernel to the host's plug-in interface. A parameter change is limited, stored
 * in both the live values and the current program, passed to the kernel and shown in the editor;
 * audio calls then run the kernel in the mode that live value 7 selects. Host requests enter
 * through GuardedDispatch, which refuses nested calls and afterwards works off the window events
 * the editor has queued.
 */
#include "plugins/tarnwickeditor/tarnwick_effect.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "plugins/support/common/unit_value.h"
#include "plugins/tarnwickeditor/dispatch_guard.h"

namespace tarnwick {

using plugincommon::ClampUnit;

namespace {

// Stands before the array accesses that use an index from the caller; other indices are ignored or
// answered with 0 or empty text.
bool IsParameter(VstInt32 index) { return index >= 0 && index < kParameterCount; }

// Ordered by parameter number. Each name is padded to eight characters, so getParameterName writes
// nine bytes with the terminator.
constexpr const char* kParameterNames[kParameterCount] = {
    " Cutoff ", "   Rez  ", "Env.Fol.", " Dist.  ", "Del.Amt.",
    "  Time  ", "Feedback", "  Mode  ", " Attack ", "Release ",
};

// What a refused (nested) dispatch answers. Requests that fill the caller's buffer get an
// empty answer and 0, so the caller never takes an unfilled buffer for a result; the
// VST 2 requests above the VST 1 table are answered 0 as they would be anyway.
VstIntPtr RefusedDispatch(VstInt32 opcode, void* ptr) {
  switch (opcode) {
    case effGetProgramName:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
      if (ptr != nullptr) static_cast<char*>(ptr)[0] = 0;
      return 0;
    case effEditGetRect:
      if (ptr != nullptr) *static_cast<ERect**>(ptr) = nullptr;
      return 0;
    default: return opcode > effIdentify ? 0 : 1;
  }
}

}  // namespace

float TarnwickProgram::Get(VstInt32 index) const { return IsParameter(index) ? values[index] : 0.0f; }

void TarnwickProgram::Set(VstInt32 index, float value) {
  if (IsParameter(index)) values[index] = value;
}

TarnwickEffect::TarnwickEffect(audioMasterCallback audioMaster)
    : AudioEffect(audioMaster, kProgramCount, kParameterCount) {
  // Replaces the dispatcher set by the base class, so that host requests pass the nesting guard.
  cEffect.dispatcher = GuardedDispatch;
  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(VstFourCharCode('t', 'K', 'w', 'o'));
  canMono();
  canProcessReplacing();

  state_ = static_cast<TarnwickDspState*>(std::calloc(1, TarnwickDspStateSize()));
  // A constructor cannot return a failure, so it sets the flag and stops; whoever created the
  // effect has to check OutOfMemory before using it.
  if (state_ == nullptr) {
    SetOutOfMemory();
    return;
  }
  programs_.reset(new (std::nothrow) TarnwickProgram[kProgramCount]);
  if (!programs_) {
    SetOutOfMemory();
    return;
  }
  // Copying all values first means that the kernel updates made inside setProgram see a full set,
  // not zeros for parameters not reached yet.
  live_ = programs_[0].values;
  setProgram(0);
  UpdateDsp();
}

TarnwickEffect::~TarnwickEffect() { std::free(state_); }

VstIntPtr TarnwickEffect::GuardedDispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                          float opt) {
  VstIntPtr result = 0;
  {
    // The guard lives only in this inner block. It must be released before the loop below, or the
    // dispatches of the queued events would be refused as nested.
    const DispatchGuard guard(effect);
    if (!guard.Entered()) return RefusedDispatch(opcode, ptr);
    result = dispatchEffectClass(effect, opcode, index, value, ptr, opt);
  }
  // The effect has been deleted by now, so reading effect->object or the editor link would touch
  // freed memory.
  if (opcode == effClose) return result;  // the effect is gone
  // The void pointer is cast back to AudioEffect first and only then to the derived class.
  auto* self = static_cast<TarnwickEffect*>(static_cast<AudioEffect*>(effect->object));
  TarnwickEditorEvent event;
  // Each event leaves the queue before it is dispatched, so the recursive call, which empties the
  // queue too, cannot handle it twice. The host still gets the result of its own request; results
  // of the events are dropped.
  while (self->editorLink_ != nullptr && self->editorLink_->NextWindowEvent(event)) {
    GuardedDispatch(effect, event.opcode, event.index, event.value, event.opcode == effEditDraw ? &event.area : nullptr,
                    0.0f);
  }
  return result;
}

void TarnwickEffect::setParameter(VstInt32 index, float value) {
  if (!IsParameter(index)) return;
  const float v = ClampUnit(value);
  live_[index] = v;
  // Edits go straight into the current program, so switching away and back keeps them.
  programs_[curProgram].Set(index, v);
  UpdateDsp();
  if (editorLink_ != nullptr) editorLink_->SetParameter(index, v);
}

float TarnwickEffect::getParameter(VstInt32 index) { return IsParameter(index) ? live_[index] : 0.0f; }

void TarnwickEffect::UpdateDsp() {
  // Value 7 is left out because it selects the function: exactly 0 takes set A, while even 0.001
  // takes set B.
  const auto& p = live_;
  (LowPassMode() ? TarnwickDspSetParamsA : TarnwickDspSetParamsB)(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[8], p[9],
                                                                  state_);
}

float TarnwickEffect::MapControlValue(VstInt32, float value) { return value; }

void TarnwickEffect::process(float** inputs, float** outputs, VstInt32 frames) {
  (LowPassMode() ? TarnwickDspProcessA : TarnwickDspProcessB)(inputs[0], inputs[1], outputs[0], outputs[1], frames,
                                                              state_);
}

void TarnwickEffect::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
  (LowPassMode() ? TarnwickDspProcessReplacingA : TarnwickDspProcessReplacingB)(inputs[0], inputs[1], outputs[0],
                                                                                outputs[1], frames, state_);
}

void TarnwickEffect::setProgram(VstInt32 program) {
  if (program < 0 || program >= kProgramCount) return;
  // This must precede the loop, since setParameter writes to programs_[curProgram]; otherwise the
  // new values would overwrite the program being left. The kernel is updated ten times, and after
  // the last one mode and values all belong to the new program.
  curProgram = program;
  const TarnwickProgram& stored = programs_[program];
  for (VstInt32 i = 0; i < kParameterCount; ++i) setParameter(i, stored.Get(i));
}

void TarnwickEffect::setProgramName(char* name) {
  // A longer name is cut to kVstMaxProgNameLen - 1 characters and still terminated; the "%s" keeps
  // percent signs in a name as plain text.
  std::snprintf(programs_[curProgram].name, kVstMaxProgNameLen, "%s", name);
}

void TarnwickEffect::getProgramName(char* name) {
  std::snprintf(name, kVstMaxProgNameLen, "%s", programs_[curProgram].name);
}

void TarnwickEffect::getParameterLabel(VstInt32, char*) {}

void TarnwickEffect::getParameterDisplay(VstInt32 index, char* text) {
  if (IsParameter(index))
    float2string(live_[index], text);
  else
    text[0] = 0;
}

void TarnwickEffect::getParameterName(VstInt32 index, char* text) {
  if (IsParameter(index)) std::strcpy(text, kParameterNames[index]);
}

// Switching off and on changes nothing in the sound: delay lines, filter and envelope
// states carry over.
void TarnwickEffect::suspend() {}
void TarnwickEffect::resume() {}

}  // namespace tarnwick
