/*
 * Simulates wave devices and mixers in memory, with a test finishing the buffers instead of a
 * sound card. The driver opens streams, gives their ownership to the caller and keeps plain
 * pointers to them until their destructors call Forget. Queued headers wait in a stream until
 * CompleteNext or Reset hands them back through Complete. Each stream guards its state with its
 * own mutex, and the driver guards its lists with another; where both are needed, the driver's is
 * taken first. Held calls use a third mutex, so a waiting call blocks neither of the others.
 */
#include "platform/wave/memory_wave_driver.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace vocilex::wave {

MemoryWaveStream::MemoryWaveStream(MemoryWaveDriver* driver, Direction direction, std::string deviceId,
                                   const WaveFormat& format, const WaveCallback& callback)
    : WaveStream(direction, callback), driver_(driver), deviceId_(std::move(deviceId)), format_(format) {}

// The driver must outlive its streams, since this calls it through a plain pointer. Forget waits
// for the driver's mutex, so a stream cannot go away while the driver is walking its list.
MemoryWaveStream::~MemoryWaveStream() { driver_->Forget(this); }

WaveResult MemoryWaveStream::Queue(WaveHeader* header, Direction wanted) {
  std::lock_guard lock(mutex_);
  if (closed_) return kWaveInvalidHandle;
  if (vanished_) return kWaveNoDriver;
  // A scripted failure is used up by the first call that gets this far; a closed or vanished
  // stream returns earlier and leaves it pending.
  if (queueFailure_ != kWaveOk) {
    const WaveResult failure = queueFailure_;
    queueFailure_ = kWaveOk;
    return failure;
  }
  if (const WaveResult check = CheckQueueable(header, wanted); check != kWaveOk) return check;
  // A reused header must not carry the count of its last recording; CompleteNext sets a new one
  // for input.
  header->bytesRecorded.store(0, std::memory_order_relaxed);
  MarkQueued(header);
  queue_.push_back(header);
  return kWaveOk;
}

WaveResult MemoryWaveStream::AddBuffer(WaveHeader* header) { return Queue(header, Direction::Input); }

WaveResult MemoryWaveStream::Write(WaveHeader* header) {
  const WaveResult result = Queue(header, Direction::Output);
  // Queue has released the stream's mutex by now, so the test can complete this buffer while Write
  // is still waiting. A failed write is not held.
  if (result == kWaveOk) driver_->HoldCallOf(HeldCall::Write, this);
  return result;
}

WaveResult MemoryWaveStream::Start() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kWaveInvalidHandle;
    if (vanished_) return kWaveNoDriver;
    // Only a flag for Recording(): CompleteNext does not check it, so a test can fill buffers of a
    // stream that was not started.
    recording_ = true;
  }
  driver_->HoldCallOf(HeldCall::Start, this);
  return kWaveOk;
}

WaveResult MemoryWaveStream::Reset() {
  std::deque<WaveHeader*> returned;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kWaveInvalidHandle;
    // Counted before the scripted failure, so failed resets show up in ResetCount() too. Such a
    // failure leaves the queue and the recording flag as they were.
    ++resetCount_;
    if (resetFailure_ != kWaveOk) return resetFailure_;
    recording_ = false;
    // Taking the whole queue under the lock lets the headers be completed after it is released,
    // oldest first, so code reacting to them can call this stream again without deadlock.
    returned.swap(queue_);
  }
  for (WaveHeader* header : returned) Complete(header);
  NotifyOwner();
  driver_->HoldCallOf(HeldCall::Reset, this);
  return kWaveOk;
}

WaveResult MemoryWaveStream::Close() {
  std::lock_guard lock(mutex_);
  if (closed_) return kWaveInvalidHandle;
  // Headers still queued belong to the caller, so Reset or completion has to empty the queue
  // before a close succeeds.
  if (!queue_.empty()) return kWaveStillPlaying;
  closed_ = true;
  return kWaveOk;
}

