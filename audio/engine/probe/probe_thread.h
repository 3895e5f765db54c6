#pragma once
// What the probes' worker threads share: stopping one and releasing its stream.

#include <atomic>
#include <memory>
#include <thread>

#include "platform/wave/wave_driver.h"

namespace vocilex::probe {

// Ends the worker thread, then returns the stream's buffers and closes it. Safe to call twice.
void StopProbeThread(std::atomic<bool>& running, std::thread& thread, std::unique_ptr<wave::WaveStream>& stream);

}  // namespace vocilex::probe
