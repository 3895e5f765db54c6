// What the host tells the effect besides audio: MIDI events and the transport position.
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/vst/aeff_editor.h"
#include "plugins/brindleflux/brindleflux_effect.h"
#include "plugins/brindleflux/dsp/table_math.h"

namespace brindleflux {

namespace {

constexpr float kHighestNoteFrequency = 2000;  // the top of the "osc Freq" range

// Equal-tempered note frequencies, A4 (note 69) = 440 Hz.
const std::array<float, 128> kNoteFrequencies = [] {
  std::array<float, 128> table{};
  for (int n = 0; n < 128; ++n) {
    table[n] = static_cast<float>(440.0 * std::pow(2.0, (n - 69) / 12.0));
  }
  return table;
}();

// Controller number -> parameter index, -1 for controllers that move nothing.
int ParameterOfController(int controller) {
  if (controller == 7) return kLevel;
  if (controller == 1) return kModLevel;
  if (controller >= 45 && controller <= 56) return kCarLevel + (controller - 45);
  if (controller == 57) return kWaveListen;
  if (controller >= 58 && controller <= 63) return kOscType + (controller - 58);
  if (controller >= 75 && controller <= 79) return kInputSpeed + (controller - 75);
  if (controller >= 85 && controller <= 87) return kMidiToFrequency + (controller - 85);
  return -1;
}

// Thousandths of a quarter note, cut to 32 bits as the bar arithmetic below expects.
std::uint32_t Thousandths(double quarter_notes) {
  return static_cast<std::uint32_t>(TruncToInt32(quarter_notes * 1000));
}

}  // namespace

VstInt32 BrindlefluxEffect::processEvents(VstEvents* events) {
  for (VstInt32 e = 0; e < events->numEvents; ++e) {
    const VstEvent* event = events->events[e];
    if (event == nullptr || event->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
    const int status = static_cast<unsigned char>(midi->midiData[0]) & 0xF0;
    const int data1 = static_cast<unsigned char>(midi->midiData[1]);
    const int data2 = static_cast<unsigned char>(midi->midiData[2]);

    switch (status) {
      case 0x90:
        // A note-on with velocity 0 is a note-off.
        if (static_cast<signed char>(midi->midiData[2]) <= 0) break;
        if (Live(kMidiToFrequency) > 0.5f) {
          const float hertz = std::min(kNoteFrequencies[data1 & 0x7F], kHighestNoteFrequency);
          setParameter(kOscFreq, hertz * 0.0005f);
          if (editor != nullptr) editor->postUpdate();
        }
        if (Live(kMidiToTrigger) > 0.5f) {
          setParameter(kTrigger, 1);
          if (editor != nullptr) editor->postUpdate();
        }
        break;
      case 0xB0: {
        const int parameter = ParameterOfController(data1);
        if (parameter >= 0) setParameter(parameter, static_cast<float>(data2) / 127);
        if (editor != nullptr) editor->postUpdate();
        break;
      }
      case 0xC0: {
        const int program = data1 & 0x7F;
        if (program < kNumPrograms) setProgram(program);
        break;
      }
      case 0xE0:
        if (editor != nullptr) editor->postUpdate();
        break;
      default: break;
    }
  }
  return 1;
}

bool BrindlefluxEffect::IsBeatTrigger() {
  const VstTimeInfo* time = getTimeInfo(kVstPpqPosValid | kVstBarsValid);
  if (time == nullptr) return false;
  if ((time->flags & kVstPpqPosValid) == 0 || (time->flags & kVstBarsValid) == 0) return false;
  const std::uint32_t bar_start = Thousandths(time->barStartPos);
  const std::uint32_t position = Thousandths(time->ppqPos);
  if (bar_start != 0) {
    beat_latch_ = false;
    return position % bar_start < 100;
  }
  // At the very first bar the start is 0: fire once, until a later bar clears the latch.
  if (beat_latch_) return false;
  beat_latch_ = true;
  return position < 100;
}

}  // namespace brindleflux
