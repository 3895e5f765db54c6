#include "plugins/quenbrook_skelmire_stereo/skelmire_processor.h"

#include <cmath>

namespace skelmire {
namespace {

constexpr float kTwoPi = 6.28319f;
// Keeps denormals out of the filters on digital silence.
constexpr float kInputOffset = 1e-11f;

std::int32_t CombCapacity(float sampleRate) { return static_cast<std::int32_t>(sampleRate * 0.005f); }

}  // namespace

SkelmireProcessor::SkelmireProcessor(float sampleRate)
    : left_(sampleRate * 0.005f, CombCapacity(sampleRate)), right_(sampleRate * 0.005f, CombCapacity(sampleRate)) {}

float SkelmireProcessor::LogisticStep(float p1) {
  const float mu = p1 > 0.0f ? 3.5f + 0.4999001f * p1 : 3.953f;
  chaos_ = chaos_ * mu * (1.0f - chaos_);
  return chaos_;
}

float SkelmireProcessor::SmoothChaos(float rateFactor, float target) {
  smoothed_ = smoothed_ + (target - smoothed_) * rateFactor;
  return smoothed_;
}

float SkelmireProcessor::Filter(FilterState& state, float x, float frequency, float damping, float sampleRate) {
  const float q = 2.0f * (1.0f - damping);
  float f = (kTwoPi / sampleRate) * frequency;
  // This filter form is stable only while f^2 + 2 f q < 4: high frequencies with little
  // resonance would otherwise grow without bound. Hold f just inside that limit; settings
  // that are stable anyway are not touched.
  const float stableLimit = 0.98f * (std::sqrt(q * q + 4.0f) - q);
  if (!(f <= stableLimit)) f = stableLimit;
  const float high = x - (q * state.band + state.low);
  state.band = state.band + f * high;
  state.low = state.low + f * state.band;
  return state.band;
}

float SkelmireProcessor::FilterLeft(float x, float frequency, float damping, float sampleRate) {
  return Filter(filterLeft_, x, frequency, damping, sampleRate);
}

float SkelmireProcessor::FilterRight(float x, float frequency, float damping, float sampleRate) {
  return Filter(filterRight_, x, frequency, damping, sampleRate);
}

void SkelmireProcessor::Process(const SkelmireParameters& p, float sr, const float* in0, const float* in1, float* out0,
                                float* out1, std::int32_t frames, ProcessForm form) {
  if (frames <= 0) return;
  const bool adding = form == ProcessForm::Adding;
  const float damping = adding ? 0.99f : 0.9f;
  const float feedbackFactor = adding ? 0.89f : 0.83f;
  const float period = (1.01f - std::sqrt(p[0])) * sr;
  const float dry = (1.0f - p[7]) * (1.0f - p[7]);
  const float wet = std::sqrt(p[7]);
  const float rateFactor = (kTwoPi / sr) * (100.0f * p[2] * p[2] + 2.0f);
  const float sweep = p[3] * p[3];
  const float minimum = p[4] * p[4];
  const float filterDamping = p[5] * damping;
  const float combFeedback = p[5] * feedbackFactor;

  for (std::int32_t i = 0; i < frames; ++i) {
    const float xL = in0[i] + kInputOffset;
    const float xR = in1[i] + kInputOffset;
    if (++stepCounter_ == 1) target_ = LogisticStep(p[1]);
    // Written as "not below or equal" so that a period that is not a number (or a counter
    // that somehow passed it) restarts the count instead of letting it run on.
    if (!(static_cast<float>(stepCounter_) <= period)) stepCounter_ = 0;
    const float m = SmoothChaos(rateFactor, target_);

    const float g = (m + 1.0f) * 0.5f * p[7];
    const float uL = g * xL, uR = g * xR;
    const float m2sweep = m * m * sweep;

    const float frequency = m2sweep * 3800.0f + minimum * 2900.0f + 10.0f;
    const float filteredL = FilterLeft(uL, frequency, filterDamping, sr) * wet + xL * dry;
    const float filteredR = FilterRight(uR, frequency, filterDamping, sr) * wet + xR * dry;

    // The Min term is in samples, not scaled by the rate: it moves the comb by a fraction
    // of a sample only.
    left_.SetDelay(m2sweep * sr * 0.00252f + minimum * 0.0014f + 0.0000001f);
    const float combL = left_.TickLinear(uL + feedbackLeft_) * wet + xL * dry;
    feedbackLeft_ = combL * combFeedback;
    right_.SetDelay(m2sweep * sr * 0.00253f + minimum * 0.0022f + 0.0000001f);
    const float combR = right_.TickLinear(uR + feedbackRight_) * wet + xR * dry;
    feedbackRight_ = combR * combFeedback;

    const float yL = (1.0f - p[6]) * filteredL + p[6] * combL;
    const float yR = (1.0f - p[6]) * filteredR + p[6] * combR;
    if (adding) {
      out0[i] += yL;
      out1[i] += yR;
    } else {
      out0[i] = yL;
      out1[i] = yR;
    }
  }
}

}  // namespace skelmire
