#include "audio/engine/pa_stream.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "audio/base/log.h"
#include "audio/engine/port_audio.h"
#include "audio/engine/wave_driver_select.h"

namespace vocilex {
namespace {

const char* KindName(uint32_t type) { return type == kPaStreamInput ? "input" : "output"; }

// The ring sizes the driver supports; more makes no sense for a voice path.
constexpr uint32_t kMaxBufferCount = 256;
constexpr uint64_t kMaxBufferBytes = 16u << 20;
// All buffers of one stream together: minutes of audio, far beyond any voice path, but a
// bound that keeps a hostile setting from claiming gigabytes.
constexpr uint64_t kMaxRingBytes = 64u << 20;

// Checks what _Open is asked for before anything is sized from it (the numbers may come
// from a configuration file). Computed in 64 bits, so that nothing wraps.
bool SaneStreamFormat(uint32_t bits, uint32_t rate, uint32_t bufferMs, uint32_t bufferCount) {
  if (bits == 0 || bits > 32 || bufferCount == 0 || bufferCount > kMaxBufferCount) return false;
  const uint64_t samples = static_cast<uint64_t>(bufferMs) * rate / 1000u;
  const uint64_t bytes = samples * ((bits + 7u) / 8u);
  return samples > 0 && bytes <= kMaxBufferBytes && bytes * bufferCount <= kMaxRingBytes;
}

}  // namespace

uint32_t MsToSamples(uint32_t ms, uint32_t rate) {
  return static_cast<uint32_t>(static_cast<uint64_t>(ms) * rate / 1000u);
}

uint32_t SamplesToMs(uint32_t samples, uint32_t rate) {
  return rate ? static_cast<uint32_t>(static_cast<uint64_t>(samples) * 1000u / rate) : 0;
}

PaStream::PaStream() = default;

PaStream::~PaStream() { _Close(type_); }

void PaStream::SetFormat(int device, uint32_t bits, uint32_t rate, uint32_t bufferMs, uint32_t bufferCount) {
  device_ = device;
  bits_ = static_cast<uint8_t>((bits + 7u) / 8u * 8u);
  const uint32_t bytesPerSample = bits_ / 8u;
  bufferMs_ = bufferMs;
  bufferCount_ = bufferCount;
  bufferSamples_ = MsToSamples(bufferMs, rate);
  bufferBytes_ = bufferSamples_ * bytesPerSample;
  format_ = {1, 1, rate, rate * bytesPerSample, static_cast<uint16_t>(bytesPerSample), bits_};
}

int PaStream::AllocBuffer(wave::WaveHeader& header, uint32_t type, uint32_t index, uint32_t bytes) {
  std::unique_ptr<char[]> data(new (std::nothrow) char[bytes]());
  std::unique_ptr<PaBufferInfo> info(new (std::nothrow) PaBufferInfo);
  if (!data || !info) return kPaNoMemory;
  info->type = type;
  info->stream = this;
  info->index = index;
  info->size = bytes;
  info->data = data.get();
  header.data = data.get();
  header.bufferLength = bytes;
  header.user = info.get();
  memory_.push_back(std::move(data));
  infos_.push_back(std::move(info));
  return kPaSuccess;
}

int PaStream::_Open(uint32_t type, int device, uint32_t bits, uint32_t rate, uint32_t bufferMs, uint32_t bufferCount,
                    PortAudio* engine) {
  const char* kind = KindName(type);
  LogEnter("PaStream::_Open",
           "streamType=%s nDev=%d, bitPerSample=%u, sampleRate=%u, sizeofBuferMs=%u, numberOfBufers=%u", kind, device,
           bits, rate, bufferMs, bufferCount);
  _Close(type);
  int error = kPaSuccess;
  if (device == kPaNoDevice) {
    LogWarning("Sound card not defined");
    error = kPaInvalidParam;
  } else if (!engine || !engine->IsRunning()) {
    error = kPaInvalidParam;
  } else if (!SaneStreamFormat(bits, rate, bufferMs, bufferCount)) {
    error = kPaInvalidParam;
  } else {
    if (engine->GetMode() == kPaEventMode) {
      event_ = std::make_unique<wave::WaveEvent>();
      if (!event_->Valid()) {
        event_.reset();
        LogLeave("PaStream::_Open", "%s", PaErrorText(kPaOpenError).c_str());
        return kPaOpenError;
      }
    }
    SetFormat(device, bits, rate, bufferMs, bufferCount);
    const uint32_t bytesPerSample = bits_ / 8u;
    wave::WaveFormat format{rate, 1, bits_, bufferBytes_};
    if (type == kPaStreamOutput) {
      format.blockBytes = std::min(bufferBytes_, MsToSamples(kServerPlaybackMs, rate) * bytesPerSample);
    }
    const wave::Direction direction = type == kPaStreamInput ? wave::Direction::Input : wave::Direction::Output;
    const wave::WaveResult opened =
        CurrentWaveDriver().Open(direction, device, format, engine->CallbackFor(this), handle_);
    if (opened != wave::kWaveOk) {
      LogError("waveOpen(%s) == %u", kind, static_cast<unsigned>(opened));
      error = kPaOpenError;
    } else {
      if (event_) event_->Reset();  // the open notice is not a buffer
      headers_.reset(new (std::nothrow) wave::WaveHeader[bufferCount]);
      if (!headers_) error = kPaNoMemory;
      for (uint32_t i = 0; error == kPaSuccess && i < bufferCount; ++i) {
        error = AllocBuffer(headers_[i], type, i, bufferBytes_);
        if (error != kPaSuccess) break;
        const wave::WaveResult prepared = handle_->Prepare(&headers_[i]);
        if (prepared != wave::kWaveOk) {
          LogError("wavePrepareHeader(%s) == %u", kind, static_cast<unsigned>(prepared));
          error = kPaBufferError;
        }
      }
    }
  }
  if (error != kPaSuccess) {
    LogError("Open %s stream error: %s", kind, PaErrorText(error).c_str());
    type_ = type;
    _Close(type);
    dispatchIndex_ = 0;
    LogLeave("PaStream::_Open", "%s", PaErrorText(error).c_str());
    return error;
  }
  type_ = type;
  dispatchIndex_ = 0;
  LogLeave("PaStream::_Open", "%s", PaErrorText(kPaSuccess).c_str());
  return kPaSuccess;
}

void PaStream::WaitBuffersReturned() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBufferReturnTimeoutMs);
  for (;;) {
    if (!AnyBufferInDriver()) return;
    // Closed from inside a callback, the engine thread would wait for itself.
    const bool nobodyToReturnThem = !engine_ || engine_->ThreadEnded() || engine_->OnEngineThread();
    if (nobodyToReturnThem || std::chrono::steady_clock::now() >= deadline) {
      // The engine thread is gone or stuck: take the buffers back here. The driver has
      // handed back what it finished with; a reset returns the rest.
      if (!nobodyToReturnThem) {
        LogWarning("%s stream: buffers did not come back within %d ms", KindName(type_), kBufferReturnTimeoutMs);
      }
      std::lock_guard lock(lock_);
      started_ = false;
      bool queued = false;
      for (uint32_t i = 0; headers_ && i < bufferCount_; ++i) queued = queued || headers_[i].IsInQueue();
      if (queued && handle_) handle_->Reset();
      MarkAllBuffersReturned();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool PaStream::_Close(uint32_t type) {
  if (!handle_) return true;
  const char* kind = KindName(type);
  LogEnter("PaStream::_Close", "%s", kind);
  // Closing a running stream (reopening it) stops it first, so its buffers come back.
  bool wasStarted = false;
  {
    std::lock_guard lock(lock_);
    wasStarted = IsStarted();
    started_ = false;
  }
  if (wasStarted) ResetHandle();
  WaitBuffersReturned();
  if (engine_) engine_->RemoveStream(this);

  for (uint32_t i = 0; headers_ && i < bufferCount_; ++i) {
    wave::WaveResult result = handle_->Unprepare(&headers_[i]);
    for (int attemptsLeft = 20; result == wave::kWaveStillPlaying && type == kPaStreamOutput && attemptsLeft > 0;
         --attemptsLeft) {
      LogWarning("Fault unprepear buffer. Num of attempts: %d", attemptsLeft);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      result = handle_->Unprepare(&headers_[i]);
    }
    if (result != wave::kWaveOk) {
      LogError("Close %s stream error", kind);
      LogPoint("PaStream::_Close", "waveUnprepareHeader(%s) error: %u. nBuffer = %d", kind,
               static_cast<unsigned>(result), static_cast<int>(i));
    }
  }

  bool closed = true;
  wave::WaveResult result = wave::kWaveOk;
  for (int attempt = 1; attempt <= 20; ++attempt) {
    result = handle_->Close();
    if (result != wave::kWaveStillPlaying) break;
    LogWarning("%s stream is still playing", kind);
    LogPoint("PaStream::_Close", "waveClose(%s) == WAVERR_STILLPLAYING", kind);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  if (result != wave::kWaveOk) {
    LogError("Close %s stream. Error code: %u", kind, static_cast<unsigned>(result));
    closed = false;
  }
  std::unique_ptr<wave::WaveStream> handle;
  std::unique_ptr<wave::WaveHeader[]> headers;
  std::vector<std::unique_ptr<PaBufferInfo>> infos;
  std::vector<std::unique_ptr<char[]>> memory;
  std::unique_ptr<wave::WaveEvent> event;
  {
    // The engine thread may still write to this stream or ask for its queue from another
    // stream's callback (it finds it stopped): the fields change under the lock.
    std::lock_guard lock(lock_);
    handle = std::move(handle_);
    headers = std::move(headers_);
    infos.swap(infos_);
    memory.swap(memory_);
    event = std::move(event_);
    device_ = kPaNoDevice;
    format_ = {};
    bits_ = 0;
    bufferCount_ = bufferBytes_ = bufferMs_ = bufferSamples_ = 0;
    dispatchIndex_ = 0;
    type_ = 0;
  }
  // Destroying the driver stream first ends every use of our buffers and event, whatever
  // the driver answered above, so they can be freed after it.
  handle.reset();
  LogLeaveBool("PaStream::_Close", closed);
  return closed;
}

void PaStream::GetQueueInfo(PaQueueInfo& info) {
  std::lock_guard lock(lock_);
  info = {};
  info.bufferCount = info.freeCount = bufferCount_;
  info.totalBytes = info.freeBytes = bufferCount_ * bufferBytes_;
  if (!IsStarted() || !headers_) return;
  for (uint32_t i = 0; i < bufferCount_; ++i) {
    if (!headers_[i].IsInQueue()) continue;
    const uint32_t used = infos_[i]->bytesUsed;
    ++info.queuedCount;
    --info.freeCount;
    info.freeBytes -= used;
    info.queuedBytes += used;
  }
}

std::unique_lock<std::recursive_mutex> PaStream::LockForBlock() {
  if (PortAudio::OnAnEngineThread()) return std::unique_lock(lock_, std::try_to_lock);
  return std::unique_lock(lock_);
}

bool PaStream::AnyBufferInDriver() const {
  for (const auto& info : infos_) {
    if (info->inDriver.load(std::memory_order_acquire)) return true;
  }
  return false;
}

void PaStream::MarkAllBuffersReturned() {
  for (auto& info : infos_) info->inDriver.store(false, std::memory_order_release);
}

wave::WaveResult PaStream::ResetDriver() {
  {
    std::lock_guard lock(lock_);
    started_ = false;
  }
  return ResetHandle();
}

wave::WaveResult PaStream::ResetHandle() {
  // Outside the stream's lock: the sound server answers a reset only after round trips (tens of
  // milliseconds on a busy PipeWire), and the engine thread, which takes this lock for the
  // stream's events, serves every other stream meanwhile. Once stopped, the stream gets no more
  // writes, and only its owner's thread replaces or closes the handle.
  return handle_->Reset();
}

}  // namespace vocilex
