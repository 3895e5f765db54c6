#include "platform/pulse/pulse_wave_stream.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pulse/pulse_connection.h"
#include "platform/pulse/pulse_devices.h"

namespace vocilex::pulse {

using wave::Direction;
using wave::WaveHeader;
using wave::WaveResult;

namespace {

bool SampleFormatOf(uint16_t bits, pa_sample_format_t& format) {
  switch (bits) {
    case 8: format = PA_SAMPLE_U8; return true;
    case 16: format = PA_SAMPLE_S16LE; return true;
    case 24: format = PA_SAMPLE_S24LE; return true;
    case 32: format = PA_SAMPLE_S32LE; return true;
    default: return false;
  }
}

// The channel layout of the recording device with the server name `name`, when it has
// more than one channel.
bool DeviceLayout(const std::string& name, pa_channel_map& map) {
  std::vector<PulseDevice> sources;
  if (!ListPulseSources(sources)) return false;
  const PulseDevice* source = FindPulseDevice(sources, name);
  if (!source || source->channelMap.channels < 2 || !pa_channel_map_valid(&source->channelMap)) return false;
  map = source->channelMap;
  return true;
}

// Averages whole frames of `channels` 16-bit samples into mono samples.
void MixDown(const uint8_t* from, size_t frames, uint8_t channels, char* to) {
  for (size_t f = 0; f < frames; ++f) {
    int32_t sum = 0;
    for (uint8_t c = 0; c < channels; ++c) {
      int16_t sample;
      std::memcpy(&sample, from + 2 * (f * channels + c), 2);
      sum += sample;
    }
    const auto mono = static_cast<int16_t>(sum / channels);
    std::memcpy(to + 2 * f, &mono, 2);
  }
}

}  // namespace

PulseWaveStream::PulseWaveStream(Direction direction, std::string deviceId, const wave::WaveCallback& callback)
    : WaveStream(direction, callback), deviceId_(std::move(deviceId)) {}

WaveResult PulseWaveStream::Open(Direction direction, const std::string& deviceId, const wave::WaveFormat& format,
                                 const wave::WaveCallback& callback, std::unique_ptr<wave::WaveStream>& out) {
  pa_sample_spec spec;
  if (!SampleFormatOf(format.bits, spec.format) || format.channels == 0) return wave::kWaveInvalidParam;
  spec.rate = format.rate;
  spec.channels = static_cast<uint8_t>(format.channels);
  if (!pa_sample_spec_valid(&spec)) return wave::kWaveInvalidParam;
  pa_channel_map map;
  if (!pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT)) return wave::kWaveInvalidParam;
  // A mono recording is taken in the device's own layout and averaged here: sound servers
  // mix down differently (PipeWire keeps the power, which makes a voice 3 dB louder than
  // the microphone), and the voice must keep the microphone's level on every server.
  uint8_t captureChannels = 1;
  if (direction == Direction::Input && spec.channels == 1 && spec.format == PA_SAMPLE_S16LE &&
      DeviceLayout(deviceId, map)) {
    captureChannels = map.channels;
    spec.channels = map.channels;
  }
  const bool output = direction == Direction::Output;
  const bool pipeWire = output && format.blockBytes && PulseServerIsPipeWire();

  PulseConnection& connection = PulseConnection::Instance();
  PulseLock lock;
  pa_context* context = connection.ContextLocked();
  if (!context) return wave::kWaveNoDriver;

