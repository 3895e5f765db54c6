// The modulation oscillator: six generators of which the type selector picks one per tick,
// running at a frequency in Hz or, with tempo sync, at a note value of the host tempo.
// Construction allocates; Tick and Reset are real-time safe.
#pragma once

#include <cstdint>

#include "plugins/brindleflux/dsp/generators.h"

namespace brindleflux {

class BrindlefluxOscillator {
 public:
  enum Waveform : std::int32_t {
    kSine = 1,
    kSaw = 2,
    kNiceSaw = 3,
    kSquare = 4,
    kNiceSquare = 5,
    kSampleHold = 6,
  };

  // frequency_value picks the start note value and type_value the start waveform.
  BrindlefluxOscillator(float sample_rate, float frequency_value, float tempo, float type_value);

  static Waveform TypeFromValue(float value);
  // 0 for "8" (eight beats per cycle) up to 7 for "1/16".
  static std::int32_t NoteIndexFromValue(float value);
  static float CyclesPerBeat(std::int32_t note_index);
  float SyncFrequency(std::int32_t note_index) const;

  // One sample of the waveform that type_selector names. With sync, x is a note value (0..1)
  // and tempo the host tempo in BPM; without, x is the frequency in Hz.
  float Tick(float x, float tempo, float type_selector, bool sync);

  float frequency() const { return frequency_; }
  Waveform waveform() const { return waveform_; }

 protected:
  float frequency_;
  float sample_rate_;
  float tempo_;
  std::int32_t note_index_;
  Waveform waveform_;
  BrindlefluxSineOsc sine_;
  BrindlefluxSawPhasor saw_;
  BrindlefluxNiceSaw nice_saw_;
  BrindlefluxSquarePhasor square_;
  BrindlefluxNiceSquare nice_square_;
  BrindlefluxSampleHold sample_hold_;
};

// The oscillator as the effect uses it: with a restart of the current waveform.
class BrindlefluxModSource : public BrindlefluxOscillator {
 public:
  using BrindlefluxOscillator::BrindlefluxOscillator;
  void Reset();
};

}  // namespace brindleflux
