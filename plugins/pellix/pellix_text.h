// Bounded text helpers for the texts Pellix hands to its host.
#pragma once

#include <cmath>

#include "plugins/support/common/unit_value.h"

namespace pellix {

// Copies at most size - 1 characters of source (stopping at its zero) and terminates.
inline void CopyText(char* destination, int size, const char* source) {
  int i = 0;
  if (source)
    for (; i < size - 1 && source[i] != '\0'; ++i) destination[i] = source[i];
  destination[i] = '\0';
}

using plugincommon::ClampUnit;

// A value within 0..limit; NaN counts as 0.
inline float ClampRange(float value, float limit) {
  if (!(value >= 0.0f)) return 0.0f;
  return value > limit ? limit : value;
}

}  // namespace pellix
