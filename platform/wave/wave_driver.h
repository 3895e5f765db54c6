#pragma once
// The wave driver: what the engine's streams, mixers and device lists need from the sound
// system, with the semantics they were written against.
//
// - Devices are numbered per direction by the order of the last ListDevices call; Open
//   takes such a number. Names are what the user sees; ids are the sound server's names.
// - A stream owns no memory: the caller prepares headers on it, queues them (AddBuffer
//   for input, Write for output) and gets each one back marked done, in queue order,
//   followed by a notification (its event is set, or in thread mode a message is posted).
// - Reset stops the stream and hands back every queued buffer (marked done, one
//   notification). Close refuses while buffers are queued (kWaveStillPlaying).
// - A device that vanishes makes further queueing fail with kWaveNoDriver.
//
// Implementations: the sound server driver (platform/pulse) and MemoryWaveDriver, a
// scriptable driver for unit tests.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wave/wave_event.h"
#include "platform/wave/wave_types.h"

namespace vocilex::wave {

// Receiver of thread-mode messages (kMsgInputData, kMsgOutputDone). Post is called on the
// driver's thread and must not block for long.
class WaveMessageSink {
 public:
  virtual ~WaveMessageSink() = default;
  virtual void Post(uint32_t message, WaveHeader* header) = 0;
};

// How a stream tells its owner that buffers came back: exactly one of the two is set.
struct WaveCallback {
  WaveEvent* event = nullptr;
  WaveMessageSink* sink = nullptr;
};

class WaveStream {
 public:
  WaveStream(Direction direction, const WaveCallback& callback) : direction_(direction), callback_(callback) {}
  virtual ~WaveStream() = default;
  WaveStream(const WaveStream&) = delete;
  WaveStream& operator=(const WaveStream&) = delete;

  Direction GetDirection() const { return direction_; }

  WaveResult Prepare(WaveHeader* header);
  WaveResult Unprepare(WaveHeader* header);  // kWaveStillPlaying while queued

  // Input: queue an empty buffer; Start begins recording into the queued buffers.
  virtual WaveResult AddBuffer(WaveHeader* header) = 0;
  virtual WaveResult Start() = 0;
  // Output: queue a filled buffer for playing; playing starts with the first one.
  virtual WaveResult Write(WaveHeader* header) = 0;
  // Stops and hands back every queued buffer.
  virtual WaveResult Reset() = 0;
  // Releases the device; kWaveStillPlaying while buffers are queued (reset first).
  virtual WaveResult Close() = 0;

  // The sound server's name of the device this stream runs on.
  virtual std::string DeviceId() const = 0;
  // True once the stream's device has gone away (the stream failed); a lost stream stays lost
  // until it is closed and opened again. Any thread.
  virtual bool DeviceLost() const { return false; }

  // Playback: how often the device ran out of data so far (a gap the listener hears);
  // 0 where the driver cannot tell. Real-time safe.
  virtual uint32_t Underflows() const { return 0; }

 protected:
  // Checks shared by AddBuffer and Write: a prepared header that is not already queued.
  WaveResult CheckQueueable(const WaveHeader* header, Direction wanted) const;
  // Marks the header queued (clears done).
  static void MarkQueued(WaveHeader* header);
  // Marks the header done and notifies the owner. Driver thread.
  void Complete(WaveHeader* header);
  // After a reset: one notification, so the owner collects what came back.
  void NotifyOwner();

 private:
  Direction direction_;
  WaveCallback callback_;
};

struct WaveDeviceInfo {
  std::string name;  // description shown to the user
  std::string id;    // the sound server's name
};

// The recording side of a device: its volume and its selectable sources (ports).
struct MixerState {
  std::string lineName;              // the device's description
  std::vector<std::string> sources;  // selectable sources in the server's order
  int selected = -1;                 // index into sources, -1 none
  bool hasVolume = false;
  uint32_t volume = 0;                      // 0 .. 65535
  std::vector<std::string> sourceIds = {};  // the server's names of the sources ("analog-input-mic"); may be empty
};

class WaveDriver {
 public:
  virtual ~WaveDriver() = default;

  // Lists the devices of one direction (recording devices never include monitors of
  // playback devices) and renumbers them for Open; defaultIndex is -1 when unknown.
  virtual WaveResult ListDevices(Direction direction, std::vector<WaveDeviceInfo>& devices, int& defaultIndex) = 0;
  virtual WaveResult SetDefaultDevice(Direction direction, const std::string& id) = 0;

  virtual WaveResult Open(Direction direction, int device, const WaveFormat& format, const WaveCallback& callback,
                          std::unique_ptr<WaveStream>& stream) = 0;

  // The mixer of a device (by its id) is the recording side that belongs to it.
  virtual WaveResult MixerOf(Direction direction, const std::string& deviceId, std::string& mixerId) = 0;
  virtual WaveResult GetMixerState(const std::string& mixerId, MixerState& state) = 0;
  virtual WaveResult SetMixerVolume(const std::string& mixerId, uint32_t volume) = 0;
  virtual WaveResult SelectMixerSource(const std::string& mixerId, int index) = 0;
  // Calls onChange (on the driver's thread) whenever the mixer changes, until
  // UnwatchMixer with the returned token. 0 = failed.
  virtual uint64_t WatchMixer(const std::string& mixerId, std::function<void()> onChange) = 0;
  virtual void UnwatchMixer(uint64_t token) = 0;
};

}  // namespace vocilex::wave