  std::unique_ptr<PulseWaveStream> self(new PulseWaveStream(direction, deviceId, callback));
  self->captureChannels_ = captureChannels;
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "phone");
  self->stream_ = pa_stream_new_with_proplist(
      context, direction == Direction::Input ? "Vocilex capture" : "Vocilex playback", &spec, &map, props);
  pa_proplist_free(props);
  if (!self->stream_) return wave::kWaveNoMemory;
  pa_stream_set_state_callback(self->stream_, OnState, self.get());

  const uint32_t block = format.blockBytes ? format.blockBytes : static_cast<uint32_t>(-1);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  // Playback: the server asks for data once per block and starts playing with the first
  // block. A buffer comes back when the server has played it, so that the server's share
  // counts in the owner's queue and the owner's ring, not this target, sets the delay.
  // PulseAudio gets a target of two blocks: it asks for data as soon as it has played most
  // of a block, so buffers come back in step with the blocks written. With two and a half
  // blocks its requests fell between our writes, and depending on that phase the ring
  // settled at its minimum or a block above it (a delay of 60 or 80 ms at the defaults).
  // It gives the device what the target leaves beyond two requests, halved: with requests
  // of a whole block that is nothing, and the device then runs at its shortest latency
  // (the virtual microphone's thread woke 2,000 times a second). Requests of three quarters
  // of a block leave it a quarter block, at the same delay.
  // PipeWire makes its graph's cycle from the target: two and a half blocks leave half a
  // block beyond the two requests, which it runs in its shortest cycle (256 frames); at two
  // blocks it would run block-long cycles, and every cycle adds to the delay.
  attr.tlength = static_cast<uint32_t>(-1);
  attr.prebuf = output ? block : static_cast<uint32_t>(-1);
  attr.minreq = output ? block : static_cast<uint32_t>(-1);
  if (output && format.blockBytes) {
    const uint32_t frame = static_cast<uint32_t>(pa_frame_size(&spec));
    attr.tlength = pipeWire ? 5 * block / 2 : 2 * block;
    if (!pipeWire) attr.minreq = 3 * block / 4 / frame * frame;
  }
  // Recorded chunks of one block in the stream's own layout.
  attr.fragsize =
      direction == Direction::Input && format.blockBytes ? block * captureChannels : static_cast<uint32_t>(-1);
  // A stream opened on a device stays on it: when the device goes, the stream fails and
  // the owner reopens, rather than being moved silently to another device.
  // The played position of a playback comes from the server's timing, kept up to date by
  // the library and interpolated between its updates.
  const auto flags = static_cast<pa_stream_flags_t>(
      PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE |
      (output ? PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE : PA_STREAM_START_CORKED));
  int connected;
  if (direction == Direction::Input) {
    pa_stream_set_read_callback(self->stream_, OnRead, self.get());
    connected = pa_stream_connect_record(self->stream_, deviceId.c_str(), &attr, flags);
  } else {
    pa_stream_set_write_callback(self->stream_, OnWrite, self.get());
    pa_stream_set_underflow_callback(self->stream_, OnUnderflow, self.get());
    connected = pa_stream_connect_playback(self->stream_, deviceId.c_str(), &attr, flags, nullptr, nullptr);
  }
  if (connected < 0) {
    self->ReleaseLocked();
    return wave::kWaveBadDeviceId;
  }
  pa_stream* stream = self->stream_;
  connection.WaitLocked([&] {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  });
  if (pa_stream_get_state(stream) != PA_STREAM_READY) {
    const int error = pa_context_errno(context);
    self->ReleaseLocked();
    return error == PA_ERR_NOENTITY ? wave::kWaveBadDeviceId : wave::kWaveNoDriver;
  }
  if (direction == Direction::Output) {
    self->wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (self->wakeFd_ < 0) {
      self->ReleaseLocked();
      return wave::kWaveNoMemory;
    }
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(connection.Mainloop());
    self->wakeEvent_ = api->io_new(api, self->wakeFd_, PA_IO_EVENT_INPUT, OnWake, self.get());
  }
  if (auto* event = callback.event) event->Set();  // the open notice, as the owner expects
  out = std::move(self);
  return wave::kWaveOk;
}

PulseWaveStream::~PulseWaveStream() {
  PulseLock lock;
  ReturnQueued();
  ReleaseLocked();
}

void PulseWaveStream::ReleaseLocked() {
  if (wakeEvent_) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(PulseConnection::Instance().Mainloop());
    api->io_free(wakeEvent_);
    wakeEvent_ = nullptr;
  }
  if (wakeFd_ >= 0) {
    close(wakeFd_);
    wakeFd_ = -1;
  }
  if (stream_) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  closed_ = true;
}

bool PulseWaveStream::StreamGood() const { return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY; }

