/*
 * Passes questions about the virtual card to the sound server code while that server's driver is
 * the current one, and gives fixed answers otherwise. The driver is looked up anew on each call,
 * so installing another one takes effect at once.
 */
#include "audio/engine/virtual_sound_card.h"

#include "audio/engine/wave_driver_select.h"
#include "platform/pulse/pulse_connection.h"
#include "platform/pulse/pulse_wave_driver.h"
#include "platform/pulse/virtual_card.h"

namespace vocilex {
namespace {
bool OnSoundServer() { return &CurrentWaveDriver() == &pulse::PulseWaveDriver::Instance(); }
}  // namespace

bool EnsureVirtualSoundCard() { return OnSoundServer() ? pulse::EnsureVirtualCard() : true; }

uint32_t ReadVirtualCardActivity() { return OnSoundServer() ? pulse::ReadVirtualMicrophoneActivity() : 0; }

bool VirtualOutputPlayedTo() { return OnSoundServer() ? pulse::VirtualOutputPlayedTo() : true; }

uint64_t WatchPlaybackStreams(std::function<void()> onChange) {
  if (!OnSoundServer()) return 0;
  pulse::PulseConnection& connection = pulse::PulseConnection::Instance();
  {
    pulse::PulseLock lock;
    if (!connection.ContextLocked()) return 0;
  }
  return connection.WatchPlaybackStreams(std::move(onChange));
}

void UnwatchPlaybackStreams(uint64_t token) {
  // Does not ask for the current driver, so a watch begun before a test driver was installed can
  // still be ended.
  if (token != 0) pulse::PulseConnection::Instance().UnwatchSources(token);
}

}  // namespace vocilex
