// Small numeric helpers shared by the Pellix units and the effect.
// All of them are real-time safe.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace pellix {

// Turns values too small to survive an addition of 1e-18 into exactly zero, so that decaying
// filter states never reach the slow denormal range. The offset is the single-precision 1e-18
// on both steps: a double one would leave its own rounding error (about 5e-26) behind instead
// of zero.
inline float Flush(float value) {
  constexpr float kOffset = 1e-18f;
  const float sum = value + kOffset;
  return sum - kOffset;
}

// floor(x) through the default round-to-nearest mode: round(2x - 0.5) >> 1.
inline int FastFloor(float x) {
  const long rounded = std::lrint(2.0 * static_cast<double>(x) - 0.5);
  return static_cast<int>(rounded >> 1);
}

// Approximates 2^x with a quadratic over the fraction; exact for whole x.
inline float FastPow2(float x) {
  const int whole = FastFloor(x);
  const float fraction = x - static_cast<float>(whole);
  float p = 1.0f + 2.0f * fraction / 3.0f + fraction * fraction / 3.0f;
  std::uint32_t bits;
  std::memcpy(&bits, &p, sizeof bits);
  bits += static_cast<std::uint32_t>(whole) << 23;
  std::memcpy(&p, &bits, sizeof p);
  return p;
}

// The smaller of x and limit, branch-free.
inline float ClipAbove(float limit, float x) {
  const float d = x - limit;
  return x - (std::fabs(d) + d) * 0.5f;
}

// Trigonometry and logarithms on single-precision arguments, evaluated in double precision.
inline float SinF(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
inline float CosF(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
inline float TanF(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }
inline float LogF(float x) { return static_cast<float>(std::log(static_cast<double>(x))); }
inline float ExpF(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }
inline float PowF(float x, float y) {
  return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}

}  // namespace pellix