bool MemoryWaveStream::CompleteNext(const void* bytes, size_t count) {
  WaveHeader* header;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    header = queue_.front();
    queue_.pop_front();
    if (GetDirection() == Direction::Input) {
      // With 100 bytes given and a buffer of 64, 64 are copied and reported; the rest is dropped.
      // With null bytes the data stays untouched, but the count is still reported.
      const size_t n = std::min<size_t>(count, header->bufferLength);
      if (bytes && n) std::memcpy(header->data, bytes, n);
      header->bytesRecorded.store(static_cast<uint32_t>(n), std::memory_order_relaxed);
    } else {
      // Output ignores the arguments and takes the full buffer length. The copy must come before
      // Complete, after which the owner may reuse the buffer.
      played_.insert(played_.end(), header->data, header->data + header->bufferLength);
    }
  }
  Complete(header);
  return true;
}

size_t MemoryWaveStream::QueuedCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

std::vector<char> MemoryWaveStream::Played() const {
  std::lock_guard lock(mutex_);
  return played_;
}

bool MemoryWaveStream::Recording() const {
  std::lock_guard lock(mutex_);
  return recording_;
}

int MemoryWaveStream::ResetCount() const {
  std::lock_guard lock(mutex_);
  return resetCount_;
}

bool MemoryWaveStream::Closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

void MemoryWaveStream::FailQueueing(WaveResult result) {
  std::lock_guard lock(mutex_);
  queueFailure_ = result;
}

void MemoryWaveStream::FailReset(WaveResult result) {
  std::lock_guard lock(mutex_);
  resetFailure_ = result;
}

// Queueing and Start check this flag, while Reset, Close and CompleteNext do not, so the owner can
// still get its buffers back and close the stream.
void MemoryWaveStream::Vanish() {
  std::lock_guard lock(mutex_);
  vanished_ = true;
}

MemoryWaveDriver::~MemoryWaveDriver() = default;

void MemoryWaveDriver::AddDevice(Direction direction, const std::string& name, const std::string& id) {
  std::lock_guard lock(mutex_);
  DeviceList& list = List(direction);
  list.devices.push_back({name, id.empty() ? name : id});
  // The first device added becomes the default, as the index starts at -1.
  if (list.defaultIndex < 0) list.defaultIndex = 0;
}

void MemoryWaveDriver::RemoveDevice(Direction direction, const std::string& id) {
  std::vector<MemoryWaveStream*> gone;
  {
    std::lock_guard lock(mutex_);
    DeviceList& list = List(direction);
    std::erase_if(list.devices, [&](const WaveDeviceInfo& d) { return d.id == id; });
    // With three devices and default 2, removing one leaves size 2, so the index falls back to 0;
    // an empty list gives -1.
    if (list.defaultIndex >= static_cast<int>(list.devices.size())) {
      list.defaultIndex = list.devices.empty() ? -1 : 0;
    }
    for (MemoryWaveStream* s : streams_) {
      if (s->GetDirection() == direction && s->DeviceId() == id) gone.push_back(s);
    }
    // Done under the driver's mutex, so none of the collected streams can be destroyed before it
    // is marked.
    for (MemoryWaveStream* s : gone) s->Vanish();
  }
}

void MemoryWaveDriver::SetDefaultIndex(Direction direction, int index) {
  std::lock_guard lock(mutex_);
  List(direction).defaultIndex = index;
}

void MemoryWaveDriver::FailNextOpen(WaveResult result) {
  std::lock_guard lock(mutex_);
  openFailure_ = result;
}

// Stays in force until set back to kWaveOk, unlike FailNextOpen, which affects one call.
void MemoryWaveDriver::FailSetDefault(WaveResult result) {
  std::lock_guard lock(mutex_);
  setDefaultFailure_ = result;
}

void MemoryWaveDriver::SetMixer(const std::string& mixerId, const MixerState& state) {
  {
    std::lock_guard lock(mutex_);
    mixers_[mixerId] = state;
  }
  // Called after the lock is released, because NotifyMixer takes the same non-recursive mutex.
  NotifyMixer(mixerId);
}

MixerState MemoryWaveDriver::Mixer(const std::string& mixerId) const {
  std::lock_guard lock(mutex_);
  auto it = mixers_.find(mixerId);
  return it == mixers_.end() ? MixerState{} : it->second;
}

