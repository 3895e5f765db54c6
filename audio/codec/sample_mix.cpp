/*
 * Changes a caller's block of 16-bit samples in place, either scaling it or adding a second block
 * to it, in single passes that allocate nothing.
 */
#include "audio/codec/sample_mix.h"

#include <algorithm>

#include "audio/codec/no_coverage.h"

namespace vocilex {

VOCILEX_NO_COVERAGE void ScaleVolume(int16_t* samples, size_t count, unsigned percent) {
  if (percent >= 100) return;  // above 100 a product could leave the 16-bit range
  const float factor = static_cast<float>(percent / 100.0);
  for (size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<int16_t>(static_cast<float>(samples[i]) * factor);
  }
}

VOCILEX_NO_COVERAGE void MixAddSaturated(int16_t* destination, const int16_t* source, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Both samples widen to int before the addition, so 30000 + 10000 gives 40000 and is then
    // limited to 32767.
    const int sum = destination[i] + source[i];
    destination[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
  }
}

}  // namespace vocilex
