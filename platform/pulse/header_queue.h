#pragma once
// A fixed-size single-producer single-consumer queue of buffer headers, so that the
// engine thread can hand a buffer to the mainloop thread without a lock or allocation.
// The producer side is serialised by the owning stream's lock; the consumer side runs
// under the mainloop lock.

#include <array>
#include <atomic>
#include <cstddef>

#include "platform/wave/wave_types.h"

namespace vocilex::pulse {

class HeaderQueue {
 public:
  static constexpr size_t kCapacity = 256;

  bool Push(wave::WaveHeader* header) {  // real-time safe
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_acquire);
    if (tail - head >= kCapacity) return false;
    slots_[tail % kCapacity] = header;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  wave::WaveHeader* Front() const {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return nullptr;
    return slots_[head % kCapacity];
  }

  wave::WaveHeader* Pop() {
    wave::WaveHeader* header = Front();
    if (header) head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    return header;
  }

  bool Empty() const { return Front() == nullptr; }

 private:
  std::array<wave::WaveHeader*, kCapacity> slots_{};
  std::atomic<size_t> head_{0};
  std::atomic<size_t> tail_{0};
};

}  // namespace vocilex::pulse
