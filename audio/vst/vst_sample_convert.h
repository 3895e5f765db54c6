#pragma once
// The host's conversions between the engine's 16-bit samples and a plug-in's floats.
// Real-time safe.

#include <cstddef>
#include <cstdint>

namespace vocilex {

// out[i] = (x[i] + 0.5) / 32767.5, so -32768 .. 32767 map onto -1 .. 1 symmetrically.
void Int16ToFloat(float* out, const int16_t* samples, size_t count);
// Clamps each value to -1 .. 1 (NaN counts as 0), then truncates f x 32767.505859375 - 0.5:
// the inverse of Int16ToFloat for every 16-bit value.
void FloatToInt16(int16_t* out, const float* values, size_t count);

}  // namespace vocilex
