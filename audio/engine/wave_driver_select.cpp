/*
 * Holds one process-wide driver pointer, where null selects the sound server's driver. The pointer
 * is not owned, so an installed driver must outlive its use.
 */
#include "audio/engine/wave_driver_select.h"

#include <atomic>

#include "platform/pulse/pulse_wave_driver.h"

namespace vocilex {
namespace {
std::atomic<wave::WaveDriver*> installed{nullptr};
}

wave::WaveDriver& CurrentWaveDriver() {
  wave::WaveDriver* driver = installed.load(std::memory_order_acquire);
  return driver ? *driver : pulse::PulseWaveDriver::Instance();
}

void InstallWaveDriver(wave::WaveDriver* driver) { installed.store(driver, std::memory_order_release); }

}  // namespace vocilex
