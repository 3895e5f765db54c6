#pragma once
// Parameter values arrive from hosts and from voiceeffects.ini unchecked. Every plug-in maps
// them through this before use, so that no index, size, step or gain leaves its range.

namespace plugincommon {

// 0..1; NaN (and -0) become 0.
inline float ClampUnit(float value) {
  if (!(value > 0.0f)) return 0.0f;  // also NaN
  return value < 1.0f ? value : 1.0f;
}

}  // namespace plugincommon
