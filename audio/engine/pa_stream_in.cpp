/*
 * Records by lending the whole ring of buffers to the driver and resetting the driver to get them
 * back. Start needs a successful Open; it queues the buffers in ring order and then starts the
 * device. Stop clears the started mark before the reset, and Close stops first, so either can be
 * called again on a stopped or closed stream.
 */
#include "audio/engine/pa_stream_in.h"

#include "audio/base/log.h"
#include "audio/engine/port_audio.h"

namespace vocilex {

PaStreamIn::~PaStreamIn() {
  Stop();
  Close();
}

int PaStreamIn::Open(int device, uint32_t bits, uint32_t rate, uint32_t bufferMs, uint32_t bufferCount,
                     PortAudio* engine) {
  const int error = _Open(kPaStreamInput, device, bits, rate, bufferMs, bufferCount, engine);
  if (error != kPaSuccess) return error;
  engine->AddStream(this);
  return kPaSuccess;
}

wave::WaveResult PaStreamIn::AddBuffer(wave::WaveHeader* header) {
  std::lock_guard lock(lock_);
  auto* info = static_cast<PaBufferInfo*>(header->user);
  // Marked before the driver gets it, so a buffer that comes back at once is not marked too late;
  // a refused one is unmarked, or closing would wait for it.
  info->inDriver.store(true, std::memory_order_release);
  const wave::WaveResult result = handle_ ? handle_->AddBuffer(header) : wave::kWaveInvalidHandle;
  if (result != wave::kWaveOk) {
    info->inDriver.store(false, std::memory_order_release);
    LogError("Add in buffer error: %u", static_cast<unsigned>(result));
  }
  return result;
}

int PaStreamIn::Start() {
  LogEnter("PaStreamIn::Start");
  int result = kPaSuccess;
  if (!handle_) {
    LogPoint("PaStreamIn::Start", "hWaveIn == NULL");
    result = kPaStreamNotFound;
  } else if (!headers_) {
    LogPoint("PaStreamIn::Start", "inputBuffers == NULL");
    result = kPaStartError;
  } else {
    // AddBuffer takes this lock again, which works because it is recursive.
    std::lock_guard lock(lock_);
    // The buffers go to the driver from the first one on and come back in that order.
    dispatchIndex_ = 0;
    for (uint32_t i = 0; i < bufferCount_; ++i) {
      const wave::WaveResult added = AddBuffer(&headers_[i]);
      if (added != wave::kWaveOk) {
        LogPoint("PaStreamIn::Start", "waveInAddBuffer error %u", static_cast<unsigned>(added));
        result = kPaStartError;
        break;
      }
    }
    if (result == kPaSuccess) {
      // Set before the device starts, so a buffer filled immediately finds the stream started, and
      // a failed start still takes Stop's full path.
      started_ = true;
      const wave::WaveResult started = handle_->Start();
      if (started != wave::kWaveOk) {
        LogPoint("PaStreamIn::Start", "waveInStart error %u", static_cast<unsigned>(started));
        result = kPaStartError;
      }
    }
  }
  if (result != kPaSuccess) {
    LogError("Error of start input stream");
    // The lock's scope has ended, so the reset runs without it. If the third of four buffers was
    // refused, this takes back the first two.
    Stop();
  }
  LogLeave("PaStreamIn::Start", "%s", PaErrorText(result).c_str());
  return result;
}

int PaStreamIn::Stop() {
  if (!handle_ || !IsStarted()) {
    // A failed start leaves buffers with the driver without the started mark.
    if (handle_ && AnyBufferInDriver()) ResetDriver();
    return kPaSuccess;
  }
  LogEnter("PaStreamIn::Stop");
  int result = kPaSuccess;
  const wave::WaveResult reset = ResetDriver();
  if (reset != wave::kWaveOk) {
    LogError("reset input stream");
    LogPoint("PaStreamIn::Stop", "waveInReset error %u", static_cast<unsigned>(reset));
    result = kPaStopError;
  }
  LogLeave("PaStreamIn::Stop", "%s", PaErrorText(result).c_str());
  return result;
}

void PaStreamIn::Close() {
  Stop();
  _Close(kPaStreamInput);
}

}  // namespace vocilex
