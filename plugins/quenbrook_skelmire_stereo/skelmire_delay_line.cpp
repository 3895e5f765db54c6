/*
 * Each tick moves the read and write positions on by one cell, so the distance SetDelay puts
 * between them holds until it is called again. It is measured from the cell the next TickLinear
 * writes.
 */
#include "plugins/quenbrook_skelmire_stereo/skelmire_delay_line.h"

#include <algorithm>

namespace skelmire {

SkelmireDelayLine::SkelmireDelayLine(float delay, std::int32_t capacity)
    : length_(std::max<std::int32_t>(capacity, 0) + 1), buffer_(static_cast<std::size_t>(length_)) {
  Clear();
  SetDelay(delay);
}

void SkelmireDelayLine::Clear() {
  std::fill(buffer_.begin(), buffer_.end(), kFillValue);
  lastOutput_ = 0.0f;
}

void SkelmireDelayLine::SetDelay(float delay) {
  float readPoint;
  if (delay > static_cast<float>(length_ - 1))
    readPoint = static_cast<float>(writePosition_ + 1);
  else if (!(delay >= 0.0f))
    readPoint = static_cast<float>(writePosition_);
  else
    readPoint = static_cast<float>(writePosition_) - delay;
  while (readPoint < 0.0f) readPoint += static_cast<float>(length_);
  // The read point can equal length_, so the modulo below is needed: at write position 220 of 221
  // cells, an over-long delay gives 221, which is cell 0.
  const auto whole = static_cast<std::int32_t>(readPoint);
  readPosition_ = whole % length_;
  alpha_ = readPoint - static_cast<float>(whole);
  oneMinusAlpha_ = 1.0f - alpha_;
}

float SkelmireDelayLine::TickLinear(float x) {
  // Writing before reading is what lets a delay of 0 return x itself.
  buffer_[writePosition_] = x;
  writePosition_ = (writePosition_ + 1) % length_;
  const std::int32_t next = (readPosition_ + 1) % length_;
  const float out = buffer_[readPosition_] * oneMinusAlpha_ + buffer_[next] * alpha_;
  readPosition_ = next;
  lastOutput_ = out;
  return out;
}

}  // namespace skelmire
