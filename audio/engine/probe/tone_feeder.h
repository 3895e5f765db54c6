#pragma once
// Plays a generated signal into a playback device (by its server name) from a thread of
// its own, with a generous server-side buffer, so that the test signal itself arrives
// without gaps even on a loaded machine.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <memory>
#include <vector>

#include "platform/wave/wave_driver.h"

namespace vocilex::probe {

// Fills samples [0, count) of block number `block` (each block is the same length).
using SignalBlock = std::function<void(int16_t* samples, uint32_t count, uint64_t block)>;

class ToneFeeder {
 public:
  ~ToneFeeder();
  // Opens the sink and starts feeding; false on failure.
  bool Start(const std::string& sinkName, uint32_t rate, uint32_t blockMs, SignalBlock signal);
  void Stop();
  // Sound-server trouble so far: lost recorded bytes or playback underflows.
  uint64_t ServerTrouble() const;
  uint64_t BlocksWritten() const { return blocks_.load(); }

 private:
  void Run();

  std::unique_ptr<wave::WaveStream> stream_;
  wave::WaveEvent event_;
  std::vector<std::vector<int16_t>> memory_;
  std::unique_ptr<wave::WaveHeader[]> headers_;
  SignalBlock signal_;
  uint32_t blockSamples_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<uint64_t> blocks_{0};
  std::thread thread_;
};

}  // namespace vocilex::probe
