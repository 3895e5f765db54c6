// Chamberlin state-variable filter with a soft limit on the band state, so that it stays
// bounded even with no damping at all.
#pragma once

namespace pellix {

class PellixSvf {
 public:
  // Not while Tick runs on another thread. Leaves the filter state alone.
  void SetCoefficients(float frequencyHz, float q, float sampleRate);
  // Real-time safe.
  void Tick(float input);

  float Low() const { return low; }
  float Band() const { return band; }
  float High() const { return high; }
  float Notch() const { return notch; }
  float FrequencyCoefficient() const { return f; }
  float Damping() const { return damp; }

 private:
  float low = 0.0f;
  float band = 0.0f;
  float high = 0.0f;
  float notch = 0.0f;
  float f = 0.0f;
  float damp = 0.0f;
};

}  // namespace pellix
