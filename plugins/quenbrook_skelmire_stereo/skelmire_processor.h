#pragma once
// Skelmire's sound: a control value stepping along the logistic map at a settable rate is
// smoothed and sweeps, per channel, a state-variable band-pass filter and a short comb.
// p6 balances filter against comb, p7 the processed against the dry signal.
//
// Threads: one processing call at a time; parameters are read on every call, so the
// caller must not change them while Process runs. Process is real-time safe.

#include <array>
#include <cstdint>

#include "plugins/quenbrook_skelmire_stereo/skelmire_delay_line.h"

namespace skelmire {

constexpr int kParameterCount = 8;
// Live parameter values p0..p7, each 0..1 (the caller limits them).
using SkelmireParameters = std::array<float, kParameterCount>;

// The accumulating form (Adding) resonates longer than the replacing one.
enum class ProcessForm { Adding, Replacing };

class SkelmireProcessor {
 public:
  // The comb capacity is fixed here from `sampleRate` (220 samples at 44100 Hz) and is not
  // changed by later sample-rate changes. Throws std::bad_alloc when it cannot allocate.
  explicit SkelmireProcessor(float sampleRate);

  void Process(const SkelmireParameters& p, float sampleRate, const float* in0, const float* in1, float* out0,
               float* out1, std::int32_t frames, ProcessForm form);

  // One step of the chaos map; returns the new chaos value.
  float LogisticStep(float p1);
  // One step of the control smoother towards `target`; returns the smoothed control.
  float SmoothChaos(float rateFactor, float target);
  // One step of the left or right band-pass filter; returns its band output.
  float FilterLeft(float x, float frequency, float damping, float sampleRate);
  float FilterRight(float x, float frequency, float damping, float sampleRate);

  float Chaos() const { return chaos_; }
  std::int32_t StepCounter() const { return stepCounter_; }
  const SkelmireDelayLine& LeftLine() const { return left_; }

 private:
  struct FilterState {
    float band = 0.0f;
    float low = 0.0f;
  };
  static float Filter(FilterState& state, float x, float frequency, float damping, float sampleRate);

  float chaos_ = 0.5f;
  float target_ = 0.0f;
  std::int32_t stepCounter_ = 0;
  float smoothed_ = 0.0f;
  FilterState filterLeft_, filterRight_;
  float feedbackLeft_ = 0.0f, feedbackRight_ = 0.0f;
  SkelmireDelayLine left_;
  SkelmireDelayLine right_;
};

}  // namespace skelmire
