#pragma once
// A single-producer single-consumer ring of sample records over memory reserved at
// construction. The producer (the engine thread) never allocates, locks or waits: a record
// that does not fit is refused whole. The consumer may allocate (it sizes its own buffer).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vocilex {

class RecordRing {
 public:
  struct Header {
    uint32_t samples = 0;
    uint8_t kind = 0;
    uint8_t flags = 0;
    uint8_t minVol = 0;
    uint8_t reserved = 0;
  };

  explicit RecordRing(size_t bytes);
  RecordRing(const RecordRing&) = delete;
  RecordRing& operator=(const RecordRing&) = delete;

  // Producer (the engine thread). Real-time safe: appends the header and header.samples
  // samples; false (nothing written) when they do not fit in the free space.
  bool Push(const Header& header, const int16_t* samples);
  // Consumer (the recorder's drain thread). May allocate (grows samples): takes the oldest
  // record; false when the ring is empty.
  bool Pop(Header& header, std::vector<int16_t>& samples);
  bool Empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }
  size_t Capacity() const { return size_; }

 private:
  void CopyIn(uint64_t at, const void* source, size_t bytes);
  void CopyOut(uint64_t at, void* destination, size_t bytes) const;

  const size_t size_;
  std::unique_ptr<uint8_t[]> bytes_;
  // Running byte counts; positions in the ring are taken modulo size_.
  std::atomic<uint64_t> head_{0};  // written by the producer
  std::atomic<uint64_t> tail_{0};  // written by the consumer
};

}  // namespace vocilex
