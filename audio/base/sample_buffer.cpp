/*
 * Stores 16-bit samples in three ways built on SampleBuffer: a single buffer, a queue that is
 * consumed while it is read, and a chain of fixed blocks joined at the end. The queue copies input
 * into buffers of exact size, and Read moves the front buffer's cursor until it becomes null and
 * the buffer is dropped.
 */
#include "audio/base/sample_buffer.h"

#include <algorithm>
#include <cstring>

namespace vocilex {

void SampleBuffer::Allocate(uint32_t samples) {
  Free();
  if (samples == 0) return;
  data.reset(new int16_t[samples]);
  capacity = samples;
}

uint32_t SampleBuffer::Append(const int16_t* samples, uint32_t n) {
  if (samples == nullptr || n == 0 || fill >= capacity) return 0;
  uint32_t take = std::min(n, capacity - fill);
  std::memcpy(data.get() + fill, samples, take * sizeof(int16_t));
  fill += take;
  length = fill;
  // Every append rewinds the cursor, so a partly read buffer starts again from its first sample.
  begin = cursor = data.get();
  end = data.get() + fill;
  return take;
}

// The loop mark is left as it was and carries over to the next Allocate.
void SampleBuffer::Free() {
  data.reset();
  capacity = fill = length = 0;
  cursor = begin = end = nullptr;
}

void SampleBufferList::Add(const int16_t* samples, uint32_t n) {
  if (n == 0 || samples == nullptr) return;
  auto buffer = std::make_unique<SampleBuffer>();
  buffer->Allocate(n);
  buffer->Append(samples, n);
  buffers_.push_back(std::move(buffer));
}

uint32_t SampleBufferList::Read(int16_t* out, uint32_t n) {
  uint32_t copied = 0;
  while (n > 0 && !buffers_.empty()) {
    SampleBuffer& front = *buffers_.front();
    // A null cursor counts as the end position, so take becomes 0 and nothing is copied from it.
    uint32_t position = front.cursor != nullptr ? static_cast<uint32_t>(front.cursor - front.begin) : front.length;
    uint32_t take = std::min(n, front.length - position);
    if (take > 0) {
      std::memcpy(out + copied, front.cursor, take * sizeof(int16_t));
      copied += take;
      n -= take;
    }
    position += take;
    // For a looping buffer of 3 samples, position 3 wraps to 3 % 3 = 0 and the outer loop goes on
    // reading it.
    if (position >= front.length) {
      // An empty looping buffer would never yield a sample: treat it as finished.
      front.cursor = front.loop && front.length > 0 ? front.begin + (position % front.length) : nullptr;
    } else {
      front.cursor = front.begin + position;
    }
    if (front.cursor == nullptr) buffers_.pop_front();
  }
  return copied;
}

void SampleBufferList::Clear() { buffers_.clear(); }

void SampleBufferArray::AddBlock() {
  auto block = std::make_unique<SampleBuffer>();
  block->Allocate(kBlockSamples);
  blocks_.push_back(std::move(block));
}

void SampleBufferArray::Append(const int16_t* samples, uint32_t n) {
  if (n == 0 || samples == nullptr) return;
  total_ += n;
  while (n > 0) {
    if (blocks_.empty() || blocks_.back()->fill >= blocks_.back()->capacity) AddBlock();
    uint32_t taken = blocks_.back()->Append(samples, n);
    samples += taken;
    n -= taken;
  }
}

size_t SampleBufferArray::Concat(SampleBuffer& target) {
  // total_ equals the sum of the blocks' fills, so the target has room for every block and no
  // append is cut short.
  target.Allocate(total_);
  for (auto& block : blocks_) {
    block->cursor = block->begin;
    target.Append(block->begin, block->fill);
  }
  return blocks_.size();
}

void SampleBufferArray::Clear() {
  blocks_.clear();
  total_ = 0;
}

}  // namespace vocilex
