// Rounding and index helpers shared by the table readers, the oscillators and the wave-file
// reader. Positions are floats that may come from hostile input (huge or not finite), so every
// conversion to an index goes through these.
#pragma once

#include <cmath>
#include <cstdint>

namespace brindleflux {

// Nearest integer, halves to the even one (the default floating-point rounding mode).
inline float RoundHalfEven(float x) { return std::nearbyint(x); }
inline double RoundHalfEven(double x) { return std::nearbyint(x); }

// An integer-valued float folded into 0..length-1. Indices one past the end read the first entry
// and one before the start the last, so a reader never leaves its table. length must be > 0.
inline std::uint32_t WrapIndex(double rounded, std::uint32_t length) {
  if (!std::isfinite(rounded)) return 0;
  double folded = std::fmod(rounded, static_cast<double>(length));
  if (folded < 0) folded += length;
  auto index = static_cast<std::uint32_t>(folded);
  return index < length ? index : 0;
}

// Truncation toward zero into int32 without undefined behaviour for values out of range.
inline std::int32_t TruncToInt32(double x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return 0;
  return static_cast<std::int32_t>(x);
}

}  // namespace brindleflux
