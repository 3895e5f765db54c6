#pragma once
// A triangle between 0 and 1 that bounces at both ends: the effect's slow modulator and the
// sweep across the channels both step one.

namespace ferrolune {

struct Triangle {
  float phase = 0.0f;
  bool rising = true;

  // Moves by `step` in the current direction, folding back at 1 and at 0. Real-time safe.
  void Advance(float step) {
    if (rising) {
      phase += step;
      if (phase > 1.0f) {
        rising = false;
        phase = 2.0f - phase;
      }
    } else {
      phase -= step;
      if (phase < 0.0f) {
        rising = true;
        phase = -phase;
      }
    }
  }
};

}  // namespace ferrolune
