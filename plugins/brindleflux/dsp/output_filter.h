// The fixed output filter of one channel: a low-passed path with a notch-like 6th-order section
// added to the input delayed by 8 samples. With the filter switched off the input comes out
// delayed by 5 samples. Its constants are made for 44100 Hz. Real-time safe.
#pragma once

#include <array>

namespace brindleflux {

class BrindlefluxIirPair {
 public:
  // nice >= 0.5 runs the filter; below, only the 5-sample delay.
  float Process(float x, float nice);

 private:
  std::array<float, 3> low_state_{};   // w[n-1..n-3] of the 3rd-order section
  std::array<float, 6> band_state_{};  // u[n-1..n-6] of the 6th-order section
  std::array<float, 9> history_{};     // x[n] .. x[n-8]
};

}  // namespace brindleflux