WaveResult PulseWaveStream::Queue(WaveHeader* header, Direction wanted) {
  if (closed_.load(std::memory_order_acquire)) return wave::kWaveInvalidHandle;
  if (failed_.load(std::memory_order_acquire)) return wave::kWaveNoDriver;
  if (const WaveResult check = CheckQueueable(header, wanted); check != wave::kWaveOk) return check;
  header->bytesRecorded.store(0, std::memory_order_relaxed);
  MarkQueued(header);
  if (!queue_.Push(header)) {
    header->flags.fetch_and(~wave::kHeaderInQueue, std::memory_order_acq_rel);
    return wave::kWaveNoMemory;
  }
  return wave::kWaveOk;
}

WaveResult PulseWaveStream::AddBuffer(WaveHeader* header) { return Queue(header, Direction::Input); }

WaveResult PulseWaveStream::Write(WaveHeader* header) {
  const WaveResult result = Queue(header, Direction::Output);
  if (result == wave::kWaveOk) {
    const uint64_t one = 1;
    ssize_t ignored = write(wakeFd_, &one, sizeof one);  // the mainloop feeds the server
    (void)ignored;
  }
  return result;
}

WaveResult PulseWaveStream::Start() {
  if (GetDirection() != Direction::Input) return wave::kWaveInvalidParam;
  PulseConnection& connection = PulseConnection::Instance();
  PulseLock lock;
  if (closed_) return wave::kWaveInvalidHandle;
  if (failed_ || !StreamGood()) return wave::kWaveNoDriver;
  if (!connection.FinishLocked(pa_stream_cork(stream_, 0, nullptr, nullptr))) return wave::kWaveNoDriver;
  return wave::kWaveOk;
}

WaveResult PulseWaveStream::Reset() {
  PulseConnection& connection = PulseConnection::Instance();
  PulseLock lock;
  if (closed_) return wave::kWaveInvalidHandle;
  // A stream whose device is gone has nothing to stop; its buffers still come back.
  // A stopped playback pauses as well, until it is written again: one left running with
  // nothing to play keeps its device running at the stream's short latency, at the
  // server's cost, for as long as the stream stays open.
  if (StreamGood()) {
    connection.FinishLocked(pa_stream_cork(stream_, 1, nullptr, nullptr));
    corked_ = true;
    connection.FinishLocked(pa_stream_flush(stream_, nullptr, nullptr));
  }
  ReturnQueued();
  NotifyOwner();
  return wave::kWaveOk;
}

void PulseWaveStream::ReturnQueued() {
  while (WaveHeader* header = playing_.Pop()) Complete(header);
  playingBytes_ = 0;
  bool front = true;
  while (WaveHeader* header = queue_.Pop()) {
    if (GetDirection() == Direction::Input && front) {
      header->bytesRecorded.store(offset_, std::memory_order_relaxed);
    }
    front = false;
    Complete(header);
  }
  offset_ = 0;
}

WaveResult PulseWaveStream::Close() {
  PulseLock lock;
  if (closed_) return wave::kWaveInvalidHandle;
  if (!queue_.Empty() || !playing_.Empty()) return wave::kWaveStillPlaying;
  ReleaseLocked();
  return wave::kWaveOk;
}

void PulseWaveStream::OnState(pa_stream* stream, void* self) {
  auto* me = static_cast<PulseWaveStream*>(self);
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
    me->failed_.store(true, std::memory_order_release);
    // Written buffers will never play: hand them back, so that the owner's next write
    // reaches the driver and learns that the device is gone (instead of finding its ring
    // full forever). Recording buffers come back with the owner's reset.
    if (me->GetDirection() == Direction::Output) me->ReturnQueued();
  }
  PulseConnection::Instance().Signal();
}

void PulseWaveStream::OnRead(pa_stream*, size_t, void* self) { static_cast<PulseWaveStream*>(self)->FillBuffers(); }

void PulseWaveStream::OnWrite(pa_stream*, size_t, void* self) { static_cast<PulseWaveStream*>(self)->FeedServer(); }

void PulseWaveStream::OnUnderflow(pa_stream*, void* self) {
  auto* me = static_cast<PulseWaveStream*>(self);
  me->underflows_.fetch_add(1, std::memory_order_relaxed);
  me->ReturnPlayed(0);  // the server has played everything it had
}

void PulseWaveStream::OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
  uint64_t value;
  ssize_t ignored = read(fd, &value, sizeof value);
  (void)ignored;
  static_cast<PulseWaveStream*>(self)->FeedServer();
}

