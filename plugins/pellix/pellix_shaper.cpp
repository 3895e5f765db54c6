#include "plugins/pellix/pellix_shaper.h"

#include <algorithm>
#include <cmath>

#include "plugins/pellix/pellix_fast_math.h"

namespace pellix {

void PellixShaper::Setup(int newMode, float y, float z) {
  mode = newMode;
  switch (newMode) {
    case 11:
      b = -z * z;
      a = -0.5f * y * y;
      break;
    case 12:
      b = std::max(97.40909f * y * y, 0.001f);
      a = 1.1f - z;
      break;
    case 13: b = std::max(z * (0.81f - y * y), 0.0f); break;
    default: a = z; break;
  }
}

float PellixShaper::SineFold(float x) const { return 3.0f * x * SinF(20.0f * x) * 0.33333334f + 1e-18f; }

void PellixShaper::Process(float input) {
  input = std::clamp(input, -1.0f, 1.0f);
  output = input;
  if (mode < 11) {
    const float x = 5.0f * a * input;
    if (mode % 2 == 0) {
      // Octave divider: every rising zero crossing flips the sign of the next period.
      if (x >= 0.0f && memory <= 0.0f) toggle ^= 1;
      memory = x;
      output = toggle ? -std::fabs(x) : std::fabs(x);
    } else {
      output = SineFold(x);
    }
  } else if (mode == 11) {
    output = a > input ? a - input : input;
  } else if (mode == 12) {
    if (std::fabs(a) < 1e-30f) {
      // The gain 1/(0.36 a) grows without bound as a approaches 0 (and overflows to infinity,
      // which times a zero input is NaN): take its limit, the clip level with the input's sign.
      output = input > 0.0f ? kOutputLimit : (input < 0.0f ? -kOutputLimit : 0.0f);
    } else {
      output = 2.0f * input * b * (1.0f / (0.36f * a) + 0.005f) * 0.06f;
    }
  } else if (mode == 13) {
    memory = Flush(0.99f * memory + 0.01f * b);
    output = input * memory;
  }
  if (output > 1.0f) output = kOutputLimit;
  if (output < -1.0f) output = -kOutputLimit;
}

}  // namespace pellix
