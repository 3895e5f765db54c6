// Two-tap pitch shifter: two read taps 1024 samples apart sweep through a 2048-sample ring at a
// speed set by the pitch value, each faded by a Hann window where its delay wraps. Its constants
// are made for 44100 Hz. Construction allocates; Process is real-time safe.
#pragma once

#include <cstdint>
#include <vector>

namespace brindleflux {

class BrindlefluxHannTable {
 public:
  static constexpr std::uint32_t kWindowSize = 2048;

  explicit BrindlefluxHannTable(float sample_rate);

  static float Exp2(float y);
  // One sample through the shifter; pitch 0.5 is 1.25 times the input speed, every step of
  // 1/48 one semitone (0 two octaves down, 1 two octaves up).
  float Process(float x, float pitch);

  std::int32_t step() const { return step_; }

 private:
  std::vector<float> window_;
  std::vector<float> buffer_;
  float semitones_ = 0;
  std::uint32_t tap_a_ = 0;
  std::uint32_t tap_b_ = 1024u * 4096u;
  std::uint32_t write_index_ = 0;
  std::int32_t step_ = -4095;
  [[maybe_unused]] float sample_rate_;  // kept for reference; the constants are fixed
};

}  // namespace brindleflux
