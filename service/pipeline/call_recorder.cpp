#include "service/pipeline/call_recorder.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "audio/base/log.h"
#include "audio/codec/sample_mix.h"
#include "audio/codec/wav_writer.h"

namespace vocilex {

namespace {
// How often the drain thread empties the ring while a recording runs; far below what the
// ring holds.
constexpr auto kDrainPeriod = std::chrono::milliseconds(50);
}  // namespace

CallRecorder::CallRecorder(std::atomic<bool>& recording, size_t ringBytes)
    : recording_(recording), ring_(ringBytes), drainThread_(&CallRecorder::DrainLoop, this) {}

CallRecorder::~CallRecorder() {
  {
    std::lock_guard lock(wakeLock_);
    stopping_ = true;
  }
  wakeUp_.notify_one();
  drainThread_.join();
}

void CallRecorder::Start() {
  starts_.fetch_add(1);
  recording_ = true;
  Wake();
}

void CallRecorder::Stop() { recording_ = false; }

bool CallRecorder::Save(const std::string& path) {
  recording_ = false;
  WaitForEngineStep();
  std::lock_guard lock(drainLock_);
  DrainLocked();
  if (path.empty()) {
    recorded_.Clear();
    incomingQueue_.Clear();
    return false;
  }
  SampleBuffer joined;
  recorded_.Concat(joined);
  // A call holds other people's voices too: the file is its owner's alone.
  const bool written = ACSaveBufferToWav(joined, path, WavReaders::kOwnerOnly);
  // A recording that could not be written is kept: the user can still save it elsewhere.
  if (written) {
    recorded_.Clear();
    incomingQueue_.Clear();
  }
  return written;
}

uint32_t CallRecorder::Samples() {
  std::lock_guard lock(drainLock_);
  DrainLocked();
  return recorded_.Total();
}

// The flag is raised before `recording_` is read (both sequentially consistent), so Save,
// which clears `recording_` and then waits for the flag to fall, never misses a block that
// read the old value.
void CallRecorder::AddIncoming(const int16_t* samples, uint32_t count) {
  engineStep_.store(true);
  if (recording_.load() && count > 0) {
    RecordRing::Header header;
    header.samples = count;
    header.kind = kIncoming;
    Push(header, samples);
  }
  engineStep_.store(false, std::memory_order_release);
}

void CallRecorder::AddOutgoing(const int16_t* samples, uint32_t count, uint8_t minVol) {
  engineStep_.store(true);
  if (recording_.load() && count > 0) {
    const uint32_t starts = starts_.load(std::memory_order_relaxed);
    RecordRing::Header header;
    header.samples = count;
    header.kind = kOutgoing;
    header.flags = starts != startsSeen_ ? kSkipQuietAgain : 0;
    header.minVol = minVol;
    // A dropped block carries the restart on to the next one.
    if (Push(header, samples)) startsSeen_ = starts;
  }
  engineStep_.store(false, std::memory_order_release);
}

bool CallRecorder::Push(const RecordRing::Header& header, const int16_t* samples) {
  if (ring_.Push(header, samples)) return true;
  dropped_.fetch_add(1, std::memory_order_relaxed);
  return false;
}

void CallRecorder::WaitForEngineStep() const {
  while (engineStep_.load()) std::this_thread::yield();
}

void CallRecorder::DrainLocked() {
  RecordRing::Header header;
  while (ring_.Pop(header, recordSamples_)) {
    if (header.kind == kIncoming) {
      incomingQueue_.Add(recordSamples_.data(), header.samples);
    } else {
      ApplyOutgoing(header);
    }
  }
  LogDropsLocked();
}

// One block of the user's side: mixed with as much of the queued chat sound (missing sound
// stays silent, surplus waits for the next block), then appended from its first sample above
// the quiet threshold while a quiet start is being skipped.
void CallRecorder::ApplyOutgoing(const RecordRing::Header& header) {
  const uint32_t k = header.samples;
  if (header.flags & kSkipQuietAgain) skipLeadingQuiet_ = true;
  mix_.assign(k, 0);
  incomingQueue_.Read(mix_.data(), k);
  MixAddSaturated(mix_.data(), recordSamples_.data(), k);

  uint32_t first = 0;
  if (skipLeadingQuiet_) {
    const int threshold = header.minVol * 327;
    while (first < k && std::abs(static_cast<int>(mix_[first])) <= threshold) ++first;
    if (first < k) skipLeadingQuiet_ = false;
  }
  if (first < k) recorded_.Append(mix_.data() + first, k - first);
}

void CallRecorder::LogDropsLocked() {
  const uint64_t dropped = dropped_.load(std::memory_order_relaxed);
  if (dropped == droppedLogged_) return;
  LogWarning("Recording: %llu blocks dropped, the recording buffer was full",
             static_cast<unsigned long long>(dropped - droppedLogged_));
  droppedLogged_ = dropped;
}

void CallRecorder::Wake() {
  {
    std::lock_guard lock(wakeLock_);
    woken_ = true;
  }
  wakeUp_.notify_one();
}

// Idle until a recording starts; then drains every period until the recording has stopped and
// the ring is empty.
void CallRecorder::DrainLoop() {
  bool idle = true;
  for (;;) {
    {
      std::unique_lock lock(wakeLock_);
      if (idle) {
        wakeUp_.wait(lock, [&] { return stopping_ || woken_; });
      } else {
        wakeUp_.wait_for(lock, kDrainPeriod, [&] { return stopping_; });
      }
      if (stopping_) return;
      woken_ = false;
    }
    {
      std::lock_guard lock(drainLock_);
      DrainLocked();
    }
    idle = !recording_.load() && ring_.Empty();
  }
}

}  // namespace vocilex
