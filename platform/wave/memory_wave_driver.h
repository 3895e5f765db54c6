#pragma once
// A wave driver in memory, for unit tests of the engine and the streams. The test plays
// the sound card: it finishes queued buffers when it likes (CompleteNext), reads what was
// played, lets devices vanish and makes calls fail. Thread-safe; not real-time safe (it
// takes a mutex), which does not matter in tests.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/wave/wave_driver.h"

namespace vocilex::wave {

class MemoryWaveDriver;

// The calls of a stream that a test can hold (see MemoryWaveDriver::Hold).
enum class HeldCall { Start, Write, Reset };

class MemoryWaveStream final : public WaveStream {
 public:
  MemoryWaveStream(MemoryWaveDriver* driver, Direction direction, std::string deviceId, const WaveFormat& format,
                   const WaveCallback& callback);
  ~MemoryWaveStream() override;

  WaveResult AddBuffer(WaveHeader* header) override;
  WaveResult Start() override;
  WaveResult Write(WaveHeader* header) override;
  WaveResult Reset() override;
  WaveResult Close() override;
  std::string DeviceId() const override { return deviceId_; }

  // --- the test's side ---
  // Input: fills the oldest queued buffer with up to its length of the given bytes and
  // hands it back. Output: the oldest written buffer has played; its bytes are appended
  // to Played(). False when nothing is queued.
  bool CompleteNext(const void* bytes = nullptr, size_t count = 0);
  size_t QueuedCount() const;
  std::vector<char> Played() const;
  bool Recording() const;
  int ResetCount() const;
  bool Closed() const;
  const WaveFormat& Format() const { return format_; }
  // The next Write/AddBuffer fails with this result (kWaveOk = no failure).
  void FailQueueing(WaveResult result);
  // Every Reset fails with this result until it is set back to kWaveOk.
  void FailReset(WaveResult result);
  // The device is gone: queueing fails with kWaveNoDriver from now on.
  void Vanish();

 private:
  friend class MemoryWaveDriver;
  WaveResult Queue(WaveHeader* header, Direction wanted);

  MemoryWaveDriver* driver_;
  std::string deviceId_;
  WaveFormat format_;
  mutable std::mutex mutex_;
  std::deque<WaveHeader*> queue_;
  std::vector<char> played_;
  bool recording_ = false;
  bool closed_ = false;
  bool vanished_ = false;
  int resetCount_ = 0;
  WaveResult queueFailure_ = kWaveOk;
  WaveResult resetFailure_ = kWaveOk;
};

class MemoryWaveDriver final : public WaveDriver {
 public:
  MemoryWaveDriver() = default;
  ~MemoryWaveDriver() override;

  // --- scripting ---
  void AddDevice(Direction direction, const std::string& name, const std::string& id = {});
  // Removes the device from the list; its open streams vanish.
  void RemoveDevice(Direction direction, const std::string& id);
  void SetDefaultIndex(Direction direction, int index);
  void FailNextOpen(WaveResult result);
  void FailSetDefault(WaveResult result);
  void SetMixer(const std::string& mixerId, const MixerState& state);
  MixerState Mixer(const std::string& mixerId) const;
  // The streams opened so far and not yet destroyed, oldest first.
  std::vector<MemoryWaveStream*> Streams(Direction direction) const;
  MemoryWaveStream* LastStream(Direction direction) const;
  // The streams of a device not yet closed. Safe while another thread closes and destroys
  // them, unlike a look through Streams().
  size_t OpenStreamsOn(Direction direction, const std::string& id) const;
  // Each open stream of a device completes its oldest queued buffer, as CompleteNext does;
  // how many did. Safe while another thread closes and destroys those streams.
  size_t CompleteNextOn(Direction direction, const std::string& id, const void* bytes = nullptr, size_t count = 0);
  // Every open stream of a direction completes all it has queued. Safe while another thread
  // closes and destroys streams.
  void CompleteAllQueued(Direction direction);
  int SetDefaultCalls() const;
  // How often any mixer's state was read.
  int MixerReads() const;
  // A sound server answers after round trips: from now on, that call on a stream of the device
  // does its work (the start starts, the write queues, the reset hands the buffers back) and
  // then returns only after Release. WaitUntilHeld: true once such a call is waiting (false
  // after 5 s).
  void Hold(HeldCall call, Direction direction, const std::string& id);
  bool WaitUntilHeld();
  void Release();

  // --- WaveDriver ---
  WaveResult ListDevices(Direction direction, std::vector<WaveDeviceInfo>& devices, int& defaultIndex) override;
  WaveResult SetDefaultDevice(Direction direction, const std::string& id) override;
  WaveResult Open(Direction direction, int device, const WaveFormat& format, const WaveCallback& callback,
                  std::unique_ptr<WaveStream>& stream) override;
  WaveResult MixerOf(Direction direction, const std::string& deviceId, std::string& mixerId) override;
  WaveResult GetMixerState(const std::string& mixerId, MixerState& state) override;
  WaveResult SetMixerVolume(const std::string& mixerId, uint32_t volume) override;
  WaveResult SelectMixerSource(const std::string& mixerId, int index) override;
  uint64_t WatchMixer(const std::string& mixerId, std::function<void()> onChange) override;
  void UnwatchMixer(uint64_t token) override;

 private:
  friend class MemoryWaveStream;
  struct DeviceList {
    std::vector<WaveDeviceInfo> devices;
    int defaultIndex = -1;
  };
  DeviceList& List(Direction direction) { return direction == Direction::Input ? inputs_ : outputs_; }
  void Forget(MemoryWaveStream* stream);
  void NotifyMixer(const std::string& mixerId);
  // Called by a stream at the end of a call's work, outside the stream's mutex; waits while
  // that call is held on its device.
  void HoldCallOf(HeldCall call, const MemoryWaveStream* stream);

  mutable std::mutex mutex_;
  DeviceList inputs_, outputs_;
  std::vector<MemoryWaveStream*> streams_;
  std::map<std::string, MixerState> mixers_;
  std::map<uint64_t, std::pair<std::string, std::function<void()>>> watchers_;
  uint64_t nextToken_ = 1;
  WaveResult openFailure_ = kWaveOk;
  WaveResult setDefaultFailure_ = kWaveOk;
  int setDefaultCalls_ = 0;
  int mixerReads_ = 0;
  std::mutex holdMutex_;
  std::condition_variable holdChanged_;
  bool holding_ = false;
  HeldCall heldCall_ = HeldCall::Reset;
  Direction holdDirection_ = Direction::Output;
  std::string holdDevice_;
  bool callHeld_ = false;
};

}  // namespace vocilex::wave
