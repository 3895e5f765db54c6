// Peaking (bell) biquad whose centre gain is the ratio of its two damping terms.
#pragma once

namespace pellix {

class PellixBiquad {
 public:
  // Clears the history; keeps the coefficients.
  void Reset();
  // The setters only store; ComputeCoefficients applies them. Not while Process runs.
  void SetFrequency(float value) { frequency = value; }  // fraction of Nyquist, 0..1
  void SetBandwidth(float value) { bandwidth = value; }
  void SetDepth(float value) { depth = value; }
  void ComputeCoefficients(float g);
  // Real-time safe.
  float Process(float input);

  float B0() const { return b0; }
  float B1() const { return b1; }
  float B2() const { return b2; }
  float A1() const { return a1; }
  float A2() const { return a2; }

 private:
  float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
  float w = 0.0f, k = 0.0f, qd = 0.0f, numDamp = 0.0f, denDamp = 0.0f, norm = 0.0f;
  float frequency = 0.0f, bandwidth = 0.0f, depth = 0.0f, gain = 0.0f;
  float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f, y = 0.0f;
};

}  // namespace pellix