// The pointers are a snapshot and own nothing; the lock protects them only until this returns.
std::vector<MemoryWaveStream*> MemoryWaveDriver::Streams(Direction direction) const {
  std::lock_guard lock(mutex_);
  std::vector<MemoryWaveStream*> result;
  for (MemoryWaveStream* s : streams_) {
    if (s->GetDirection() == direction) result.push_back(s);
  }
  return result;
}

MemoryWaveStream* MemoryWaveDriver::LastStream(Direction direction) const {
  auto all = Streams(direction);
  return all.empty() ? nullptr : all.back();
}

size_t MemoryWaveDriver::OpenStreamsOn(Direction direction, const std::string& id) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(streams_.begin(), streams_.end(), [&](MemoryWaveStream* s) {
    return s->GetDirection() == direction && s->DeviceId() == id && !s->Closed();
  }));
}

size_t MemoryWaveDriver::CompleteNextOn(Direction direction, const std::string& id, const void* bytes, size_t count) {
  // A stream is destroyed only after it left the list (Forget), which waits for this lock.
  std::lock_guard lock(mutex_);
  size_t completed = 0;
  for (MemoryWaveStream* s : streams_) {
    // CompleteNext comes last in the condition, so only matching open streams give up a buffer.
    // Each gets the same bytes, and one with an empty queue is not counted.
    if (s->GetDirection() == direction && s->DeviceId() == id && !s->Closed() && s->CompleteNext(bytes, count)) {
      ++completed;
    }
  }
  return completed;
}

void MemoryWaveDriver::CompleteAllQueued(Direction direction) {
  std::lock_guard lock(mutex_);
  for (MemoryWaveStream* s : streams_) {
    if (s->GetDirection() != direction || s->Closed()) continue;
    // Without arguments, input buffers come back with 0 bytes recorded. The loop also takes
    // buffers that are queued while it runs.
    while (s->CompleteNext()) {
    }
  }
}

int MemoryWaveDriver::MixerReads() const {
  std::lock_guard lock(mutex_);
  return mixerReads_;
}

int MemoryWaveDriver::SetDefaultCalls() const {
  std::lock_guard lock(mutex_);
  return setDefaultCalls_;
}

WaveResult MemoryWaveDriver::ListDevices(Direction direction, std::vector<WaveDeviceInfo>& devices, int& defaultIndex) {
  std::lock_guard lock(mutex_);
  devices = List(direction).devices;
  defaultIndex = List(direction).defaultIndex;
  return kWaveOk;
}

WaveResult MemoryWaveDriver::SetDefaultDevice(Direction direction, const std::string& id) {
  std::lock_guard lock(mutex_);
  // Counted first, so attempts that fail are included.
  ++setDefaultCalls_;
  if (setDefaultFailure_ != kWaveOk) return setDefaultFailure_;
  DeviceList& list = List(direction);
  for (size_t i = 0; i < list.devices.size(); ++i) {
    if (list.devices[i].id == id) {
      list.defaultIndex = static_cast<int>(i);
      return kWaveOk;
    }
  }
  return kWaveBadDeviceId;
}

WaveResult MemoryWaveDriver::Open(Direction direction, int device, const WaveFormat& format,
                                  const WaveCallback& callback, std::unique_ptr<WaveStream>& stream) {
  std::lock_guard lock(mutex_);
  // Checked before the arguments, so even an open with a bad device index uses up the scripted
  // failure.
  if (openFailure_ != kWaveOk) {
    const WaveResult failure = openFailure_;
    openFailure_ = kWaveOk;
    return failure;
  }
  DeviceList& list = List(direction);
  if (device < 0 || device >= static_cast<int>(list.devices.size())) return kWaveBadDeviceId;
  if (format.rate == 0 || format.channels == 0 || format.bits == 0) return kWaveInvalidParam;
  // The stream keeps the device's id, not its index, so it still matches its device after the list
  // changes.
  auto created = std::make_unique<MemoryWaveStream>(this, direction, list.devices[device].id, format, callback);
  streams_.push_back(created.get());
  stream = std::move(created);
  if (callback.event) callback.event->Set();  // the driver's open notice
  return kWaveOk;
}

void MemoryWaveDriver::Forget(MemoryWaveStream* stream) {
  std::lock_guard lock(mutex_);
  std::erase(streams_, stream);
}

