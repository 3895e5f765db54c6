#pragma once
// One recording or playback stream on the sound server with the wave driver's buffer
// semantics.
//
// Recording: the server's data is copied into the queued buffers in order; a buffer that
// is full goes back. With no buffer queued the data is dropped (the owner fell behind).
// Playback: queued buffers are handed to the server in order as it asks for data; a
// buffer goes back once all of it is with the server. The server keeps only about one
// buffer (its target length is the buffer size), so the queue of written buffers is the
// playback latency that the owner sees and controls.
// A stream whose device goes away fails: queueing answers kWaveNoDriver, and written
// playback buffers come back at once.

#include <pulse/pulseaudio.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/pulse/header_queue.h"
#include "platform/wave/wave_driver.h"

namespace vocilex::pulse {

class PulseWaveStream final : public wave::WaveStream {
 public:
  // Opens a stream on the device with the server name deviceId and waits until it runs.
  // Recording streams start paused (Start begins recording). A reset pauses a playback
  // until its next write.
  static wave::WaveResult Open(wave::Direction direction, const std::string& deviceId, const wave::WaveFormat& format,
                               const wave::WaveCallback& callback, std::unique_ptr<wave::WaveStream>& stream);
  ~PulseWaveStream() override;

  wave::WaveResult AddBuffer(wave::WaveHeader* header) override;  // real-time safe
  wave::WaveResult Start() override;
  wave::WaveResult Write(wave::WaveHeader* header) override;  // real-time safe
  wave::WaveResult Reset() override;
  wave::WaveResult Close() override;
  std::string DeviceId() const override { return deviceId_; }
  bool DeviceLost() const override { return failed_.load(std::memory_order_acquire); }

  // Diagnostics: times the server ran out of playback data, and recorded bytes lost
  // because no buffer was queued.
  uint32_t Underflows() const override { return underflows_.load(std::memory_order_relaxed); }
  uint64_t DroppedBytes() const { return droppedBytes_.load(std::memory_order_relaxed); }

 private:
  PulseWaveStream(wave::Direction direction, std::string deviceId, const wave::WaveCallback& callback);
  wave::WaveResult Queue(wave::WaveHeader* header, wave::Direction wanted);
  bool StreamGood() const;
  void FillBuffers();                       // mainloop thread
  void FeedServer();                        // mainloop thread
  size_t UnplayedBytes() const;             // mainloop thread; written, not yet mixed
  void ReturnPlayed(size_t unplayedBytes);  // mainloop thread; hands back what is played
  void ReturnQueued();                      // lock held
  void ReleaseLocked();

  static void OnState(pa_stream* stream, void* self);
  static void OnRead(pa_stream* stream, size_t bytes, void* self);
  static void OnWrite(pa_stream* stream, size_t bytes, void* self);
  static void OnUnderflow(pa_stream* stream, void* self);
  static void OnWake(pa_mainloop_api* api, pa_io_event* event, int fd, pa_io_event_flags_t flags, void* self);

  std::string deviceId_;
  pa_stream* stream_ = nullptr;
  int wakeFd_ = -1;
  pa_io_event* wakeEvent_ = nullptr;
  HeaderQueue queue_;    // queued, not yet all with the server
  HeaderQueue playing_;  // playback: all with the server, not yet all played (mainloop thread)
  size_t playingBytes_ = 0;
  uint32_t offset_ = 0;          // bytes of the front buffer already filled or played
  uint8_t captureChannels_ = 1;  // recording: the device's channels, averaged to mono
  bool corked_ = false;          // playback: paused by a reset until written (mainloop lock)
  std::atomic<bool> failed_{false};
  std::atomic<bool> closed_{false};
  std::atomic<uint32_t> underflows_{0};
  std::atomic<uint64_t> droppedBytes_{0};
};

}  // namespace vocilex::pulse
