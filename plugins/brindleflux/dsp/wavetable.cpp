/*
 * Stores float samples and plays them back through fractional positions. Reads and writes fold the
 * position into the table first, use it, and then move it without folding, so between calls it may
 * lie outside until the next call folds it. Folding a read position depends on the direction and
 * loop flag stored in the table, which makes the order of updates inside each read matter. An
 * empty table is caught before any index is computed, because WrapIndex needs a length above 0.
 */
#include "plugins/brindleflux/dsp/wavetable.h"

#include <algorithm>
#include <cmath>

#include "plugins/brindleflux/dsp/table_math.h"

namespace brindleflux {

BrindlefluxWavetable::BrindlefluxWavetable(std::uint32_t length) : length_(length), table_(length, 0.0f) {}

// length_ is declared before table_ and so is initialised first; the size must be taken before the
// samples are moved away.
BrindlefluxWavetable::BrindlefluxWavetable(std::vector<float> samples)
    : length_(static_cast<std::uint32_t>(samples.size())), table_(std::move(samples)) {}

namespace {

// (k mod n) + fraction, k being the position rounded; works for any finite size of position.
float FoldedPosition(float position, std::uint32_t length) {
  const float rounded = RoundHalfEven(position);
  const double folded = std::fmod(static_cast<double>(rounded), static_cast<double>(length));
  // The fraction can be negative: 7.7 in a table of 4 rounds to 8, folds to 0 and gives -0.3,
  // which WrapIndex still maps to entry 0.
  return static_cast<float>(folded) + (position - rounded);
}

}  // namespace

void BrindlefluxWavetable::WrapPosition(float& position, WrapMode mode) {
  if (length_ == 0) {
    position = 0;
    return;
  }
  // NaN would slip through the comparisons below, and infinity has no remainder.
  if (!std::isfinite(position)) position = 0;
  const auto n = static_cast<float>(length_);
  if (mode == kWrapWrite || (mode == kWrapRead && direction_ == kForward)) {
    position = std::fabs(position);
    if (position >= n) {
      position = FoldedPosition(position, length_);
      // Only reads disarm; a write that wraps leaves a one-shot playback alone.
      if (mode == kWrapRead && !loop_) armed_ = false;
    }
  } else if (mode == kWrapRead) {
    if (position < 0) {
      position += n;
      // A position more than a whole table before the start still has to land inside it.
      if (position < 0) position = n - FoldedPosition(-position, length_);
      if (!loop_) armed_ = false;
    }
    // Restart puts a backward read at n: 4 in a table of 4 becomes 3 - 0 = 3, the last entry. This
    // does not disarm, or a one-shot would stop before it began.
    if (position >= n) position = (n - 1) - FoldedPosition(position, length_);
  }
}

std::uint32_t BrindlefluxWavetable::IndexAt(float& position, WrapMode mode) {
  WrapPosition(position, mode);
  if (length_ == 0) return 0;
  // A folded position can still round up to the length: 3.7 in a table of 4 gives 4, which
  // WrapIndex turns into 0.
  return WrapIndex(RoundHalfEven(position), length_);
}

void BrindlefluxWavetable::Load(const std::vector<float>& samples) {
  std::copy_n(samples.begin(), std::min<std::size_t>(samples.size(), length_), table_.begin());
}

void BrindlefluxWavetable::Write(float value) {
  if (length_ == 0) return;
  table_[IndexAt(write_position_, kWrapWrite)] = value;
  // Left unfolded, so after filling the last entry of 4 it is 4 and SyncToWrite gets 3, the entry
  // just written.
  write_position_ += 1;
}

void BrindlefluxWavetable::TakeLoopValue(float loop_value) {
  if (loop_value >= 0.5f) {
    loop_ = true;
    armed_ = true;
  } else {
    // armed_ is kept, so a table that was looping plays on to its end before it stops.
    loop_ = false;
  }
}

float BrindlefluxWavetable::ReadLoop(float speed, float direction_value, float loop_value) {
  TakeLoopValue(loop_value);
  if (length_ == 0) return 0;
  // Wraps by the direction of the previous call and fixes the index before the move. On the first
  // backward call entry 0 is read and the position goes to -1; the next call folds that to the
  // last entry.
  const std::uint32_t index = IndexAt(read_position_, kWrapRead);
  if (direction_value > 0.5f) {
    direction_ = kForward;
    if (Moves()) read_position_ += speed;
  } else {
    direction_ = kBackward;
    if (Moves()) read_position_ -= speed;
  }
  return table_[index];
}

void BrindlefluxWavetable::Restart() {
  // Uses the direction of the last read, so a backward start needs a backward read first.
  read_position_ = direction_ == kForward ? 0.0f : static_cast<float>(length_);
  armed_ = true;
}

void BrindlefluxWavetable::SyncToWrite() { read_position_ = write_position_ - 1; }

float BrindlefluxTableOsc::Interpolate(float a, float b, float position) const {
  if (direction_ == kForward) return a + (position - RoundHalfEven(position)) * (b - a);
  // The backward weight counts down from the upper entry: at 2.3, a is entry 3, b is entry 2 and
  // the weight is 0.7.
  return a + (RoundHalfEven(position + 1) - position) * (b - a);
}

float BrindlefluxTableOsc::InterpolatedAtReadPosition() {
  const float position = read_position_;
  if (direction_ == kForward) {
    const float i = RoundHalfEven(position);
    // The neighbour is computed in double, since a float cannot hold i + 1 for every i from 2^24
    // up. At folds it, so the entry after the last is the first.
    return Interpolate(At(i), At(static_cast<double>(i) + 1), position);
  }
  const float i = RoundHalfEven(position + 1);
  return Interpolate(At(i), At(static_cast<double>(i) - 1), position);
}

float BrindlefluxTableOsc::ReadLoopInterp(float speed, float direction_value, float loop_value) {
  TakeLoopValue(loop_value);
  if (length_ == 0) return 0;
  WrapPosition(read_position_, kWrapRead);
  // Set after the wrap but before the read, so the interpolation already follows the new
  // direction.
  direction_ = direction_value > 0.5f ? kForward : kBackward;
  const float value = InterpolatedAtReadPosition();
  if (Moves()) read_position_ += direction_ == kForward ? speed : -speed;
  return value;
}

float BrindlefluxTableOsc::ReadDirInterp(float speed, float direction_value) {
  if (length_ == 0) return 0;
  WrapPosition(read_position_, kWrapRead);
  direction_ = direction_value > 0.5f ? kForward : kBackward;
  const float value = InterpolatedAtReadPosition();
  // Moves whether or not the table is armed, unlike ReadLoopInterp.
  read_position_ += direction_ == kForward ? speed : -speed;
  return value;
}

float BrindlefluxTableOsc::ReadByInterp(float increment) {
  if (length_ == 0) return 0;
  WrapPosition(read_position_, kWrapRead);
  const float value = InterpolatedAtReadPosition();
  read_position_ += increment;
  return value;
}

float BrindlefluxTableOsc::ReadForwardAt(float& position) {
  if (length_ == 0) return 0;
  // Folds the caller's position in place but does not advance it; that is left to the caller. The
  // fold follows the stored direction, though the interpolation below is always forward.
  WrapPosition(position, kWrapRead);
  const float i = RoundHalfEven(position);
  return At(i) + (position - i) * (At(static_cast<double>(i) + 1) - At(i));
}

}  // namespace brindleflux
