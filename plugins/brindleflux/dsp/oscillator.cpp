/*
 * Produces one modulation sample per tick by settling the frequency, then the waveform, and
 * passing the frequency to the one generator chosen. The other generators don't advance, so a
 * waveform selected again resumes from its old phase. With sync the frequency is worked out from
 * note value and tempo on every tick, which lets a tempo change act at once.
 */
#include "plugins/brindleflux/dsp/oscillator.h"

namespace brindleflux {

namespace {
// Band-limited shapes lose level to their norm; this brings them near the plain shapes.
constexpr float kPartialSumGain = 1.5f;
}  // namespace

// Each bound belongs to the shape above it: 0.5 gives kSquare. NaN fails every comparison and ends
// at kSampleHold.
BrindlefluxOscillator::Waveform BrindlefluxOscillator::TypeFromValue(float value) {
  if (value < 0.167f) return kSine;
  if (value < 0.33f) return kSaw;
  if (value < 0.5f) return kNiceSaw;
  if (value < 0.67f) return kSquare;
  if (value < 0.83f) return kNiceSquare;
  return kSampleHold;
}

std::int32_t BrindlefluxOscillator::NoteIndexFromValue(float value) {
  if (value >= 0.875f) return 0;
  if (value >= 0.75f) return 1;
  if (value >= 0.625f) return 2;
  if (value >= 0.5f) return 3;
  if (value >= 0.375f) return 4;
  if (value >= 0.25f) return 5;
  if (value >= 0.125f) return 6;
  return 7;
}

float BrindlefluxOscillator::CyclesPerBeat(std::int32_t note_index) {
  static constexpr float kCyclesPerBeat[8] = {0.125f, 0.25f, 0.5f, 1, 2, 4, 8, 16};
  // The mask keeps any index inside the table: 8 reads entry 0 and -1 reads entry 7.
  return kCyclesPerBeat[note_index & 7];
}

float BrindlefluxOscillator::SyncFrequency(std::int32_t note_index) const {
  return CyclesPerBeat(note_index) * tempo_ * (1.0f / 60);
}

// frequency_ is initialised before tempo_, so its formula uses the tempo argument instead of
// calling SyncFrequency. The generators come later and can rely on it.
BrindlefluxOscillator::BrindlefluxOscillator(float sample_rate, float frequency_value, float tempo, float type_value)
    : frequency_(CyclesPerBeat(NoteIndexFromValue(frequency_value)) * tempo * (1.0f / 60)),
      sample_rate_(sample_rate),
      tempo_(tempo),
      note_index_(NoteIndexFromValue(frequency_value)),
      waveform_(TypeFromValue(type_value)),
      sine_(sample_rate, frequency_),
      saw_(sample_rate, frequency_),
      nice_saw_(sample_rate, frequency_),
      square_(sample_rate, frequency_),
      nice_square_(sample_rate, frequency_),
      sample_hold_(sample_rate, frequency_) {}

float BrindlefluxOscillator::Tick(float x, float tempo, float type_selector, bool sync) {
  if (sync) {
    note_index_ = NoteIndexFromValue(x);
    tempo_ = tempo;
    frequency_ = SyncFrequency(note_index_);
  } else {
    frequency_ = x;
  }
  waveform_ = TypeFromValue(type_selector);
  switch (waveform_) {
    case kSine: return sine_.Tick(frequency_);
    case kSaw: return saw_.Tick(frequency_);
    case kNiceSaw: return nice_saw_.Tick(frequency_) * kPartialSumGain;
    case kSquare: return square_.Tick(frequency_);
    case kNiceSquare: return nice_square_.Tick(frequency_) * kPartialSumGain;
    case kSampleHold: return sample_hold_.Tick(frequency_);
  }
  return 0;
}

// Acts on the waveform of the last tick, or the start waveform before the first. The band-limited
// shapes hold one position per partial, hence ResetPartials.
void BrindlefluxModSource::Reset() {
  switch (waveform_) {
    case kSine: sine_.Reset(); break;
    case kSaw: saw_.Reset(); break;
    case kNiceSaw: nice_saw_.ResetPartials(); break;
    case kSquare: square_.Reset(); break;
    case kNiceSquare: nice_square_.ResetPartials(); break;
    case kSampleHold: sample_hold_.Reset(); break;
  }
}

}  // namespace brindleflux
