#pragma once
// Ferrolune's slow modulator: a triangle stepped once per sample by rate / 2205 (a swing of
// 10 * rate Hz at 44100 Hz), and the modulation value m it gives, `depth` wide around `centre`
// and kept in 0..1. Rate, centre and depth arrive already clamped to 0..1.

#include "plugins/ferrolune/triangle.h"

namespace ferrolune {

struct Modulator {
  Triangle triangle;

  // Advances one sample and returns m. Real-time safe.
  float Next(float rate, float centre, float depth) {
    triangle.Advance(rate / 2205.0f);
    const float m = (triangle.phase - 0.5f) * depth + centre;
    return m < 0.0f ? 0.0f : (m > 1.0f ? 1.0f : m);
  }
};

}  // namespace ferrolune
