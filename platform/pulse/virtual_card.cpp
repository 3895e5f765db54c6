#include "platform/pulse/virtual_card.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform/pulse/pulse_devices.h"

namespace vocilex::pulse {
namespace {

// Module arguments with blanks are quoted as the server's argument parser expects:
// the whole key=value in double quotes, the description in single quotes.
std::string NullSinkArguments(const char* sink, const char* description) {
  return std::string("sink_name=") + sink + " sink_properties=\"device.description='" + description + "'\"";
}

std::string RemapSourceArguments(const char* source, const char* sink, const char* description) {
  return std::string("source_name=") + source + " master=" + sink + ".monitor" +
         " source_properties=\"device.description='" + description + "'\"";
}

// Serialises the check-then-load between programs of this user (the GUI and the service
// may start together), so the card is never made twice.
class CardLock {
 public:
  CardLock() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = std::string(runtime && *runtime ? runtime : "/tmp") + "/vocilex-virtual-card.lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~CardLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }

 private:
  int fd_ = -1;
};

bool EnsurePair(const char* sink, const char* source, const char* description) {
  std::vector<PulseDevice> sinks, sources;
  if (!ListPulseSinks(sinks) || !ListPulseSources(sources)) return false;
  if (!FindPulseDevice(sinks, sink)) {
    if (LoadPulseModule("module-null-sink", NullSinkArguments(sink, description)) == PA_INVALID_INDEX) return false;
  }
  if (!FindPulseDevice(sources, source)) {
    if (LoadPulseModule("module-remap-source", RemapSourceArguments(source, sink, description)) == PA_INVALID_INDEX) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool EnsureVirtualCard() {
  CardLock lock;
  const bool microphone = EnsurePair(kVirtualMicrophoneSink, kVirtualMicrophoneSource, kVirtualMicrophoneName);
  const bool output = EnsurePair(kVirtualOutputSink, kVirtualOutputSource, kVirtualOutputName);
  return microphone && output;
}

std::string VirtualSourceOfSink(const std::string& sinkName) {
  if (sinkName == kVirtualMicrophoneSink) return kVirtualMicrophoneSource;
  if (sinkName == kVirtualOutputSink) return kVirtualOutputSource;
  return {};
}

bool IsVirtualCardDevice(const std::string& name) {
  return name == kVirtualMicrophoneSink || name == kVirtualMicrophoneSource || name == kVirtualOutputSink ||
         name == kVirtualOutputSource || name == std::string(kVirtualMicrophoneSink) + ".monitor" ||
         name == std::string(kVirtualOutputSink) + ".monitor";
}

uint32_t ReadVirtualMicrophoneActivity() {
  static std::atomic<uint32_t> counter{0};
  std::vector<PulseDevice> sources;
  std::vector<PulseSourceOutput> outputs;
  if (!ListPulseSources(sources) || !ListPulseSourceOutputs(outputs)) return counter.load();
  uint32_t microphone = PA_INVALID_INDEX;
  for (const PulseDevice& source : sources) {
    if (source.name == kVirtualMicrophoneSource) microphone = source.index;
  }
  const std::string self = std::to_string(getpid());
  for (const PulseSourceOutput& output : outputs) {
    if (output.source == microphone && !output.corked && output.processId != self) {
      return counter.fetch_add(1) + 1;
    }
  }
  return counter.load();
}

bool VirtualOutputPlayedTo() {
  std::vector<PulseDevice> sinks;
  std::vector<uint32_t> played;
  if (!ListPulseSinks(sinks) || !ListPulseSinkInputSinks(played)) return true;
  const PulseDevice* output = FindPulseDevice(sinks, kVirtualOutputSink);
  if (!output) return true;
  return std::find(played.begin(), played.end(), output->index) != played.end();
}

}  // namespace vocilex::pulse
