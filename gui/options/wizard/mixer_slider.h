#pragma once
// Mixer volume sliders run from 0 to 100; the mixer's volume from 0 to 65535. Both ways
// truncate, so position 100 writes 65534 and a volume of 65535 shows as 100.

#include <cstdint>

namespace vocilex {

inline int MixerVolumeToSlider(uint32_t volume) { return static_cast<int>(volume / 65535.0 * 100.0); }

inline uint16_t SliderToMixerVolume(int position) {
  return static_cast<uint16_t>(static_cast<uint32_t>(position * 655.3499755859375));
}

}  // namespace vocilex
