#include "audio/engine/virtual_sound_card.h"

#include "audio/engine/wave_driver_select.h"
#include "platform/pulse/pulse_wave_driver.h"
#include "platform/pulse/virtual_card.h"

namespace vocilex {
namespace {
bool OnSoundServer() { return &CurrentWaveDriver() == &pulse::PulseWaveDriver::Instance(); }
}  // namespace

bool EnsureVirtualSoundCard() { return OnSoundServer() ? pulse::EnsureVirtualCard() : true; }

uint32_t ReadVirtualCardActivity() { return OnSoundServer() ? pulse::ReadVirtualMicrophoneActivity() : 0; }

}  // namespace vocilex
