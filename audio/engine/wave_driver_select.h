#pragma once
// The wave driver that streams, mixers and device lists of this process use: the sound
// server's, unless a test installed another one.

#include "platform/wave/wave_driver.h"

namespace vocilex {

wave::WaveDriver& CurrentWaveDriver();

// Makes `driver` the process's wave driver (nullptr: back to the sound server's). Call
// before any stream is opened; for tests.
void InstallWaveDriver(wave::WaveDriver* driver);

}  // namespace vocilex
