#pragma once
// Parameter values arrive from hosts and from voiceeffects.ini unchecked. Every phase-vocoder
// plug-in maps them through this before use, so that no index, size or step leaves its range.

namespace spectral {

// 0..1; NaN becomes 0.
inline float ClampUnit(float value) {
    if (!(value > 0.0f)) return 0.0f;  // also NaN
    return value < 1.0f ? value : 1.0f;
}

}  // namespace spectral
