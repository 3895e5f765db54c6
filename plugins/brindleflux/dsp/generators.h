// The six waveform generators of the oscillator. Each ticks with a frequency in Hz and
// recomputes its increment only when that frequency changes. All ticks and resets are
// real-time safe; construction allocates (the sine tables).
#pragma once

#include <array>
#include <cstdint>

#include "plugins/brindleflux/dsp/wavetable.h"

namespace brindleflux {

// Sine from a 2048-entry table read with linear interpolation.
class BrindlefluxSineOsc : public BrindlefluxTableOsc {
 public:
  static constexpr std::uint32_t kTableLength = 2048;

  BrindlefluxSineOsc(float sample_rate, float frequency);
  void UpdateIncrement(float frequency);
  float Tick(float frequency);
  void Reset() { Restart(); }

 protected:
  float TableIncrement(float frequency) const;

  float sample_rate_;
  float frequency_;
  float increment_;
};

// Sum of sine partials with weights 1/k over the sine table, skipping partials above half the
// sample rate (the norm stays that of all partials, so high notes get quieter).
class BrindlefluxPartialSum : public BrindlefluxSineOsc {
 public:
  static constexpr int kPartials = 22;

  // harmonic_step 1 sums partials 1, 2, 3 ... (saw); 2 sums 1, 3, 5 ... (square).
  BrindlefluxPartialSum(float sample_rate, float frequency, int harmonic_step);
  float Tick(float frequency);
  void ResetPartials() { positions_.fill(0.0f); }

 private:
  void UpdatePartial(float frequency);

  std::array<float, kPartials> positions_{};
  std::array<float, kPartials> increments_{};
  std::array<float, kPartials> numbers_{};  // harmonic number of each partial
  float norm_;
};

class BrindlefluxNiceSaw : public BrindlefluxPartialSum {
 public:
  BrindlefluxNiceSaw(float sample_rate, float frequency) : BrindlefluxPartialSum(sample_rate, frequency, 1) {}
};

class BrindlefluxNiceSquare : public BrindlefluxPartialSum {
 public:
  BrindlefluxNiceSquare(float sample_rate, float frequency) : BrindlefluxPartialSum(sample_rate, frequency, 2) {}
};

// The phase advance per sample of a generator whose cycle is `cycle` phase units, worked out
// again only when the frequency changes.
class BrindlefluxPhaseStep {
 public:
  BrindlefluxPhaseStep(double cycle, float sample_rate, float frequency)
      : cycle_(cycle),
        sample_rate_(sample_rate),
        frequency_(frequency),
        increment_(frequency_ * cycle_ / sample_rate_) {}
  double For(float frequency) {
    if (frequency != frequency_) {
      frequency_ = frequency;
      increment_ = frequency_ * cycle_ / sample_rate_;
    }
    return increment_;
  }

 private:
  double cycle_;
  double sample_rate_;
  double frequency_;
  double increment_;
};

// Ramp falling from +1 to -1 once per cycle; a frequency of 0 or less holds the level.
class BrindlefluxSawPhasor {
 public:
  BrindlefluxSawPhasor(float sample_rate, float frequency);
  float Tick(float frequency);
  void Reset() { phase_ = 0; }

 private:
  BrindlefluxPhaseStep step_;
  double phase_ = 0;
};

// +1 for the first half of a cycle, -1 for the second; 0 at a frequency of 0 or less.
class BrindlefluxSquarePhasor {
 public:
  BrindlefluxSquarePhasor(float sample_rate, float frequency);
  float Tick(float frequency);
  void Reset() { phase_ = 0; }

 private:
  BrindlefluxPhaseStep step_;
  double phase_ = 0;
};

// A new random level in -1..1 once per cycle.
class BrindlefluxSampleHold {
 public:
  BrindlefluxSampleHold(float sample_rate, float frequency);
  float Tick(float frequency);
  // The next tick draws a new level at once.
  void Reset() { phase_ = 65537; }

 private:
  float Draw();

  BrindlefluxPhaseStep step_;
  double phase_ = 0;
  std::uint32_t random_state_ = 22222;  // before held_: the constructor draws from it
  float held_;
};

}  // namespace brindleflux
