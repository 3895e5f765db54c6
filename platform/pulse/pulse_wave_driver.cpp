/*
 * Translates the wave layer's device numbers and mixer ids into server names and passes the work
 * to the device queries, the stream class and the connection. ListDevices fills one cached list
 * per direction, and Open looks a number up there, listing first when the list is empty. The mutex
 * guards just these two lists and is not held across a server call. The mixer calls keep no state:
 * MixerOf hands out an id whose prefix tells a sink from a source, and the methods that read or
 * set the mixer branch on it.
 */
#include "platform/pulse/pulse_wave_driver.h"

#include <pulse/pulseaudio.h>

#include "platform/pulse/pulse_connection.h"
#include "platform/pulse/pulse_devices.h"
#include "platform/pulse/pulse_wave_stream.h"
#include "platform/pulse/virtual_card.h"

namespace vocilex::pulse {

using wave::Direction;
using wave::WaveResult;

namespace {

constexpr char kSinkMixerPrefix[] = "sink:";

// The sink's name when the mixer id names a sink's own mixer.
bool SinkOfMixer(const std::string& mixerId, std::string& sink) {
  // sizeof counts the terminating zero, hence the minus one: "sink:test_speaker" gives
  // "test_speaker". An id shorter than the prefix compares unequal, and the output is left alone
  // on false.
  constexpr size_t kPrefixLength = sizeof(kSinkMixerPrefix) - 1;
  if (mixerId.compare(0, kPrefixLength, kSinkMixerPrefix) != 0) return false;
  sink = mixerId.substr(kPrefixLength);
  return true;
}

}  // namespace

uint32_t PulseVolumeToMixer(uint32_t volume) {
  // Adding half the divisor rounds to nearest. The product needs 64 bits, since volumes above
  // PA_VOLUME_NORM would overflow 32.
  const uint64_t value = (static_cast<uint64_t>(volume) * 65535u + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM;
  return value > 65535u ? 65535u : static_cast<uint32_t>(value);
}

uint32_t MixerVolumeToPulse(uint32_t value) {
  if (value > 65535u) value = 65535u;
  // Rounds to nearest, so the way back through PulseVolumeToMixer gives the same number: 20000
  // stays 20000, while 32768 becomes 32769 here and 32768 again on return.
  return static_cast<uint32_t>((static_cast<uint64_t>(value) * PA_VOLUME_NORM + 32767u) / 65535u);
}

PulseWaveDriver& PulseWaveDriver::Instance() {
  // A local static is initialised once even when threads race here, and the object is never
  // deleted, so no destructor runs at exit under a thread still using it.
  static PulseWaveDriver* driver = new PulseWaveDriver;  // lives as long as the connection
  return *driver;
}

WaveResult PulseWaveDriver::ListDevices(Direction direction, std::vector<wave::WaveDeviceInfo>& devices,
                                        int& defaultIndex) {
  devices.clear();
  defaultIndex = -1;
  std::vector<PulseDevice> found;
  std::string defaultSink, defaultSource;
  const bool listed = direction == Direction::Input ? ListPulseSources(found) : ListPulseSinks(found);
  if (!listed || !GetPulseDefaults(defaultSink, defaultSource)) {
    // A failed listing drops the old numbering too, so the next Open lists again instead of using
    // stale numbers.
    std::lock_guard lock(mutex_);
    (direction == Direction::Input ? inputs_ : outputs_).clear();
    return wave::kWaveNoDriver;
  }
  const std::string& defaultName = direction == Direction::Input ? defaultSource : defaultSink;
  for (const PulseDevice& device : found) {
    if (device.isMonitor) continue;
    // The size before the push is this device's number. Skipped monitors take none: for a monitor
    // followed by a microphone, the microphone is 0. A default that is itself a monitor leaves -1.
    if (device.name == defaultName) defaultIndex = static_cast<int>(devices.size());
    devices.push_back({device.description.empty() ? device.name : device.description, device.name});
  }
  std::lock_guard lock(mutex_);
  (direction == Direction::Input ? inputs_ : outputs_) = devices;
  return wave::kWaveOk;
}

WaveResult PulseWaveDriver::SetDefaultDevice(Direction direction, const std::string& id) {
  const bool done = direction == Direction::Input ? SetPulseDefaultSource(id) : SetPulseDefaultSink(id);
  return done ? wave::kWaveOk : wave::kWaveError;
}

WaveResult PulseWaveDriver::Open(Direction direction, int device, const wave::WaveFormat& format,
                                 const wave::WaveCallback& callback, std::unique_ptr<wave::WaveStream>& stream) {
  std::string id;
  {
    std::lock_guard lock(mutex_);
    auto& list = direction == Direction::Input ? inputs_ : outputs_;
    if (list.empty()) {
      // Nobody listed yet in this process: number the devices now.
    } else if (device < 0 || device >= static_cast<int>(list.size())) {
      return wave::kWaveBadDeviceId;
    } else {
      // The id is copied out so that the lock can go before the stream is opened, which waits on
      // the server.
      id = list[device].id;
    }
  }
  // This must run outside the lock above: ListDevices takes the same mutex, which is not
  // recursive.
  if (id.empty()) {
    std::vector<wave::WaveDeviceInfo> devices;
    int defaultIndex;
    if (const WaveResult listed = ListDevices(direction, devices, defaultIndex); listed != wave::kWaveOk) return listed;
    if (device < 0 || device >= static_cast<int>(devices.size())) return wave::kWaveBadDeviceId;
    id = devices[device].id;
  }
  return PulseWaveStream::Open(direction, id, format, callback, stream);
}

WaveResult PulseWaveDriver::MixerOf(Direction direction, const std::string& deviceId, std::string& mixerId) {
  if (direction == Direction::Input) {
    // Passed on without a check; an unknown source shows up as a bad device id in GetMixerState.
    mixerId = deviceId;
    return wave::kWaveOk;
  }
  // Asked before the sink listing, so the virtual card's playback side gets an unprefixed id and
  // is handled as a source from then on.
  if (std::string paired = VirtualSourceOfSink(deviceId); !paired.empty()) {
    mixerId = paired;
    return wave::kWaveOk;
  }
  std::vector<PulseDevice> sinks;
  if (!ListPulseSinks(sinks)) return wave::kWaveNoDriver;
  if (!FindPulseDevice(sinks, deviceId)) return wave::kWaveBadDeviceId;
  mixerId = kSinkMixerPrefix + deviceId;
  return wave::kWaveOk;
}

WaveResult PulseWaveDriver::GetMixerState(const std::string& mixerId, wave::MixerState& state) {
  if (std::string sinkName; SinkOfMixer(mixerId, sinkName)) {
    std::vector<PulseDevice> sinks;
    if (!ListPulseSinks(sinks)) return wave::kWaveNoDriver;
    // The pointer leads into the local list and is good only as long as that list is unchanged.
    const PulseDevice* sink = FindPulseDevice(sinks, sinkName);
    if (!sink) return wave::kWaveBadDeviceId;
    state = {};
    state.lineName = sink->description;
    state.hasVolume = sink->volume.channels > 0;
    if (state.hasVolume) state.volume = PulseVolumeToMixer(pa_cvolume_avg(&sink->volume));
    return wave::kWaveOk;
  }
  std::vector<PulseDevice> sources;
  if (!ListPulseSources(sources)) return wave::kWaveNoDriver;
  const PulseDevice* source = FindPulseDevice(sources, mixerId);
  if (!source) return wave::kWaveBadDeviceId;
  state = {};
  state.lineName = source->description;
  for (size_t i = 0; i < source->ports.size(); ++i) {
    const PulsePort& port = source->ports[i];
    state.sources.push_back(port.description.empty() ? port.name : port.description);
    state.sourceIds.push_back(port.name);
    // Names, ids and the selected number all follow the port order, which is the order
    // SelectMixerSource indexes.
    if (port.name == source->activePort) state.selected = static_cast<int>(i);
  }
  state.hasVolume = source->volume.channels > 0;
  if (state.hasVolume) state.volume = PulseVolumeToMixer(pa_cvolume_avg(&source->volume));
  return wave::kWaveOk;
}

WaveResult PulseWaveDriver::SetMixerVolume(const std::string& mixerId, uint32_t volume) {
  // Refused here because MixerVolumeToPulse would quietly cap the value to full volume.
  if (volume > 65535u) return wave::kWaveInvalidParam;
  if (std::string sink; SinkOfMixer(mixerId, sink)) {
    return SetPulseSinkVolume(sink, MixerVolumeToPulse(volume)) ? wave::kWaveOk : wave::kWaveError;
  }
  return SetPulseSourceVolume(mixerId, MixerVolumeToPulse(volume)) ? wave::kWaveOk : wave::kWaveError;
}

WaveResult PulseWaveDriver::SelectMixerSource(const std::string& mixerId, int index) {
  if (std::string sink; SinkOfMixer(mixerId, sink)) return wave::kWaveInvalidParam;  // a sink has no sources
  std::vector<PulseDevice> sources;
  if (!ListPulseSources(sources)) return wave::kWaveNoDriver;
  const PulseDevice* source = FindPulseDevice(sources, mixerId);
  if (!source) return wave::kWaveBadDeviceId;
  // The index is checked against a fresh listing, as the ports may have changed since the caller
  // read the mixer state.
  if (index < 0 || index >= static_cast<int>(source->ports.size())) return wave::kWaveInvalidParam;
  return SetPulseSourcePort(mixerId, source->ports[index].name) ? wave::kWaveOk : wave::kWaveError;
}

uint64_t PulseWaveDriver::WatchMixer(const std::string&, std::function<void()> onChange) {
  PulseConnection& connection = PulseConnection::Instance();
  {
    // The lock covers just the check and is released before the watcher is registered. A result of
    // 0 means that nothing is being watched.
    PulseLock lock;
    if (!connection.ContextLocked()) return 0;
  }
  // Any change of a recording or playback device is reported; the watcher reads its mixer again.
  return connection.WatchSources(std::move(onChange));
}

void PulseWaveDriver::UnwatchMixer(uint64_t token) { PulseConnection::Instance().UnwatchSources(token); }

}  // namespace vocilex::pulse
