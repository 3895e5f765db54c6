/*
 * Asks the sound server about its devices, streams and defaults, and changes volumes, ports,
 * defaults and modules; each request blocks until the answer or a time-out. Run takes the mainloop
 * lock, gets a ready context, starts the operation and waits, while a callback on the mainloop
 * thread copies the answer through userdata into a request object or the caller's vector.
 * RunSuccess adds the server's own yes or no. Made on the mainloop thread itself, a request fails,
 * because that thread cannot wait for its own answer.
 */
#include "platform/pulse/pulse_devices.h"

#include "platform/pulse/pulse_connection.h"

namespace vocilex::pulse {
namespace {

// Null becomes an empty string, since a std::string must not be built from a null pointer.
std::string Text(const char* text) { return text ? text : ""; }

// The list callbacks run on the mainloop thread; they fill the caller's vector.
struct ListRequest {
  std::vector<PulseDevice>* devices;
};

// A template because libpulse describes source ports and sink ports with different types that
// share these field names. Without an active port, activePort keeps its default.
template <typename Info>
void CopyPorts(const Info* info, PulseDevice& device) {
  for (uint32_t i = 0; i < info->n_ports; ++i) {
    device.ports.push_back({Text(info->ports[i]->name), Text(info->ports[i]->description)});
  }
  if (info->active_port) device.activePort = Text(info->active_port->name);
}

void OnSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  // The list ends with a call that has eol set and carries no device. The info belongs to libpulse
  // and lasts only for the call, so its strings are copied.
  if (eol || !info) return;
  PulseDevice device;
  device.index = info->index;
  device.name = Text(info->name);
  device.description = Text(info->description);
  // A monitor source records what a sink plays; other sources have PA_INVALID_INDEX here.
  device.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
  device.volume = info->volume;
  device.channelMap = info->channel_map;
  device.ownerModule = info->owner_module;
  CopyPorts(info, device);
  static_cast<ListRequest*>(userdata)->devices->push_back(std::move(device));
}

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
  if (eol || !info) return;
  PulseDevice device;
  device.index = info->index;
  device.name = Text(info->name);
  device.description = Text(info->description);
  // The name of the source that records this sink's output. Fields that only OnSource fills,
  // isMonitor and channelMap, keep their defaults.
  device.monitorSource = Text(info->monitor_source_name);
  device.volume = info->volume;
  device.ownerModule = info->owner_module;
  CopyPorts(info, device);
  static_cast<ListRequest*>(userdata)->devices->push_back(std::move(device));
}

struct DefaultsRequest {
  std::string sink, source, serverName;
};

void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
  auto* request = static_cast<DefaultsRequest*>(userdata);
  if (!info) return;
  request->sink = Text(info->default_sink_name);
  request->source = Text(info->default_source_name);
  request->serverName = Text(info->server_name);
}

struct SuccessRequest {
  // Starts as false, so a request that gets no answer counts as failed.
  bool success = false;
};

void OnSuccess(pa_context*, int success, void* userdata) {
  static_cast<SuccessRequest*>(userdata)->success = success != 0;
}

struct IndexRequest {
  uint32_t index = PA_INVALID_INDEX;
};

void OnIndex(pa_context*, uint32_t index, void* userdata) { static_cast<IndexRequest*>(userdata)->index = index; }

// Runs one request: start(context) under the lock, then waits for its end.
template <typename Start>
bool Run(Start start) {
  PulseConnection& connection = PulseConnection::Instance();
  PulseLock lock;
  pa_context* context = connection.ContextLocked();
  if (!context) return false;
  // The wait releases the mainloop lock so that the callback can run. An operation still running
  // after a time-out is cancelled, so no late callback writes to a request that has left the
  // caller's stack.
  return connection.FinishLocked(start(context));
}

bool RunSuccess(auto start) {
  SuccessRequest request;
  // The order matters: request.success is filled in while Run waits. Run alone says only that the
  // operation completed, which it also does when the server refuses.
  return Run([&](pa_context* c) { return start(c, OnSuccess, &request); }) && request.success;
}

void OnSourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* userdata) {
  if (eol || !info) return;
  PulseSourceOutput output;
  output.index = info->index;
  output.source = info->source;
  output.corked = info->corked != 0;
  // A client need not state its process id; the text is then empty.
  output.processId = Text(pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID));
  static_cast<std::vector<PulseSourceOutput>*>(userdata)->push_back(std::move(output));
}

void OnSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
  if (eol || !info) return;
  // One entry per playing stream, so a sink repeats: two streams on sink 3 and one on sink 5 give
  // 3, 3 and 5 in some order.
  static_cast<std::vector<uint32_t>*>(userdata)->push_back(info->sink);
}

}  // namespace

