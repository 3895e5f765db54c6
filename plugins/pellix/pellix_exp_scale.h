// Maps a 0..1 position exponentially onto a range, clamping at both ends.
#pragma once

namespace pellix {

class PellixExpScale {
 public:
  PellixExpScale(float minimum, float maximum, float initialPosition);
  virtual ~PellixExpScale() = default;

  void SetRange(float minimum, float maximum);
  // Real-time safe.
  void SetValue(float position);
  float Value() const { return value; }
  // Real-time safe: SetValue, then Value.
  float Map(float position) {
    SetValue(position);
    return value;
  }

 private:
  float value = 0.0f;
  float minimum = 1.0f;
  float maximum = 1.0f;
  float raw = 0.0f;
  float lnMinimum = 0.0f;
  float lnMaximum = 0.0f;
  float logValue = 0.0f;
  float lnSpan = 0.0f;
};

}  // namespace pellix
