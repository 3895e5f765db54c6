/*
 * Keeps two rings in step: one of samples, one of block records that mark how many samples belong
 * together. Push writes behind the last stored sample and adds a record; Read consumes samples
 * from the front and retires a record once its length is used up. The unread parts of the queued
 * records always add up to used_. Nothing here locks, so callers must keep calls from overlapping.
 */
#include "audio/codec/decoded_block_queue.h"

#include <algorithm>
#include <cstring>

namespace vocilex {

void DecodedBlockQueue::Reserve(size_t samples) {
  Release();
  if (samples == 0) return;
  ring_ = std::make_unique_for_overwrite<int16_t[]>(samples);  // written before it is read
  capacity_ = samples;
}

void DecodedBlockQueue::Grow(size_t samples) {
  if (samples <= capacity_) return;
  auto ring = std::make_unique_for_overwrite<int16_t[]>(samples);  // written before it is read
  // The queued samples move to the start of the new ring, in order; the blocks keep their
  // lengths and what of them was read.
  const size_t firstPart = std::min(used_, capacity_ - readAt_);
  // An empty queue may have no ring yet, so there is nothing to copy from.
  if (used_ > 0) {
    std::memcpy(ring.get(), ring_.get() + readAt_, firstPart * sizeof(int16_t));
    std::memcpy(ring.get() + firstPart, ring_.get(), (used_ - firstPart) * sizeof(int16_t));
  }
  ring_ = std::move(ring);
  capacity_ = samples;
  readAt_ = 0;
}

void DecodedBlockQueue::Release() {
  Clear();
  ring_.reset();
  capacity_ = 0;
}

void DecodedBlockQueue::Clear() {
  readAt_ = used_ = 0;
  first_ = count_ = 0;
}

bool DecodedBlockQueue::Push(const int16_t* samples, size_t n) {
  // used_ never exceeds capacity_, so the subtraction cannot wrap. Without storage this refuses
  // every n, which also keeps the modulo below from dividing by zero.
  if (samples == nullptr || n == 0 || count_ == kMaxBlocks || n > capacity_ - used_) return false;
  size_t writeAt = (readAt_ + used_) % capacity_;
  // With capacity 100, readAt_ 70 and nothing stored, a block of 50 puts 30 samples at 70..99 and
  // 20 at 0..19.
  const size_t firstPart = std::min(n, capacity_ - writeAt);
  std::memcpy(ring_.get() + writeAt, samples, firstPart * sizeof(int16_t));
  std::memcpy(ring_.get(), samples + firstPart, (n - firstPart) * sizeof(int16_t));
  used_ += n;
  blocks_[(first_ + count_) % kMaxBlocks] = Block{n, 0};
  ++count_;
  return true;
}

size_t DecodedBlockQueue::Read(int16_t* out, size_t n) {
  size_t copied = 0;
  while (copied < n && count_ > 0) {
    Block& front = blocks_[first_];
    // Stops at the block's end, so one call may take several rounds to cross blocks.
    const size_t take = std::min(n - copied, front.length - front.read);
    const size_t firstPart = std::min(take, capacity_ - readAt_);
    std::memcpy(out + copied, ring_.get() + readAt_, firstPart * sizeof(int16_t));
    std::memcpy(out + copied + firstPart, ring_.get(), (take - firstPart) * sizeof(int16_t));
    readAt_ = (readAt_ + take) % capacity_;
    used_ -= take;
    copied += take;
    front.read += take;
    if (front.read == front.length) {
      first_ = (first_ + 1) % kMaxBlocks;
      --count_;
    }
  }
  return copied;
}

}  // namespace vocilex
