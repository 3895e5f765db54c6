// Hands an object built on a control thread (a loaded wave file, a re-made oscillator) to the
// audio thread, which swaps it in at the start of a block, so that processing never sees an
// object being replaced under it. The replaced object travels back and is freed on a control
// thread at the next Publish (or with the swap itself), never on the audio thread.
#pragma once

#include <atomic>
#include <memory>

namespace brindleflux {

template <class T>
class BlockSwap {
 public:
  explicit BlockSwap(std::unique_ptr<T> initial) : live_(std::move(initial)) {}
  ~BlockSwap() {
    delete pending_.load();
    for (auto& slot : retired_) delete slot.load();
  }
  BlockSwap(const BlockSwap&) = delete;
  BlockSwap& operator=(const BlockSwap&) = delete;

  // Control thread: next becomes live at the start of the next block. A newer Publish before
  // that block replaces it.
  void Publish(std::unique_ptr<T> next) {
    for (auto& slot : retired_) delete slot.exchange(nullptr, std::memory_order_acq_rel);
    delete pending_.exchange(next.release(), std::memory_order_acq_rel);
  }

  // Audio thread, at the start of a block. Real-time safe: no allocation, no freeing.
  void Adopt() {
    // Between two Publish calls at most two objects can be swapped out (one published before
    // the first call's slots were emptied, one after), so two slots always have room; the
    // check keeps a misuse from losing an object.
    auto* free_slot = retired_[0].load(std::memory_order_acquire) == nullptr   ? &retired_[0]
                      : retired_[1].load(std::memory_order_acquire) == nullptr ? &retired_[1]
                                                                               : nullptr;
    if (free_slot == nullptr) return;
    T* next = pending_.exchange(nullptr, std::memory_order_acq_rel);
    if (next == nullptr) return;
    free_slot->store(live_.release(), std::memory_order_release);
    live_.reset(next);
  }

  // Audio thread only (or any thread while no block runs).
  T& live() { return *live_; }

 private:
  std::unique_ptr<T> live_;
  std::atomic<T*> pending_{nullptr};
  std::atomic<T*> retired_[2] = {nullptr, nullptr};
};

}  // namespace brindleflux
