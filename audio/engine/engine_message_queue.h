#pragma once
// The engine thread's message queue in thread mode: the driver posts one message per
// finished buffer, the engine thread takes them in order. Fixed capacity, so posting
// never allocates; a full queue drops the message (the buffer then comes back with the
// stream's next reset).

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/wave/wave_driver.h"

namespace vocilex {

class EngineMessageQueue final : public wave::WaveMessageSink {
 public:
  static constexpr uint32_t kQuit = 0x0012;  // ends the engine's message loop

  struct Message {
    uint32_t message = 0;
    wave::WaveHeader* header = nullptr;
  };

  void Post(uint32_t message, wave::WaveHeader* header) override {
    {
      std::lock_guard lock(mutex_);
      if (count_ == slots_.size()) return;
      slots_[(first_ + count_) % slots_.size()] = {message, header};
      ++count_;
    }
    ready_.notify_one();
  }

  void PostQuit() {
    std::lock_guard lock(mutex_);
    quit_ = true;
    ready_.notify_one();
  }

  // Blocks until a message arrives; kQuit once the queue was told to quit. pauseMs: after a
  // message was posted again, how long a queue holding nothing else waits for news before it
  // hands that message back.
  Message Take(int pauseMs = 0) {
    std::unique_lock lock(mutex_);
    if (pauseMs > 0) ready_.wait_for(lock, std::chrono::milliseconds(pauseMs), [&] { return quit_ || count_ > 1; });
    ready_.wait(lock, [&] { return quit_ || count_ > 0; });
    if (quit_) return {kQuit, nullptr};
    Message m = slots_[first_];
    first_ = (first_ + 1) % slots_.size();
    --count_;
    return m;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::array<Message, 4096> slots_{};
  size_t first_ = 0;
  size_t count_ = 0;
  bool quit_ = false;
};

}  // namespace vocilex