// A mixer has the same id as its device, so a device has one only after SetMixer was called with
// that id. The direction plays no part.
WaveResult MemoryWaveDriver::MixerOf(Direction, const std::string& deviceId, std::string& mixerId) {
  std::lock_guard lock(mutex_);
  if (!mixers_.count(deviceId)) return kWaveBadDeviceId;
  mixerId = deviceId;
  return kWaveOk;
}

WaveResult MemoryWaveDriver::GetMixerState(const std::string& mixerId, MixerState& state) {
  std::lock_guard lock(mutex_);
  ++mixerReads_;
  auto it = mixers_.find(mixerId);
  if (it == mixers_.end()) return kWaveNoDriver;
  state = it->second;
  return kWaveOk;
}

WaveResult MemoryWaveDriver::SetMixerVolume(const std::string& mixerId, uint32_t volume) {
  {
    std::lock_guard lock(mutex_);
    auto it = mixers_.find(mixerId);
    if (it == mixers_.end()) return kWaveNoDriver;
    // Volumes run from 0 to 65535; 65536 is refused, not clamped.
    if (!it->second.hasVolume || volume > 65535) return kWaveInvalidParam;
    it->second.volume = volume;
  }
  NotifyMixer(mixerId);
  return kWaveOk;
}

WaveResult MemoryWaveDriver::SelectMixerSource(const std::string& mixerId, int index) {
  {
    std::lock_guard lock(mutex_);
    auto it = mixers_.find(mixerId);
    if (it == mixers_.end()) return kWaveNoDriver;
    if (index < 0 || index >= static_cast<int>(it->second.sources.size())) return kWaveInvalidParam;
    it->second.selected = index;
  }
  NotifyMixer(mixerId);
  return kWaveOk;
}

uint64_t MemoryWaveDriver::WatchMixer(const std::string& mixerId, std::function<void()> onChange) {
  std::lock_guard lock(mutex_);
  // Tokens count up from 1, so 0 is not handed out and can mean "no watch" to a caller.
  const uint64_t token = nextToken_++;
  watchers_[token] = {mixerId, std::move(onChange)};
  return token;
}

void MemoryWaveDriver::UnwatchMixer(uint64_t token) {
  std::lock_guard lock(mutex_);
  watchers_.erase(token);
}

// Copies the matching callbacks under the lock and runs them without it, so a callback can read
// the mixer or unwatch itself. A callback already copied still runs if it is unwatched meanwhile.
void MemoryWaveDriver::NotifyMixer(const std::string& mixerId) {
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard lock(mutex_);
    for (auto& [token, watcher] : watchers_) {
      if (watcher.first == mixerId) calls.push_back(watcher.second);
    }
  }
  for (auto& call : calls) call();
}

// There is one hold at a time: a second call replaces the first one's settings.
void MemoryWaveDriver::Hold(HeldCall call, Direction direction, const std::string& id) {
  std::lock_guard lock(holdMutex_);
  holding_ = true;
  heldCall_ = call;
  holdDirection_ = direction;
  holdDevice_ = id;
}

bool MemoryWaveDriver::WaitUntilHeld() {
  std::unique_lock lock(holdMutex_);
  return holdChanged_.wait_for(lock, std::chrono::seconds(5), [&] { return callHeld_; });
}

void MemoryWaveDriver::Release() {
  std::lock_guard lock(holdMutex_);
  holding_ = false;
  holdChanged_.notify_all();
}

void MemoryWaveDriver::HoldCallOf(HeldCall call, const MemoryWaveStream* stream) {
  std::unique_lock lock(holdMutex_);
  // Direction and device id do not change after construction, so they are read without the
  // stream's mutex.
  if (!holding_ || call != heldCall_ || stream->GetDirection() != holdDirection_ || stream->DeviceId() != holdDevice_) {
    return;
  }
  callHeld_ = true;
  // WaitUntilHeld and held calls wait on the same condition variable, so every waiter is woken and
  // checks its own condition.
  holdChanged_.notify_all();
  // Waiting gives up holdMutex_, which lets Release get in and clear holding_.
  holdChanged_.wait(lock, [&] { return !holding_; });
  callHeld_ = false;
}

}  // namespace vocilex::wave
