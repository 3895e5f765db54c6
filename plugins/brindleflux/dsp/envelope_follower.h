// Envelope of a modulator: instant attack, exponential release with a half-life of 1/16 s at
// 44100 Hz. Real-time safe.
#pragma once

#include <cmath>

namespace brindleflux {

class BrindlefluxEnvFollower {
 public:
  float Process(float x) {
    const float level = std::fabs(x);
    if (level > envelope_) {
      envelope_ = level * kAttack;
    } else if (level < envelope_) {
      envelope_ *= kRelease;
    }
    return envelope_;
  }

  float envelope() const { return envelope_; }

 private:
  static constexpr float kAttack = 1.0f;
  static constexpr float kRelease = 0.99974853f;  // 0.5^(1/2756.25)
  float envelope_ = 0;
};

}  // namespace brindleflux
