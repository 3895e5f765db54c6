#pragma once
// Queries of the sound server's devices, defaults and modules. Every function takes the
// mainloop lock itself and returns false when the server cannot be reached in time.

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vocilex::pulse {

struct PulsePort {
  std::string name;
  std::string description;
};

struct PulseDevice {
  uint32_t index = PA_INVALID_INDEX;
  std::string name;           // the server's name
  std::string description;    // what the user sees
  bool isMonitor = false;     // a source that is the monitor of a sink
  std::string monitorSource;  // sinks: the name of their monitor source
  std::vector<PulsePort> ports;
  std::string activePort;
  pa_cvolume volume{};
  pa_channel_map channelMap{};  // sources: their channel layout
  uint32_t ownerModule = PA_INVALID_INDEX;
};

bool ListPulseSources(std::vector<PulseDevice>& sources);
// The device with the server's name `name` in a list, nullptr when there is none.
const PulseDevice* FindPulseDevice(const std::vector<PulseDevice>& devices, const std::string& name);
bool ListPulseSinks(std::vector<PulseDevice>& sinks);
bool GetPulseDefaults(std::string& defaultSink, std::string& defaultSource);
// True when the sound server is PipeWire serving this protocol (false when it cannot tell).
bool PulseServerIsPipeWire();
bool SetPulseDefaultSource(const std::string& name);
bool SetPulseDefaultSink(const std::string& name);

// Source volume and port: the mixer of a recording device.
bool SetPulseSourceVolume(const std::string& name, pa_volume_t volume);
bool SetPulseSourcePort(const std::string& name, const std::string& port);
// Sink volume: the mixer of a playback device.
bool SetPulseSinkVolume(const std::string& name, pa_volume_t volume);

// Modules: load returns the module index, PA_INVALID_INDEX on failure.
uint32_t LoadPulseModule(const std::string& module, const std::string& arguments);
bool UnloadPulseModule(uint32_t index);

struct PulseSourceOutput {
  uint32_t index = PA_INVALID_INDEX;  // the recording's own; a new recording gets a new one
  uint32_t source = PA_INVALID_INDEX;
  bool corked = false;
  std::string processId;  // the recording program's process id, as the server knows it
};
bool ListPulseSourceOutputs(std::vector<PulseSourceOutput>& outputs);

// The playback streams of every program: the sink each plays to.
bool ListPulseSinkInputSinks(std::vector<uint32_t>& sinks);

}  // namespace vocilex::pulse
