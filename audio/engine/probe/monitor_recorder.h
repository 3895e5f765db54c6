#pragma once
// Records a source of the sound server (for example the monitor of a playback device,
// which is no recording device of ours) into memory reserved up front.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/wave/wave_driver.h"

namespace vocilex::probe {

class MonitorRecorder {
 public:
  ~MonitorRecorder();
  // Starts recording sourceName (the server's name) as 16-bit mono; false on failure.
  bool Start(const std::string& sourceName, uint32_t rate, size_t maxSamples);
  void Stop();
  // Sound-server trouble so far: lost recorded bytes or playback underflows.
  uint64_t ServerTrouble() const;
  // What was recorded (stable once Stop returned).
  const std::vector<int16_t>& Samples() const { return samples_; }
  size_t Count() const { return count_.load(std::memory_order_acquire); }

 private:
  void Run();

  std::unique_ptr<wave::WaveStream> stream_;
  wave::WaveEvent event_;
  std::vector<std::vector<char>> memory_;
  std::unique_ptr<wave::WaveHeader[]> headers_;
  std::vector<int16_t> samples_;
  std::atomic<size_t> count_{0};
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace vocilex::probe
