// A table of float samples with a fractional write position and read position that wrap around
// it. One family serves the wave-file source (the whole file, played by speed, direction and
// loop switch), the two input rings and the oscillators' sine table.
//
// Not thread-safe: each table belongs to the audio thread once it is in use. Every read and
// write is real-time safe (no allocation, no locks); only construction and Load allocate.
#pragma once

#include <cstdint>
#include <vector>

#include "plugins/brindleflux/dsp/table_math.h"

namespace brindleflux {

class BrindlefluxWavetable {
 public:
  enum WrapMode { kWrapWrite = 0, kWrapRead = 1 };
  enum Direction : std::int32_t { kBackward = 0, kForward = 1 };

  // A zeroed table of length entries. A length of 0 is allowed: it reads 0 and ignores writes.
  explicit BrindlefluxWavetable(std::uint32_t length);
  // A table holding samples (taken over, not copied).
  explicit BrindlefluxWavetable(std::vector<float> samples);
  virtual ~BrindlefluxWavetable() = default;

  // Folds a position into the table. Reading past the end of a one-shot table (loop flag clear)
  // disarms it, so it stops there.
  void WrapPosition(float& position, WrapMode mode);
  // WrapPosition, then the nearest entry's index (always inside the table).
  std::uint32_t IndexAt(float& position, WrapMode mode);
  // Copies length() samples from samples (shorter input leaves the rest as it was).
  void Load(const std::vector<float>& samples);

  // Stores value at the write position and moves it on by one.
  void Write(float value);
  // Plain read of the entry at the read position, then a move by speed in the direction that
  // direction_value gives (forward above 0.5). A loop_value of 0.5 or more loops; otherwise the
  // position only moves while the table is armed (after Restart).
  float ReadLoop(float speed, float direction_value, float loop_value);
  // Back to the start (forward) or the end (backward), armed.
  void Restart();
  // Read position one behind the write position: the next read at speed 1 returns the sample
  // written last.
  void SyncToWrite();

  std::uint32_t length() const { return length_; }
  float read_position() const { return read_position_; }
  float write_position() const { return write_position_; }
  Direction direction() const { return direction_; }
  bool armed() const { return armed_; }
  float entry(std::uint32_t index) const { return table_[index]; }

 protected:
  // Sets the loop flag from loop_value; a looping table is always armed.
  void TakeLoopValue(float loop_value);
  bool Moves() const { return loop_ || armed_; }
  float At(double rounded_index) const { return table_[WrapIndex(rounded_index, length_)]; }

  std::uint32_t length_;
  float write_position_ = 0;
  float read_position_ = 0;
  Direction direction_ = kForward;
  bool loop_ = false;
  bool armed_ = false;
  std::vector<float> table_;
};

// The table with interpolating reads.
class BrindlefluxTableOsc : public BrindlefluxWavetable {
 public:
  using BrindlefluxWavetable::BrindlefluxWavetable;

  // Linear interpolation from a towards b for a fractional position, in the stored direction.
  float Interpolate(float a, float b, float position) const;
  // ReadLoop with interpolation between the two entries around the read position.
  float ReadLoopInterp(float speed, float direction_value, float loop_value);
  // Interpolated read in the given direction; always moves by speed (the input rings).
  float ReadDirInterp(float speed, float direction_value);
  // Interpolated read in the stored direction, then a move by increment (oscillator tables).
  float ReadByInterp(float increment);
  // Forward interpolated read at an outside position, wrapped first (band-limited partials).
  float ReadForwardAt(float& position);

 private:
  // The interpolated value at the (wrapped) read position in the stored direction.
  float InterpolatedAtReadPosition();
};

}  // namespace brindleflux
