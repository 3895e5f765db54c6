#include "plugins/pellix/pellix_svf.h"

#include <algorithm>

#include "plugins/pellix/pellix_fast_math.h"

namespace pellix {

void PellixSvf::SetCoefficients(float frequencyHz, float q, float sampleRate) {
  const float q2 = std::max(q * q, 0.15f);
  // The coefficient takes half the given frequency, so the filter resonates at half of it: that
  // keeps the whole cutoff range (up to 0.4 x rate) below a quarter of the sample rate, where
  // the Chamberlin structure is still stable.
  const float normalised = ClipAbove(0.25f, frequencyHz / (2.0f * sampleRate));
  f = 2.0f * SinF(3.1415925f * normalised);
  // 2/f - f/2 is the largest damping for which f^2 + 2 f damp stays within 4 (stable);
  // a zero frequency would make it infinite.
  const float stableDamping = f > 0.0f ? ClipAbove(2.0f, 2.0f / f - f / 2.0f) : 2.0f;
  damp = std::min(stableDamping, 2.0f * (1.0f - PowF(q2, 0.25f)));
}

void PellixSvf::Tick(float input) {
  if (band < -0.99f) band = -0.98f;
  notch = input - damp * band;
  low = low + f * band;
  high = notch - low;
  band = Flush(f * high + band - 0.125f * band * band * band);
}

}  // namespace pellix
