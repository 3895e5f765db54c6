#include "audio/vst/vst_sample_convert.h"

namespace vocilex {

namespace {
// 1 / 32767.5 rounded to single precision, applied in double precision.
constexpr double kInt16ToFloatScale = 3.05180401483085e-05;
constexpr float kFloatToInt16Scale = 32767.505859375f;
}  // namespace

void Int16ToFloat(float* out, const int16_t* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>((samples[i] + 0.5) * kInt16ToFloatScale);
}

void FloatToInt16(int16_t* out, const float* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    float f = values[i];
    // Written so that NaN fails every comparison and lands on 0, never in the conversion.
    if (!(f >= -1.0f)) f = f < -1.0f ? -1.0f : 0.0f;
    if (f > 1.0f) f = 1.0f;
    out[i] = static_cast<int16_t>(f * kFloatToInt16Scale - 0.5f);
  }
}

}  // namespace vocilex
