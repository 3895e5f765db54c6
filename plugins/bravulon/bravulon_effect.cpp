#include "plugins/bravulon/bravulon_effect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "plugins/bravulon/bravulon_editor.h"
#include "plugins/support/common/program_name.h"
#include "plugins/support/common/unit_value.h"

namespace bravulon {

using plugincommon::ClampUnit;

namespace {

constexpr float kMaxNoteFrequency = 4000.0f;
constexpr std::int32_t kCurveEntries = 1024;

bool IsParameter(VstInt32 index) { return index >= 0 && index < kParameterCount; }

// Long enough for the new filters to build up (a Q of 20 at 200 Hz needs about 30 ms), short
// enough that a moved control is heard at once.
constexpr float kCrossfadeSeconds = 0.03f;

VstInt32 CrossfadeFrames() { return static_cast<VstInt32>(kCrossfadeSeconds * BravulonModuleSampleRate()) + 1; }

bool SameCoefficients(const BravulonBiquad& a, const BravulonBiquad& b) {
  return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2 &&
         a.reciprocalA0 == b.reciprocalA0;
}

// Where each parameter sits in a program record.
constexpr int kRecordSlot[kParameterCount] = {5, 0, 1, 2, 3, 4};

struct ParameterText {
  const char* name;
  const char* label;
};
constexpr ParameterText kParameterTexts[kParameterCount] = {
    {"Filter Type", "type"},   {"Freq", "Hz"}, {"Res", "amt"}, {"Note amount", "amt"}, {"Note on/off", "on/off"},
    {"Hang on/off", "on/off"},
};

// Tells the editor of a parameter call once the call is done, whatever it stored.
struct TellEditorWhenDone {
  AEffEditor* editor;
  VstInt32 index;
  float value;
  ~TellEditorWhenDone() {
    if (editor != nullptr) static_cast<BravulonEditor*>(editor)->setParameter(index, value);
  }
};

constexpr const char* kTypeNames[] = {"LP", "HP", "BP", "Notch"};

constexpr const char* kCapabilities[] = {
    "plugAsChannelInsert", "receiveVstMidiEvent", "plugAsSend", "1in1out", "1in2out", "2in2out"};

}  // namespace

BravulonEffect::BravulonEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kProgramCount, kParameterCount) {
  setNumInputs(2);
  setNumOutputs(2);
  hasVu();
  canProcessReplacing();
  canMono();
  setUniqueID(VstFourCharCode('K', 'm', 'T', 'w'));
  new BravulonEditor(this);  // registers itself; the base class deletes it
  BravulonCurveTableInit(&curve_, kCurveEntries);
  BravulonCurveTableBuild(&curve_, kCurveExponential, 200.0f, 3700.0f);
  BravulonBiquadReset(&left_);
  BravulonBiquadReset(&right_);
  setProgram(0);
  resume();
}

BravulonEffect::~BravulonEffect() {
  BravulonBiquadRelease(&left_);
  BravulonBiquadRelease(&right_);
  BravulonCurveTableFree(&curve_);
}

// New coefficients under a running direct-form filter would ring at the new frequency with
// up to 1/sin(omega) times the step between the last two outputs the old coefficients made
// (bangs of 17.9 on 0.3 noise switching types at a low corner). So a change that moves the
// coefficients starts the filters from silence while the old ones, with their history, fade
// out. A change that arrives during a fade fades out what plays now (the new filters).
void BravulonEffect::SetFilters(std::int32_t identifier, float value) {
  BravulonBiquad left = left_;
  BravulonBiquad right = right_;
  BravulonBiquadSet(&left, identifier, value);
  BravulonBiquadSet(&right, identifier, value);
  // Filters without history (just switched on) have nothing to ring out.
  if (SameCoefficients(left, left_) || !filtersHaveHistory_) {
    left_ = left;
    right_ = right;
    return;
  }
  const bool fadeStillPending = crossfadeFrames_ > 0 && crossfadeDone_ == 0;
  if (!fadeStillPending) {
    fadingLeft_ = left_;
    fadingRight_ = right_;
  }
  crossfadeFrames_ = CrossfadeFrames();
  crossfadeDone_ = 0;
  left_ = left;
  right_ = right;
  BravulonBiquadClear(&left_);
  BravulonBiquadClear(&right_);
}

