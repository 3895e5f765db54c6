// Resonant second-order low-pass with a slightly under-unity pole term and two faint echo taps
// four and five samples back on both its input and its output.
#pragma once

namespace pellix {

class PellixResonantFilter {
 public:
  // Clears the history and recomputes the coefficients. Not while Process runs.
  void Reset();
  // Store the value and recompute the coefficients. Not while Process runs.
  void SetCutoff(float value);  // normalised, 0 to about 0.9
  void SetResonance(float value);
  // Real-time safe.
  float Process(float input);

  float Coefficient(int index) const { return c[index]; }

 private:
  void ComputeCoefficients();

  float c[11] = {};
  float cosW = 0.0f, alpha = 0.0f, a0 = 0.0f;
  float cutoff = 0.0f, resonance = 0.0f;
  float x[5] = {};
  float y[5] = {};
  float last = 0.0f;
};

}  // namespace pellix
