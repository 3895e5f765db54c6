#pragma once
// Volume and mixing of 16-bit samples. Real-time safe.

#include <cstddef>
#include <cstdint>

namespace vocilex {

// Scales every sample by percent / 100 (percent 0 to 100; more counts as 100), truncating
// toward zero. 100 leaves the samples untouched.
void ScaleVolume(int16_t* samples, size_t count, unsigned percent);

// destination[i] += source[i], limited to the 16-bit range.
void MixAddSaturated(int16_t* destination, const int16_t* source, size_t count);

}  // namespace vocilex