void BravulonEffect::setParameter(VstInt32 index, float value) {
  const TellEditorWhenDone tell{editor, index, ClampUnit(value)};
  if (!IsParameter(index)) return;
  const float v = ClampUnit(value);
  programs_[curProgram].values[kRecordSlot[index]] = v;
  switch (index) {
    case kFilterType: {
      filterType_ = v;
      const auto type = static_cast<std::int32_t>(3.0f * v);
      if (type >= kLowPass && type <= kNotch) SetFilters(kBiquadType, static_cast<float>(type));
      break;
    }
    case kFreq:
      freq_ = v;
      // A note offset in force is dropped until the next note on.
      baseFrequency_ = BravulonCurveTableLookup(&curve_, v);
      SetFilters(kBiquadFrequency, baseFrequency_);
      break;
    case kRes:
      res_ = v;
      SetFilters(kBiquadQ, 20.0f * v + 0.5f);
      break;
    case kNoteAmount: noteAmount_ = v; break;
    case kNoteOnOff: noteOnOff_ = v; break;
    case kHangOnOff: hang_ = v; break;
  }
}

float BravulonEffect::getParameter(VstInt32 index) {
  switch (index) {
    case kFilterType: return filterType_;
    case kFreq: return freq_;
    case kRes: return res_;
    case kNoteAmount: return noteAmount_;
    case kNoteOnOff: return noteOnOff_;
    case kHangOnOff: return hang_;
    default: return 0.0f;
  }
}

// The frames of a crossfade in progress, at the start of the block; returns how many.
template <bool Replacing>
VstInt32 BravulonEffect::RunCrossfade(float** inputs, float** outputs, VstInt32 frames) {
  const VstInt32 count = std::min(frames, crossfadeFrames_ - crossfadeDone_);
  const float step = 1.0f / static_cast<float>(crossfadeFrames_);
  for (VstInt32 i = 0; i < count; ++i) {
    const float fresh = static_cast<float>(crossfadeDone_ + i + 1) * step;
    const float y0 = fresh * BravulonBiquadProcess(&left_, inputs[0][i]) +
                     (1.0f - fresh) * BravulonBiquadProcess(&fadingLeft_, inputs[0][i]);
    const float y1 = fresh * BravulonBiquadProcess(&right_, inputs[1][i]) +
                     (1.0f - fresh) * BravulonBiquadProcess(&fadingRight_, inputs[1][i]);
    if constexpr (Replacing) {
      outputs[0][i] = y0;
      outputs[1][i] = y1;
    } else {
      outputs[0][i] += y0;
      outputs[1][i] += y1;
    }
  }
  crossfadeDone_ += count;
  if (crossfadeDone_ == crossfadeFrames_) crossfadeFrames_ = crossfadeDone_ = 0;
  return count;
}

template <bool Replacing>
void BravulonEffect::Run(float** inputs, float** outputs, VstInt32 frames) {
  const float* in0 = inputs[0];
  const float* in1 = inputs[1];
  float* out0 = outputs[0];
  float* out1 = outputs[1];
  float last0 = 0.0f;  // what the editor's meters show of this block
  float last1 = 0.0f;
  const VstInt32 faded = crossfadeFrames_ > 0 ? RunCrossfade<Replacing>(inputs, outputs, frames) : 0;
  filtersHaveHistory_ = true;
  if constexpr (Replacing) {
    if (faded > 0) {
      last0 = out0[faded - 1];
      last1 = out1[faded - 1];
    }
  }
  for (VstInt32 i = faded; i < frames; ++i) {
    const float y0 = BravulonBiquadProcess(&left_, in0[i]);
    const float y1 = BravulonBiquadProcess(&right_, in1[i]);
    last0 = y0;
    last1 = y1;
    if constexpr (Replacing) {
      out0[i] = y0;
      out1[i] = y1;
    } else {
      out0[i] += y0;
      out1[i] += y1;
    }
  }
  if (editor != nullptr) {
    static_cast<BravulonEditor*>(editor)->PostDisplayValues(last0, last1, heldNote_, velocity_,
                                                            static_cast<std::int32_t>(baseFrequency_));
  }
}

void BravulonEffect::process(float** inputs, float** outputs, VstInt32 frames) { Run<false>(inputs, outputs, frames); }

void BravulonEffect::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
  Run<true>(inputs, outputs, frames);
}

void BravulonEffect::setProgram(VstInt32 program) {
  if (program < 0 || program >= kProgramCount) return;
  curProgram = program;
  const auto values = programs_[program].values;
  for (VstInt32 index = kFreq; index <= kHangOnOff; ++index) setParameter(index, values[kRecordSlot[index]]);
  setParameter(kFilterType, values[kRecordSlot[kFilterType]]);
}

void BravulonEffect::setProgramName(char* name) {
  std::snprintf(programs_[curProgram].name, kVstMaxProgNameLen, "%s", name);
}

void BravulonEffect::getProgramName(char* name) {
  plugincommon::HostProgramName(name, programs_[curProgram].name, curProgram);
}

bool BravulonEffect::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
  if (index < 0 || index >= kProgramCount) return false;
  std::snprintf(text, kVstMaxProgNameLen, "%s", programs_[index].name);
  return true;
}

