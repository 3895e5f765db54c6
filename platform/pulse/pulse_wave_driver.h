#pragma once
// The wave driver over the sound server (see platform/wave/wave_driver.h).
//
// Recording devices are the server's sources except the monitors of playback devices;
// playback devices are its sinks. Numbers index the last listing of each direction.
// The mixer of a recording device is its source: volume 0..65535 maps to
// 0..PA_VOLUME_NORM, the sources to choose from are the source's ports. The mixer of the
// virtual card's playback side is its paired virtual source; the mixer of any other playback
// device is the sink itself (its output volume, no sources), named "sink:<sink name>" so it
// cannot be taken for a source (the server's names never hold a colon).

#include <mutex>

#include "platform/wave/wave_driver.h"

namespace vocilex::pulse {

class PulseWaveDriver final : public wave::WaveDriver {
 public:
  static PulseWaveDriver& Instance();

  wave::WaveResult ListDevices(wave::Direction direction, std::vector<wave::WaveDeviceInfo>& devices,
                               int& defaultIndex) override;
  wave::WaveResult SetDefaultDevice(wave::Direction direction, const std::string& id) override;
  wave::WaveResult Open(wave::Direction direction, int device, const wave::WaveFormat& format,
                        const wave::WaveCallback& callback, std::unique_ptr<wave::WaveStream>& stream) override;
  wave::WaveResult MixerOf(wave::Direction direction, const std::string& deviceId, std::string& mixerId) override;
  wave::WaveResult GetMixerState(const std::string& mixerId, wave::MixerState& state) override;
  wave::WaveResult SetMixerVolume(const std::string& mixerId, uint32_t volume) override;
  wave::WaveResult SelectMixerSource(const std::string& mixerId, int index) override;
  uint64_t WatchMixer(const std::string& mixerId, std::function<void()> onChange) override;
  void UnwatchMixer(uint64_t token) override;

 private:
  PulseWaveDriver() = default;
  std::mutex mutex_;
  std::vector<wave::WaveDeviceInfo> inputs_, outputs_;  // numbering of the last listing
};

// 0..65535 <-> 0..PA_VOLUME_NORM
uint32_t PulseVolumeToMixer(uint32_t volume);
uint32_t MixerVolumeToPulse(uint32_t value);

}  // namespace vocilex::pulse
