#include "audio/engine/pa_stream_out.h"

#include <cstring>
#include <new>

#include "audio/base/log.h"
#include "audio/engine/port_audio.h"

namespace vocilex {

PaStreamOut::~PaStreamOut() {
  Stop();
  Close();
}

int PaStreamOut::Open(int device, uint32_t bits, uint32_t rate, uint32_t bufferMs, uint32_t bufferCount,
                      PortAudio* engine) {
  const int error = _Open(kPaStreamOutput, device, bits, rate, bufferMs, bufferCount, engine);
  nextIndex_ = 0;
  if (error != kPaSuccess) return error;
  // A stretched block is at most twice as long as the original.
  const uint32_t capacity = 2 * bufferSamples_ + 2 * static_cast<uint32_t>(pieceSamples_);
  std::unique_ptr<int16_t[]> stretched(new (std::nothrow) int16_t[capacity]);
  {
    // The stretch state belongs to the lock, like every state ring control reads. (The engine
    // thread is not in ring control here: closing cleared the started mark under the lock, and
    // ring control leaves a stream that is not started alone.) The old buffer is freed after
    // the lock, never under it.
    std::lock_guard lock(lock_);
    // The stretch is tuned for 8000 Hz blocks; it is given that rate whatever the stream's.
    stretchEnabled_ = stretch_.Init(8000, 1, static_cast<uint32_t>(minBlock_), static_cast<uint32_t>(maxBlock_),
                                    bufferSamples_ * bufferCount_) &&
                      stretched != nullptr;
    stretchedCapacity_ = stretched ? capacity : 0;
    stretched_.swap(stretched);
  }
  engine->AddStream(this);
  return kPaSuccess;
}

void PaStreamOut::Start() {
  std::lock_guard lock(lock_);
  // Buffers come back in write order: the next one back is the next one written. Buffers
  // that a reset returned before the engine thread saw them are taken back here, so that
  // they are never reported as played after the restart.
  dispatchIndex_ = nextIndex_;
  for (uint32_t i = 0; headers_ && i < bufferCount_; ++i) {
    if (!headers_[i].IsInQueue()) infos_[i]->inDriver.store(false, std::memory_order_release);
  }
  window_.Clear();  // a started queue is judged afresh
  started_ = true;
}

int PaStreamOut::Stop() {
  if (!handle_ || !IsStarted()) return kPaSuccess;
  LogEnter("PaStreamOut::Stop");
  int result = kPaSuccess;
  const wave::WaveResult reset = ResetDriver();
  if (reset != wave::kWaveOk) {
    LogError("Error of reset output stream");
    LogPoint("PaStreamOut::Stop", "waveOutReset error %u", static_cast<unsigned>(reset));
    result = kPaStopError;
  }
  LogLeave("PaStreamOut::Stop", "%s", PaErrorText(result).c_str());
  return result;
}

void PaStreamOut::Close() {
  Stop();
  _Close(kPaStreamOutput);
  nextIndex_ = 0;
  forcedCount_ = 0;
  std::lock_guard lock(lock_);
  window_.Clear();
}

int PaStreamOut::NextFreeBuffer() {
  if (!headers_ || headers_[nextIndex_].IsInQueue()) return -1;
  const int index = static_cast<int>(nextIndex_);
  nextIndex_ = (nextIndex_ + 1) % bufferCount_;
  return index;
}

wave::WaveResult PaStreamOut::WriteBuffer(wave::WaveHeader& header) {
  std::lock_guard lock(lock_);
  auto* info = static_cast<PaBufferInfo*>(header.user);
  info->inDriver.store(true, std::memory_order_release);
  const wave::WaveResult result = handle_->Write(&header);
  if (result != wave::kWaveOk) {
    LogError("Out write error: %u", static_cast<unsigned>(result));
    info->inDriver.store(false, std::memory_order_release);
  }
  return result;
}

int PaStreamOut::Write(const void* data, uint32_t bytes, uint32_t userValue) {
  if (bytes == 0) return kPaSuccess;
  std::unique_lock lock = LockForBlock();
  if (!lock.owns_lock()) {
    // No log line here: the audio thread does no file I/O. The count is reported elsewhere.
    skippedBlocks_.fetch_add(1, std::memory_order_relaxed);
    return kPaStreamBusy;
  }
  if (!handle_) return kPaSuccess;  // closed: nothing is played there
  if (!IsStarted()) {
    // Open but not started: being reopened (or stopped for closing). The block is not played.
    skippedBlocks_.fetch_add(1, std::memory_order_relaxed);
    return kPaSuccess;
  }
  if (bytes > bufferBytes_) {
    // A caller's bug. The block is refused rather than the process ended over it.
    LogError("wmme critical error (dataSize > buffSize) dataSize=%u, buffSize=%u", bytes, bufferBytes_);
    return kPaInvalidParam;
  }
  const int index = NextFreeBuffer();
  if (index < 0) return kPaNoFreeBuffer;
  wave::WaveHeader& header = headers_[index];
  PaBufferInfo* info = infos_[index].get();
  std::memcpy(header.data, data, bytes);
  header.bufferLength = bytes;
  info->userValue = userValue;
  info->bytesUsed = bytes;
  const wave::WaveResult result = WriteBuffer(header);
  if (result != wave::kWaveOk) {
    // The buffer stays free and stays next: skipping it would put the ring out of step
    // with the order in which buffers come back.
    nextIndex_ = static_cast<uint32_t>(index);
    info->bytesUsed = 0;
    LogPoint("PaStreamOut::Write", "waveOutWrite error %d", static_cast<int>(result));
    return result == wave::kWaveNoDriver ? kPaNoDriver : kPaIoError;
  }
  blocksWritten_.fetch_add(1, std::memory_order_release);
  return kPaSuccess;
}

}  // namespace vocilex