// The result points into the vector, so it holds only while the vector lives and is not changed.
const PulseDevice* FindPulseDevice(const std::vector<PulseDevice>& devices, const std::string& name) {
  for (const PulseDevice& device : devices) {
    if (device.name == name) return &device;
  }
  return nullptr;
}

bool ListPulseSources(std::vector<PulseDevice>& sources) {
  // Cleared first so that old entries do not mix with new ones. After a failure the vector may be
  // empty or hold part of the list.
  sources.clear();
  ListRequest request{&sources};
  return Run([&](pa_context* c) { return pa_context_get_source_info_list(c, OnSource, &request); });
}

bool ListPulseSinks(std::vector<PulseDevice>& sinks) {
  sinks.clear();
  ListRequest request{&sinks};
  return Run([&](pa_context* c) { return pa_context_get_sink_info_list(c, OnSink, &request); });
}

bool GetPulseDefaults(std::string& defaultSink, std::string& defaultSource) {
  DefaultsRequest request;
  // On failure both output strings stay as the caller had them.
  if (!Run([&](pa_context* c) { return pa_context_get_server_info(c, OnServerInfo, &request); })) return false;
  defaultSink = request.sink;
  defaultSource = request.source;
  return true;
}

// False also means that the server could not be asked.
bool PulseServerIsPipeWire() {
  DefaultsRequest request;
  if (!Run([&](pa_context* c) { return pa_context_get_server_info(c, OnServerInfo, &request); })) return false;
  return request.serverName.find("PipeWire") != std::string::npos;  // "PulseAudio (on PipeWire 0.3.65)"
}

bool SetPulseDefaultSource(const std::string& name) {
  return RunSuccess(
      [&](pa_context* c, auto cb, void* ud) { return pa_context_set_default_source(c, name.c_str(), cb, ud); });
}

bool SetPulseDefaultSink(const std::string& name) {
  return RunSuccess(
      [&](pa_context* c, auto cb, void* ud) { return pa_context_set_default_sink(c, name.c_str(), cb, ud); });
}

namespace {

// Sets every channel of a device (found with `list`) to one volume with the server call `set`.
template <typename Set>
bool SetDeviceVolume(bool (*list)(std::vector<PulseDevice>&), const std::string& name, pa_volume_t volume, Set set) {
  std::vector<PulseDevice> devices;
  // Listing and setting are two separate requests, so a device may vanish in between; the server
  // then refuses the second.
  if (!list(devices)) return false;
  const PulseDevice* device = FindPulseDevice(devices, name);
  if (!device) return false;
  // Copying the present volume keeps the device's channel count: a stereo device gets the new
  // volume on both channels. pa_cvolume_set needs at least one channel, so a count of 0 is raised
  // to 1.
  pa_cvolume cv = device->volume;
  if (cv.channels == 0) cv.channels = 1;
  pa_cvolume_set(&cv, cv.channels, volume);
  return RunSuccess([&](pa_context* c, auto cb, void* ud) { return set(c, name.c_str(), &cv, cb, ud); });
}

}  // namespace

bool SetPulseSourceVolume(const std::string& name, pa_volume_t volume) {
  return SetDeviceVolume(ListPulseSources, name, volume, pa_context_set_source_volume_by_name);
}

bool SetPulseSinkVolume(const std::string& name, pa_volume_t volume) {
  return SetDeviceVolume(ListPulseSinks, name, volume, pa_context_set_sink_volume_by_name);
}

bool SetPulseSourcePort(const std::string& name, const std::string& port) {
  return RunSuccess([&](pa_context* c, auto cb, void* ud) {
    return pa_context_set_source_port_by_name(c, name.c_str(), port.c_str(), cb, ud);
  });
}

// PA_INVALID_INDEX stands for failure whether the request did not complete or the server could not
// load the module.
uint32_t LoadPulseModule(const std::string& module, const std::string& arguments) {
  IndexRequest request;
  if (!Run([&](pa_context* c) {
        return pa_context_load_module(c, module.c_str(), arguments.c_str(), OnIndex, &request);
      })) {
    return PA_INVALID_INDEX;
  }
  return request.index;
}

// Takes the module index that LoadPulseModule returned.
bool UnloadPulseModule(uint32_t index) {
  return RunSuccess([&](pa_context* c, auto cb, void* ud) { return pa_context_unload_module(c, index, cb, ud); });
}

bool ListPulseSourceOutputs(std::vector<PulseSourceOutput>& outputs) {
  outputs.clear();
  // OnSourceOutput receives the vector itself as userdata, not a ListRequest, so the two must
  // change together.
  return Run([&](pa_context* c) { return pa_context_get_source_output_info_list(c, OnSourceOutput, &outputs); });
}

bool ListPulseSinkInputSinks(std::vector<uint32_t>& sinks) {
  sinks.clear();
  return Run([&](pa_context* c) { return pa_context_get_sink_input_info_list(c, OnSinkInput, &sinks); });
}

}  // namespace vocilex::pulse
