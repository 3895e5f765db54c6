// Parameter texts: eight characters at most (the width hosts reserve for a value), plus the
// terminating zero.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/vst/audio_effect.h"

namespace {

constexpr int kTextWidth = 8;
constexpr char kHuge[] = " Huge!  ";

void copyText(const char* source, char* text) {
  std::strncpy(text, source, kTextWidth);
  text[kTextWidth] = 0;
}

int integerDigits(double magnitude) {
  int digits = 1;
  for (double limit = 10.0; magnitude >= limit && digits < 12; limit *= 10.0) ++digits;
  return digits;
}

}  // namespace

// As many decimals as fit into eight characters: 0.5 -> "0.500000", -12.25 -> "-12.2500".
void AudioEffect::float2string(float value, char* text) {
  const double v = value;
  const bool negative = v < 0.0;
  const double magnitude = std::fabs(v);
  if (!std::isfinite(v) || magnitude >= (negative ? 1e7 : 1e8)) {
    copyText(kHuge, text);
    return;
  }
  const int used = (negative ? 1 : 0) + integerDigits(magnitude) + 1;  // sign, digits, point
  const int decimals = kTextWidth > used ? kTextWidth - used : 0;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  // Rounding may add a digit (9.9999999 -> 10.000000); the cut keeps the width.
  copyText(buffer, text);
}

void AudioEffect::long2string(long value, char* text) {
  if (value >= 100000000L || value <= -10000000L) {
    copyText(kHuge, text);
    return;
  }
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%7ld", value);
  copyText(buffer, text);
}

void AudioEffect::dB2string(float value, char* text) {
  if (!(value > 0.0f)) {
    copyText("-oo", text);
    return;
  }
  float2string(static_cast<float>(20.0 * std::log10(value)), text);
}

void AudioEffect::Hz2string(float samples, char* text) const {
  if (samples == 0.0f) {
    float2string(0.0f, text);
    return;
  }
  float2string(sampleRate / samples, text);
}
