#pragma once
// Test support: a memory wave driver installed for the test's lifetime, an engine that
// records what it was called with, and bounded waits.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/base/testing/eventually.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/engine/port_audio.h"
#include "audio/engine/wave_driver_select.h"
#include "platform/wave/memory_wave_driver.h"

namespace vocilex::testing {

class MemoryDriverTest : public ::testing::Test {
 protected:
  // The default switch remembers the user's microphone in the runtime folder: the fake devices'
  // names go to a private one, not to the session's.
  MemoryDriverTest() {
    InstallWaveDriver(&driver);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
  }
  ~MemoryDriverTest() override {
    InstallWaveDriver(nullptr);
    if (savedRuntime_.empty()) {
      ::unsetenv("XDG_RUNTIME_DIR");
    } else {
      ::setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    }
  }
  wave::MemoryWaveDriver driver;
  TempFolder runtime_;

 private:
  std::string savedRuntime_;
};

struct Call {
  uint32_t message;
  const PaStream* stream;
  uint32_t index;
  uint32_t bytes;
  uint32_t userValue;
};

class RecordingEngine : public PortAudio {
 public:
  ~RecordingEngine() override { StopEngine(); }
  void OnInputData(PaBufferInfo* buffer) override { Record(kPaMsgInputData, buffer); }
  void OnOutputDone(PaBufferInfo* buffer) override { Record(kPaMsgOutputDone, buffer); }

  std::vector<Call> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  size_t CallCount() {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }
  // The next callback waits until Release(); lets a test pile up finished buffers.
  void HoldNextCallback() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  bool WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return held_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    hold_ = held_ = false;
    changed_.notify_all();
  }

 private:
  void Record(uint32_t message, PaBufferInfo* buffer) {
    std::unique_lock lock(mutex_);
    calls_.push_back({message, buffer->stream, buffer->index, buffer->bytesUsed, buffer->userValue});
    if (hold_) {
      held_ = true;
      changed_.notify_all();
      changed_.wait_for(lock, std::chrono::seconds(5), [&] { return !hold_; });
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Call> calls_;
  bool hold_ = false;
  bool held_ = false;
};

}  // namespace vocilex::testing
