#include "plugins/delay/ring_mod_dsp.h"

#include <cmath>

namespace ringmod {
namespace {
// Phase step per sample and hertz-like unit: slightly above 2 pi / 44100.
constexpr double kStep = 0.0001425405;
constexpr float kTurn = 6.28318f;
}  // namespace

void RingModProcessReplacing(RingModPhases& phases, const RingModSettings& settings, const float* in0, const float* in1,
                             float* out0, float* out1, std::int32_t frames) {
  const double lfoStep = settings.speed * 10.0 * kStep;
  const double carrierStep = settings.rootPitch * 10000.0 * kStep;
  const double depth = settings.amount / 8.0;
  float lfo = phases.lfo, carrier = phases.carrier;
  for (std::int32_t i = 0; i < frames; ++i) {
    lfo = static_cast<float>(lfo + lfoStep);
    if (lfo > kTurn) lfo -= kTurn;
    const double m = std::sin(static_cast<double>(lfo));
    carrier = static_cast<float>(carrier + carrierStep + depth * m);
    // The LFO can push the phase backwards (root pitch low, LFO negative): wrap both ways
    // so the phase never runs away from its turn.
    if (carrier > kTurn) carrier -= kTurn;
    if (carrier < 0.0f) carrier += kTurn;
    const float c = static_cast<float>(std::sin(static_cast<double>(carrier)) / 2.0);
    out0[i] = in0[i] * c;
    out1[i] = in1[i] * c;
  }
  phases.lfo = lfo;
  phases.carrier = carrier;
}

void RingModProcessAdding(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames) {
  for (std::int32_t i = 0; i < frames; ++i) {
    out0[i] += in0[i];
    out1[i] += in1[i];
  }
}

}  // namespace ringmod
