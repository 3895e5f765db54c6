// Bounded text helpers for the texts Pellix hands to its host.
#pragma once

#include <cmath>

namespace pellix {

// Copies at most size - 1 characters of source (stopping at its zero) and terminates.
inline void CopyText(char* destination, int size, const char* source) {
  int i = 0;
  if (source)
    for (; i < size - 1 && source[i] != '\0'; ++i) destination[i] = source[i];
  destination[i] = '\0';
}

// A 0..1 parameter value; NaN counts as 0.
inline float ClampUnit(float value) {
  if (!(value >= 0.0f)) return 0.0f;
  return value > 1.0f ? 1.0f : value;
}

// A value within 0..limit; NaN counts as 0.
inline float ClampRange(float value, float limit) {
  if (!(value >= 0.0f)) return 0.0f;
  return value > limit ? limit : value;
}

}  // namespace pellix
