#include "platform/pulse/virtual_card.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform/pulse/pulse_connection.h"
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

// PipeWire answers a module load before the module's device is listed: until it is, the
// next look would load the module again (a second "Vocilex Output" input), and a remapped
// source must not be made before its master is there.
bool WaitUntilListed(bool (*list)(std::vector<PulseDevice>&), const char* name) {
  for (int i = 0; i < 250; ++i) {
    std::vector<PulseDevice> devices;
    if (list(devices) && FindPulseDevice(devices, name)) return true;
    usleep(20000);
  }
  return false;
}

bool EnsurePair(const char* sink, const char* source, const char* description) {
  std::vector<PulseDevice> sinks, sources;
  if (!ListPulseSinks(sinks) || !ListPulseSources(sources)) return false;
  if (!FindPulseDevice(sinks, sink)) {
    if (LoadPulseModule("module-null-sink", NullSinkArguments(sink, description)) == PA_INVALID_INDEX) return false;
    if (!WaitUntilListed(ListPulseSinks, sink)) return false;
  }
  if (!FindPulseDevice(sources, source)) {
    if (LoadPulseModule("module-remap-source", RemapSourceArguments(source, sink, description)) == PA_INVALID_INDEX) {
      return false;
    }
    if (!WaitUntilListed(ListPulseSources, source)) return false;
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

namespace {

// Whether another program's running recording stream reads the virtual microphone; false when
// the server cannot be asked.
bool AskVirtualMicrophoneRecorded(bool& recorded) {
  std::vector<PulseDevice> sources;
  std::vector<PulseSourceOutput> outputs;
  if (!ListPulseSources(sources) || !ListPulseSourceOutputs(outputs)) return false;
  const PulseDevice* microphone = FindPulseDevice(sources, kVirtualMicrophoneSource);
  const std::string self = std::to_string(getpid());
  recorded = microphone && std::any_of(outputs.begin(), outputs.end(), [&](const PulseSourceOutput& output) {
               return output.source == microphone->index && !output.corked && output.processId != self;
             });
  return true;
}

// The answer, kept until the server reports a change of the recording streams or devices (or
// the connection is lost, which ends its reports): the on-air light reads it several times a
// second, and asking the server each time costs it and this process two round trips.
class RecordingWatch {
 public:
  RecordingWatch() {
    PulseConnection& connection = PulseConnection::Instance();
    connection.WatchRecordingStreams([this] { stale_.store(true); });
    connection.WatchSources([this] { stale_.store(true); });
  }

  bool Recorded() {
    const uint64_t losses = PulseConnection::Instance().Losses();
    if (losses_.exchange(losses) != losses) stale_.store(true);
    // Marked fresh before asking: a change reported meanwhile makes the next read ask again.
    if (stale_.exchange(false)) {
      bool recorded = false;
      if (AskVirtualMicrophoneRecorded(recorded)) {
        recorded_.store(recorded);
      } else {
        stale_.store(true);
        return false;
      }
    }
    return recorded_.load();
  }

 private:
  std::atomic<bool> stale_{true};
  std::atomic<bool> recorded_{false};
  std::atomic<uint64_t> losses_{0};
};

}  // namespace

uint32_t ReadVirtualMicrophoneActivity() {
  static std::atomic<uint32_t> counter{0};
  // Lives as long as the connection that reports to it.
  static RecordingWatch* watch = new RecordingWatch;
  return watch->Recorded() ? counter.fetch_add(1) + 1 : counter.load();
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
