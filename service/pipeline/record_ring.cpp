/*
 * Keeps variable-length records back to back as raw bytes, a header and then its samples, so the
 * header's count is what locates the next record. Push copies in at head_ and Pop copies out at
 * tail_. Each side stores its counter with release only after its copying is done, and the other
 * side's acquire load then sees those bytes as filled or as free again.
 */
#include "service/pipeline/record_ring.h"

#include <algorithm>
#include <cstring>

namespace vocilex {

// Value-initialised, so the pages are touched here and not first on the engine thread.
RecordRing::RecordRing(size_t bytes) : size_(bytes), bytes_(new uint8_t[bytes]()) {}

// A range that crosses the end is copied in two pieces: with size_ 16, at 30 and 8 bytes, 2 go to
// offset 14 and 6 to offset 0.
void RecordRing::CopyIn(uint64_t at, const void* source, size_t bytes) {
  const size_t start = static_cast<size_t>(at % size_);
  const size_t first = std::min(bytes, size_ - start);
  std::memcpy(bytes_.get() + start, source, first);
  std::memcpy(bytes_.get(), static_cast<const uint8_t*>(source) + first, bytes - first);
}

void RecordRing::CopyOut(uint64_t at, void* destination, size_t bytes) const {
  const size_t start = static_cast<size_t>(at % size_);
  const size_t first = std::min(bytes, size_ - start);
  std::memcpy(destination, bytes_.get() + start, first);
  std::memcpy(static_cast<uint8_t*>(destination) + first, bytes_.get(), bytes - first);
}

bool RecordRing::Push(const Header& header, const int16_t* samples) {
  const size_t sampleBytes = size_t{header.samples} * sizeof(int16_t);
  const size_t needed = sizeof(Header) + sampleBytes;
  const uint64_t head = head_.load(std::memory_order_relaxed);
  const uint64_t used = head - tail_.load(std::memory_order_acquire);
  // used never exceeds size_, so the subtraction cannot wrap, and a record that exactly fills the
  // free space is accepted.
  if (needed > size_ - used) return false;
  CopyIn(head, &header, sizeof(Header));
  if (sampleBytes > 0) CopyIn(head + sizeof(Header), samples, sampleBytes);
  head_.store(head + needed, std::memory_order_release);
  return true;
}

bool RecordRing::Pop(Header& header, std::vector<int16_t>& samples) {
  const uint64_t tail = tail_.load(std::memory_order_relaxed);
  if (head_.load(std::memory_order_acquire) == tail) return false;
  CopyOut(tail, &header, sizeof(Header));
  samples.resize(header.samples);
  const size_t sampleBytes = size_t{header.samples} * sizeof(int16_t);
  if (sampleBytes > 0) CopyOut(tail + sizeof(Header), samples.data(), sampleBytes);
  tail_.store(tail + sizeof(Header) + sampleBytes, std::memory_order_release);
  return true;
}

}  // namespace vocilex
