/*
 * Turns a frequency in Hz into one sample per tick. The sine and the partial sums step through a
 * sine table, while the saw, square and sample-and-hold add an increment to a phase counter. Each
 * Tick brings its increments up to date before using them, and a frequency change leaves the phase
 * where it was, so the wave goes on without a restart. The counters wrap in a tick that adds no
 * increment.
 */
#include "plugins/brindleflux/dsp/generators.h"

#include <cmath>

namespace brindleflux {

BrindlefluxSineOsc::BrindlefluxSineOsc(float sample_rate, float frequency)
    : BrindlefluxTableOsc(kTableLength), sample_rate_(sample_rate), frequency_(frequency) {
  for (std::uint32_t i = 0; i < kTableLength; ++i) {
    // One full cycle over the table: entry 512 holds +1 and entry 1536 holds -1.
    table_[i] = std::sin(static_cast<float>(i) * (1.0f / kTableLength) * 6.2831855f);
  }
  increment_ = TableIncrement(frequency);
}

// Table entries per sample; written as a product so that a frequency of 0 gives 0.
float BrindlefluxSineOsc::TableIncrement(float frequency) const {
  return static_cast<float>(kTableLength) * frequency / sample_rate_;
}

void BrindlefluxSineOsc::UpdateIncrement(float frequency) {
  frequency_ = frequency;
  increment_ = TableIncrement(frequency);
}

float BrindlefluxSineOsc::Tick(float frequency) {
  if (frequency != frequency_) UpdateIncrement(frequency);
  return ReadByInterp(increment_);
}

BrindlefluxPartialSum::BrindlefluxPartialSum(float sample_rate, float frequency, int harmonic_step)
    : BrindlefluxSineOsc(sample_rate, frequency) {
  float weight_sum = 0;
  for (int k = 0; k < kPartials; ++k) {
    numbers_[k] = static_cast<float>(1 + k * harmonic_step);
    weight_sum += 1.0f / numbers_[k];
  }
  // Dividing by the sum of the weights keeps the total within 1 even if all partials peaked
  // together.
  norm_ = 1.0f / weight_sum;
  UpdatePartial(frequency);
}

void BrindlefluxPartialSum::UpdatePartial(float frequency) {
  frequency_ = frequency;
  for (int k = 0; k < kPartials; ++k) increments_[k] = TableIncrement(numbers_[k] * frequency);
}

float BrindlefluxPartialSum::Tick(float frequency) {
  if (frequency != frequency_) UpdatePartial(frequency);
  const float nyquist = sample_rate_ * 0.5f;
  float sum = 0;
  // numbers_ ascends, so the first partial above half the rate ends the loop. At 5000 Hz and a
  // rate of 44100 a saw keeps partials 1 to 4, a square 1 and 3. Skipped partials keep their
  // positions.
  for (int k = 0; k < kPartials && nyquist >= numbers_[k] * frequency; ++k) {
    sum += ReadForwardAt(positions_[k]) / numbers_[k];
    positions_[k] += increments_[k];
  }
  return sum * norm_;
}

namespace {
constexpr double kSawCycle = 4294967296.0;  // 2^32 phase units per cycle
constexpr double kHalfSawCycle = 2147483648.0;
constexpr double kPulseCycle = 65536.0;
}  // namespace

BrindlefluxSawPhasor::BrindlefluxSawPhasor(float sample_rate, float frequency)
    : step_(kSawCycle, sample_rate, frequency) {}

float BrindlefluxSawPhasor::Tick(float frequency) {
  const double increment = step_.For(frequency);
  if (frequency > 0) {
    if (phase_ < kSawCycle) {
      phase_ += increment;
    } else {
      phase_ = std::fmod(phase_, kSawCycle);
    }
  }
  // Equals 1 - phase / 2^31, taken after the advance: at 441 Hz and 44100 the first tick after a
  // reset gives 0.98.
  return static_cast<float>((kSawCycle - phase_ - kHalfSawCycle) * (1.0 / kHalfSawCycle));
}

BrindlefluxSquarePhasor::BrindlefluxSquarePhasor(float sample_rate, float frequency)
    : step_(kPulseCycle, sample_rate, frequency) {}

float BrindlefluxSquarePhasor::Tick(float frequency) {
  const double increment = step_.For(frequency);
  // The negated test also catches NaN, whose increment must not reach phase_.
  if (!(frequency > 0)) return 0;
  if (phase_ < kPulseCycle / 2) {
    phase_ += increment;
    return 1;
  }
  if (phase_ < kPulseCycle) {
    phase_ += increment;
    return -1;
  }
  // fmod keeps the overshoot. With an increment of 8192 a cycle takes nine ticks: four of +1, four
  // of -1 and this one.
  phase_ = std::fmod(phase_, kPulseCycle);
  return 1;
}

BrindlefluxSampleHold::BrindlefluxSampleHold(float sample_rate, float frequency)
    : step_(kPulseCycle, sample_rate, frequency), held_(Draw()) {}

// 32768 equally spaced levels over -1..1, from a small linear congruential generator of our
// own (the C library's rand() is shared by the whole process).
float BrindlefluxSampleHold::Draw() {
  random_state_ = random_state_ * 1103515245u + 12345u;
  // Takes bits 16 to 30, as the low bits of such a generator repeat after short periods.
  const auto step = static_cast<float>((random_state_ >> 16) & 0x7FFF);
  return step * (1.0f / 32767) * 2 - 1;
}

float BrindlefluxSampleHold::Tick(float frequency) {
  const double increment = step_.For(frequency);
  if (!(frequency > 0)) return held_;
  if (phase_ < kPulseCycle) {
    phase_ += increment;
    return held_;
  }
  phase_ = std::fmod(phase_, kPulseCycle);
  held_ = Draw();
  return held_;
}

}  // namespace brindleflux
