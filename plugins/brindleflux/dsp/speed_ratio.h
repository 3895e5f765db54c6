// The playback speed that a "RTS" parameter value stands for: 0.25 at 0, 1 at 0.5, 4 at 1,
// piecewise linear on each side of the middle.
#pragma once

namespace brindleflux {

inline float BrindlefluxSpeedRatio(float value) {
  if (value < 0.5f) return value * 1.5f + 0.25f;
  return ((value - 0.5f) * 1.5f + 0.25f) * 4;
}

}  // namespace brindleflux
