// Waveshaper with the modes the Pellix units use: octave divider (even modes below 11), sine
// fold (odd modes below 11), rectifier (11), gain and clip (12) and smoothed gain (13).
#pragma once

namespace pellix {

class PellixShaper {
 public:
  // Largest output magnitude: the float two steps below 1.
  static constexpr float kOutputLimit = 0.99999988f;

  // Real-time safe.
  void Setup(int mode, float y, float z);
  // Real-time safe.
  void Process(float input);
  float Output() const { return output; }
  int Mode() const { return mode; }

 private:
  float SineFold(float x) const;

  float output = 0.0f;
  int mode = 0;
  int toggle = 0;
  float memory = 0.2f;
  float a = 0.0f;
  float b = 0.0f;
};

}  // namespace pellix
