// Parameter names, labels and display texts: eight characters each, padded as hosts show them.
#include <cstdio>
#include <cstring>

#include "plugins/brindleflux/brindleflux_effect.h"
#include "plugins/brindleflux/dsp/speed_ratio.h"

namespace brindleflux {

namespace {

// Turns parameter indices and values into the short texts that a host or editor shows. Name, label
// and display requests check the index first, so one out of range leaves the caller's buffer
// untouched. A display request reads the live value and passes it to the text function for that
// kind of parameter. Names are looked up by index, so this table must keep the order of the
// parameter enum.
constexpr const char* kNames[kNumParams] = {
    " Level  ", "ModLevel", "CarLevel", "  Mix   ", "Mod Type", "M.Source", "C.Source", "  Nice  ",
    " wf RTS ", " wf Env ", " wf Rev ", "wfInterp", "wf Loop ", "wf HSync", "Trigger ", "wf Listn",
    "osc Freq", "osc Type", "osc sw.n", "osc sq.n", "oscTSync", "oscHSync", "oscListn", " ai RTS ",
    " ai Env ", " ai Rev ", "ai Chan ", "ai Listn", "MIDI>Frq", "MIDI>Trg", "Old Mode",
};

constexpr char kBlank[] = "        ";

// The returned pointers refer to static text, so callers copy them and never free them.
const char* LabelOf(int index) {
  switch (index) {
    case kLevel:
    case kModLevel:
    case kCarLevel: return "   dB   ";
    case kMix:
    case kWaveSpeed:
    case kInputSpeed: return "    %   ";
    case kOscFreq: return "   Hz   ";
    case kOldMode: return "  Ssh!  ";
    default: return kBlank;
  }
}

// Copies without a length check: an eight-character text needs nine bytes, counting the
// terminator.
void Put(char* text, const char* value) { std::strcpy(text, value); }

}  // namespace

void BrindlefluxEffect::OnOffText(float value, char* text) { Put(text, value >= 0.5f ? "   On   " : "   Off  "); }

void BrindlefluxEffect::ChannelText(float value, char* text) { Put(text, value >= 0.5f ? "  Right " : "  Left  "); }

// Lower bounds are inclusive: 0.33 already reads RM and 0.66 FM. NaN fails both comparisons and
// also reads RM.
void BrindlefluxEffect::ModTypeText(float value, char* text) {
  Put(text, value < 0.33f ? "   AM   " : value >= 0.66f ? "   FM   " : "   RM   ");
}

void BrindlefluxEffect::SourceText(float value, char* text) {
  Put(text, value < 0.33f ? "WaveFile" : value >= 0.66f ? " Input  " : "  Osc   ");
}

void BrindlefluxEffect::RatioText(float value, char* text) { float2string(BrindlefluxSpeedRatio(value), text); }

// Four equal quarters, tested in order: 0.3 is saw, 0.6 squ, and 0.75 already s/h.
void BrindlefluxEffect::OscTypeText(float value, char* text) {
  Put(text, value < 0.25f ? "  sine  " : value < 0.5f ? "  saw   " : value >= 0.75f ? "  s/h   " : "  squ   ");
}

void BrindlefluxEffect::getParameterName(VstInt32 index, char* text) {
  if (index >= 0 && index < kNumParams) Put(text, kNames[index]);
}

void BrindlefluxEffect::getParameterLabel(VstInt32 index, char* label) {
  if (index >= 0 && index < kNumParams) Put(label, LabelOf(index));
}

void BrindlefluxEffect::getParameterDisplay(VstInt32 index, char* text) {
  if (index < 0 || index >= kNumParams) return;
  const float v = Live(index);
  switch (index) {
    case kLevel:
    case kModLevel:
    case kCarLevel:
    case kMix: dB2string(v, text); break;
    case kModType: ModTypeText(v, text); break;
    case kModSource:
    case kCarSource: SourceText(v, text); break;
    case kWaveSpeed:
    case kInputSpeed: RatioText(v, text); break;
    // Zero is handled apart to avoid dividing by it. At 44100 Hz, a value of 0.5 means 1000 Hz, a
    // period of 44.1 samples.
    case kOscFreq:
      // Hz2string takes a period in samples: the working rate over the frequency.
      Hz2string(v == 0 ? 0.0f : sample_rate_.load(std::memory_order_relaxed) / (v * 2000), text);
      break;
    case kOscType: OscTypeText(v, text); break;
    case kInputChannel: ChannelText(v, text); break;
    default: OnOffText(v, text); break;
  }
}

// The buffer must hold kFreqTextSize bytes; 0.2205 gives "441.0 Hz", without padding.
void BrindlefluxFreqText(float value, char* text) { std::snprintf(text, kFreqTextSize, "%1.1f Hz", value * 2000); }

// Each step is an eighth wide, so 0.22 gives "1/8". Values above 1 stay at "8"; negative ones and
// NaN fall through to "1/16".
void BrindlefluxNoteValueText(float value, char* text) {
  const char* name = value >= 0.875f   ? "8"
                     : value >= 0.75f  ? "4"
                     : value >= 0.625f ? "2"
                     : value >= 0.5f   ? "1"
                     : value >= 0.375f ? "1/2"
                     : value >= 0.25f  ? "1/4"
                     : value >= 0.125f ? "1/8"
                                       : "1/16";
  Put(text, name);
}

}  // namespace brindleflux
