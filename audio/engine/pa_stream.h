#pragma once
// A wave stream: one open recording or playback device with a fixed ring of equally
// sized buffers, registered with a running engine (PortAudio) whose thread hands the
// finished buffers back. PaStreamIn and PaStreamOut are the two kinds.
//
// Threads: the controlling thread opens, starts, stops and closes; the engine thread
// dispatches and, in the service, writes. The stream's lock (recursive) guards the
// started mark, the buffer records and the driver calls of write, add and reset.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/engine/pa_error.h"
#include "platform/wave/wave_driver.h"

namespace vocilex {

class PortAudio;
class PaStream;

inline constexpr uint32_t kPaStreamInput = 1;
inline constexpr uint32_t kPaStreamOutput = 2;
inline constexpr int kPaNoDevice = -2;

// One buffer of a stream; referenced from its driver header.
struct PaBufferInfo {
  uint32_t type = 0;  // kPaStreamInput or kPaStreamOutput
  PaStream* stream = nullptr;
  uint32_t index = 0;      // position in the ring
  uint32_t bytesUsed = 0;  // recorded (input) or written (output) bytes
  uint32_t size = 0;       // buffer size in bytes
  char* data = nullptr;
  uint32_t userValue = 0;             // third argument of the Write that filled it
  std::atomic<bool> inDriver{false};  // with the driver until the engine gets it back
};

struct PaQueueInfo {
  uint32_t bufferCount = 0;
  uint32_t freeCount = 0;
  uint32_t queuedCount = 0;
  uint32_t totalBytes = 0;
  uint32_t freeBytes = 0;
  uint32_t queuedBytes = 0;
};

struct PaWaveFormat {
  uint16_t formatTag = 0;  // 1 = PCM
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

uint32_t MsToSamples(uint32_t ms, uint32_t rate);
uint32_t SamplesToMs(uint32_t samples, uint32_t rate);

// Playback keeps about this much audio in the sound server, so that the queue the ring
// control measures is our own. PulseAudio starts playing a stream only once this much is
// queued: the buffers of a playback must be able to hold it together.
inline constexpr uint32_t kServerPlaybackMs = 20;

class PaStream {
 public:
  PaStream();
  virtual ~PaStream();
  PaStream(const PaStream&) = delete;
  PaStream& operator=(const PaStream&) = delete;

  bool IsStarted() const { return started_.load(std::memory_order_acquire); }
  bool OwnsBuffer(const PaBufferInfo* info) const { return info && info->stream == this; }
  // Any thread. No allocation; waits for the stream's lock (held while starting, stopping, resetting).
  void GetQueueInfo(PaQueueInfo& info);

  uint32_t GetType() const { return type_; }
  int GetDevice() const { return device_; }
  uint32_t GetBufferCount() const { return bufferCount_; }
  uint32_t GetBufferBytes() const { return bufferBytes_; }
  uint32_t GetBufferSamples() const { return bufferSamples_; }
  uint32_t GetBufferMs() const { return bufferMs_; }
  const PaWaveFormat& GetFormat() const { return format_; }
  // The driver stream while open (the "wave handle" that mixers are opened on).
  wave::WaveStream* GetHandle() const { return handle_.get(); }

  // How long closing waits for the engine thread to take back a reset stream's buffers.
  static constexpr int kBufferReturnTimeoutMs = 1000;

 protected:
  virtual int _Open(uint32_t type, int device, uint32_t bits, uint32_t rate, uint32_t bufferMs, uint32_t bufferCount,
                    PortAudio* engine);
  virtual bool _Close(uint32_t type);

  void SetFormat(int device, uint32_t bits, uint32_t rate, uint32_t bufferMs, uint32_t bufferCount);
  int AllocBuffer(wave::WaveHeader& header, uint32_t type, uint32_t index, uint32_t bytes);
  void WaitBuffersReturned();
  // Clears the started mark under the lock, then resets the driver; both kinds' Stop.
  wave::WaveResult ResetDriver();
  // The driver's reset, without the stream's lock (the stream is already marked stopped).
  wave::WaveResult ResetHandle();
  bool AnyBufferInDriver() const;
  // The stream's lock for a block's work: an engine thread only tries it (busy means the
  // controlling thread is starting, stopping, resetting or reopening the stream, whose block
  // would not be played), any other thread waits for it.
  std::unique_lock<std::recursive_mutex> LockForBlock();
  // Every buffer is ours again (the driver was reset or the stream stopped).
  void MarkAllBuffersReturned();

  std::recursive_mutex lock_;
  std::atomic<bool> started_{false};
  PortAudio* engine_ = nullptr;
  std::unique_ptr<wave::WaveStream> handle_;
  std::unique_ptr<wave::WaveEvent> event_;
  uint32_t dispatchIndex_ = 0;
  std::unique_ptr<wave::WaveHeader[]> headers_;
  std::vector<std::unique_ptr<PaBufferInfo>> infos_;
  std::vector<std::unique_ptr<char[]>> memory_;
  uint32_t type_ = 0;
  uint32_t bufferCount_ = 0;
  uint32_t bufferBytes_ = 0;
  uint32_t bufferMs_ = 0;
  uint32_t bufferSamples_ = 0;
  int device_ = kPaNoDevice;
  uint8_t bits_ = 0;
  PaWaveFormat format_{};

 private:
  friend class PortAudio;
};

}  // namespace vocilex
