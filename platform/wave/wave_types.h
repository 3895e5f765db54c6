#pragma once
// Types of the wave driver: the buffer header that travels between a stream and the
// driver, the PCM format, and the driver's result numbers.
//
// The numbers keep the values that the wave layer above has always logged
// ("waveOpen(output) == 2" and the like), so log lines stay comparable.

#include <atomic>
#include <cstdint>

namespace vocilex::wave {

enum class Direction { Input = 1, Output = 2 };

enum WaveResult : uint32_t {
  kWaveOk = 0,
  kWaveError = 1,          // unspecified failure
  kWaveBadDeviceId = 2,    // no device with that number
  kWaveInvalidHandle = 5,  // the stream is closed or was never opened
  kWaveNoDriver = 6,       // the device vanished or the sound server went away
  kWaveNoMemory = 7,
  kWaveInvalidParam = 11,  // bad format, header or argument
  kWaveStillPlaying = 33,  // buffers are still queued
  kWaveUnprepared = 34,    // the header was not prepared on this stream
};

// 16-bit (or 8/24/32-bit) integer PCM, interleaved.
struct WaveFormat {
  uint32_t rate = 44100;
  uint16_t channels = 1;
  uint16_t bits = 16;
  uint32_t blockBytes = 0;  // size of the caller's buffers; sets the server-side latency

  uint32_t BytesPerFrame() const { return channels * ((bits + 7u) / 8u); }
};

// Header flags.
inline constexpr uint32_t kHeaderDone = 0x01;      // the driver has finished with the buffer
inline constexpr uint32_t kHeaderPrepared = 0x02;  // prepared on a stream
inline constexpr uint32_t kHeaderInQueue = 0x10;   // queued with the driver

// One buffer. The stream owns the memory; the driver fills (input) or plays (output) it.
// flags and bytesRecorded are written by the driver's thread and read by the engine
// thread, hence atomics.
struct WaveHeader {
  char* data = nullptr;
  uint32_t bufferLength = 0;               // bytes of data (output: bytes to play)
  std::atomic<uint32_t> bytesRecorded{0};  // input: bytes filled by the driver
  std::atomic<uint32_t> flags{0};
  void* user = nullptr;  // owner's record (PaBufferInfo)

  bool IsDone() const { return flags.load(std::memory_order_acquire) & kHeaderDone; }
  bool IsInQueue() const { return flags.load(std::memory_order_acquire) & kHeaderInQueue; }
};

// Messages of thread mode, delivered with the header they concern.
inline constexpr uint32_t kMsgOutputDone = 957;  // an output buffer has played
inline constexpr uint32_t kMsgInputData = 960;   // an input buffer is filled

}  // namespace vocilex::wave