void BravulonEffect::getParameterName(VstInt32 index, char* text) {
  if (IsParameter(index)) std::strcpy(text, kParameterTexts[index].name);
}

void BravulonEffect::getParameterLabel(VstInt32 index, char* label) {
  if (IsParameter(index)) std::strcpy(label, kParameterTexts[index].label);
}

void BravulonEffect::getParameterDisplay(VstInt32 index, char* text) {
  switch (index) {
    case kFilterType: {
      const auto type = static_cast<int>(3.0f * filterType_);
      std::strcpy(text, kTypeNames[type < 0 ? 0 : (type > 3 ? 3 : type)]);
      break;
    }
    case kFreq: std::snprintf(text, kVstMaxParamStrLen + 1, "%d", static_cast<int>(baseFrequency_)); break;
    case kRes: std::snprintf(text, kVstMaxParamStrLen + 1, "%d", static_cast<int>(19.0f * res_ + 1.0f)); break;
    case kNoteAmount: std::snprintf(text, kVstMaxParamStrLen + 1, "%d", static_cast<int>(10.0f * noteAmount_)); break;
    case kNoteOnOff: std::strcpy(text, noteOnOff_ == 0.0f ? "Off" : "On"); break;
    case kHangOnOff: std::strcpy(text, hang_ == 0.0f ? "Off" : "On"); break;
    default: break;
  }
}

// The filters' rate is the module's; the kit's own field stays as it was. The coefficients
// are made for a rate, so they are made again now rather than at the next settings change.
void BravulonEffect::setSampleRate(float sampleRate) {
  BravulonModuleSetGlobal(kGlobalSampleRate, sampleRate);
  BravulonBiquadRecompute(&left_);
  BravulonBiquadRecompute(&right_);
}

void BravulonEffect::resume() {
  wantEvents(1);
  BravulonBiquadClear(&left_);
  BravulonBiquadClear(&right_);
  crossfadeFrames_ = crossfadeDone_ = 0;
  filtersHaveHistory_ = false;
}

VstInt32 BravulonEffect::processEvents(VstEvents* events) {
  if (events == nullptr) return 1;
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = events->events[i];
    if (event == nullptr || event->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
    const int status = static_cast<unsigned char>(midi->midiData[0]) & 0xF0;
    const int data1 = midi->midiData[1] & 0x7F;
    const int data2 = midi->midiData[2] & 0x7F;
    if (status == 0x90 || status == 0x80) {
      const int velocity = status == 0x80 ? 0 : data2;
      if (velocity != 0)
        NoteOn(data1, velocity);
      else if (data1 == heldNote_)
        NoteOff();
      else
        NoteOn(data1, 0);  // the release of another note moves the filter to that note
    } else if (status == 0xB0 && (data1 == 126 || data1 == 123)) {
      NoteOff();  // mono mode on, all notes off
    }
  }
  return 1;
}

void BravulonEffect::NoteOn(VstInt32 note, VstInt32 velocity) {
  heldNote_ = note;
  velocity_ = velocity;
  float frequency = static_cast<float>(static_cast<float>(29 * note) * noteAmount_ * noteOnOff_ + baseFrequency_);
  if (!(frequency <= kMaxNoteFrequency)) frequency = kMaxNoteFrequency;
  noteFrequency_ = frequency;
  SetFilters(kBiquadFrequency, frequency);
}

void BravulonEffect::NoteOff() {
  if (hang_ == 0.0f) SetFilters(kBiquadFrequency, baseFrequency_);
}

bool BravulonEffect::getEffectName(char* name) {
  std::strcpy(name, "Bravulon");
  return true;
}

bool BravulonEffect::getVendorString(char* text) {
  std::strcpy(text, "Tindlebrook");
  return true;
}

bool BravulonEffect::getProductString(char* text) {
  std::strcpy(text, "Bravulon");
  return true;
}

VstInt32 BravulonEffect::getVendorVersion() { return 1000; }

VstInt32 BravulonEffect::canDo(char* text) {
  for (const char* capability : kCapabilities)
    if (std::strcmp(text, capability) == 0) return 1;
  return 0;
}

// Only "Note amount" describes itself to the host, as a stepped frequency-like control.
bool BravulonEffect::getParameterProperties(VstInt32 index, VstParameterProperties* properties) {
  if (index != kNoteAmount) return false;
  std::memset(properties, 0, sizeof *properties);
  std::strcpy(properties->label, "Frequency");
  std::strcpy(properties->shortLabel, "Frq");
  properties->flags = kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep;
  properties->minInteger = 1;
  properties->maxInteger = 100;
  properties->stepInteger = 1;
  properties->largeStepInteger = 10;
  return true;
}

}  // namespace bravulon