void PulseWaveStream::FillBuffers() {
  const void* data;
  size_t bytes;
  while (stream_ && pa_stream_peek(stream_, &data, &bytes) == 0 && bytes > 0) {
    const auto* from = static_cast<const uint8_t*>(data);
    // The server's chunks hold whole frames; `left` counts bytes as delivered to the owner.
    const size_t frameBytes = 2u * captureChannels_;
    size_t left = captureChannels_ > 1 ? bytes / frameBytes * 2 : bytes;
    while (left > 0) {
      WaveHeader* header = queue_.Front();
      if (!header) {  // no buffer to record into: the rest of this chunk is lost
        droppedBytes_.fetch_add(left, std::memory_order_relaxed);
        break;
      }
      size_t n = std::min<size_t>(left, header->bufferLength - offset_);
      if (captureChannels_ > 1) n &= ~size_t{1};  // whole mono samples
      if (from && captureChannels_ > 1) {
        MixDown(from, n / 2, captureChannels_, header->data + offset_);
        from += n / 2 * frameBytes;
      } else if (from) {
        std::memcpy(header->data + offset_, from, n);
        from += n;
      } else {
        std::memset(header->data + offset_, 0, n);  // a hole in the recording is silence
      }
      offset_ += static_cast<uint32_t>(n);
      left -= n;
      if (offset_ + (captureChannels_ > 1 ? 1 : 0) >= header->bufferLength) {  // full (to the last whole sample)
        queue_.Pop();
        header->bytesRecorded.store(offset_, std::memory_order_relaxed);
        offset_ = 0;
        Complete(header);
      }
    }
    pa_stream_drop(stream_);
  }
}

void PulseWaveStream::FeedServer() {
  if (!StreamGood()) return;
  if (corked_ && !queue_.Empty()) {
    // Asked, not waited for: the server resumes the stream before it takes the data below.
    if (pa_operation* op = pa_stream_cork(stream_, 0, nullptr, nullptr)) pa_operation_unref(op);
    corked_ = false;
  }
  ReturnPlayed(UnplayedBytes());
  size_t writable = pa_stream_writable_size(stream_);
  while (writable > 0 && writable != static_cast<size_t>(-1)) {
    WaveHeader* header = queue_.Front();
    if (!header) break;
    const size_t n = std::min<size_t>(writable, header->bufferLength - offset_);
    if (pa_stream_write(stream_, header->data + offset_, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) break;
    offset_ += static_cast<uint32_t>(n);
    writable -= n;
    if (offset_ >= header->bufferLength) {
      queue_.Pop();
      offset_ = 0;
      playing_.Push(header);
      playingBytes_ += header->bufferLength;
    }
  }
}

size_t PulseWaveStream::UnplayedBytes() const {
  // The time until a byte written now is heard: what the server holds of this stream and
  // what its device holds. Without timing yet, nothing is held back.
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream_, &latency, &negative) < 0 || negative) return 0;
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  const pa_usec_t device = timing ? std::min(timing->sink_usec, latency) : 0;
  // The server never holds more of the stream than its target length: it asks for no
  // more. The timing runs ahead of that only while the library's clock waits for the
  // playback to restart.
  const pa_sample_spec* spec = pa_stream_get_sample_spec(stream_);
  const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream_);
  size_t held = pa_usec_to_bytes(latency - device, spec);
  if (attr) held = std::min<size_t>(held, attr->tlength);
  return held + pa_usec_to_bytes(device, spec);
}

void PulseWaveStream::ReturnPlayed(size_t unplayedBytes) {
  // The unplayed bytes are the newest written: the written part of the queue's front
  // buffer, then the newest buffers with the server. A buffer comes back once no more than
  // half of it is left to play (its data is with the server already), so that the owner's
  // queue, counted in whole buffers, is right on average rather than up to a buffer long.
  const size_t unplayedOfPlaying = unplayedBytes > offset_ ? unplayedBytes - offset_ : 0;
  while (WaveHeader* header = playing_.Front()) {
    const size_t newer = playingBytes_ - header->bufferLength;
    const size_t left = unplayedOfPlaying > newer ? unplayedOfPlaying - newer : 0;
    if (left > header->bufferLength / 2) break;
    playing_.Pop();
    playingBytes_ = newer;
    Complete(header);
  }
}

}  // namespace vocilex::pulse
