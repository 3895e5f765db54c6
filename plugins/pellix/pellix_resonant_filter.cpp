/*
 * Derives one coefficient set from the stored cutoff and resonance, then runs a recursion over the
 * last five inputs and outputs. Each setter recomputes from both values, so their order is free;
 * Reset clears the history but keeps the settings.
 */
#include "plugins/pellix/pellix_resonant_filter.h"

#include "plugins/pellix/pellix_fast_math.h"

namespace pellix {

void PellixResonantFilter::Reset() {
  for (int i = 0; i < 5; ++i) x[i] = y[i] = 0.0f;
  last = 0.0f;
  ComputeCoefficients();
}

void PellixResonantFilter::SetCutoff(float value) {
  cutoff = value;
  ComputeCoefficients();
}

void PellixResonantFilter::SetResonance(float value) {
  resonance = value;
  ComputeCoefficients();
}

void PellixResonantFilter::ComputeCoefficients() {
  // Cutoff 0 to 0.9 gives 0.1 pi to 0.874 pi, inside the range where the sine is positive.
  const float theta = (cutoff * 0.86f + 0.1f) * 3.141592025756836f;
  cosW = CosF(theta);
  alpha = SinF(theta) / ((resonance + 0.1f) * 2.3f);
  a0 = 1.0f + alpha;
  c[0] = c[2] = (1.0f - cosW) / (2.0f * a0);
  c[1] = (1.0f - cosW) / a0;
  c[4] = c[5] = -0.05f * c[1];
  c[6] = -2.0f * cosW / a0;
  // 1.001 instead of 1 pulls the poles a little closer to the unit circle.
  c[7] = (1.001f - alpha) / a0;
  c[9] = c[10] = -0.05f * c[7];
  c[3] = c[8] = 0.0f;
}

float PellixResonantFilter::Process(float input) {
  y[4] = y[3];
  y[3] = y[2];
  y[2] = y[1];
  y[1] = y[0];
  // The output of the previous call enters the history before the sum, the current input after it.
  y[0] = last;
  last = c[0] * input + c[1] * x[0] + c[2] * x[1] + c[3] * x[2] + c[4] * x[3] + c[5] * x[4] - c[6] * y[0] -
         c[7] * y[1] - c[8] * y[2] - c[9] * y[3] - c[10] * y[4];
  x[4] = x[3];
  x[3] = x[2];
  x[2] = x[1];
  x[1] = x[0];
  x[0] = input;
  return last;
}

}  // namespace pellix
