/*
 * Keeps a playback stream supplied with generated blocks. Run fills the buffers in turn, passes
 * signal_ a block number that rises by one, and waits only while the next buffer is still queued.
 * signal_ and the buffers must be in place before the thread starts, and as signal_ runs on that
 * thread, what it refers to has to live until Stop returns.
 */
#include "audio/engine/probe/tone_feeder.h"

#include "audio/engine/probe/probe_thread.h"
#include "platform/pulse/pulse_wave_stream.h"

namespace vocilex::probe {
namespace {
constexpr size_t kBuffers = 16;
constexpr uint32_t kServerBufferMs = 200;
}  // namespace

ToneFeeder::~ToneFeeder() { Stop(); }

bool ToneFeeder::Start(const std::string& sinkName, uint32_t rate, uint32_t blockMs, SignalBlock signal) {
  blockSamples_ = rate * blockMs / 1000;
  if (pulse::PulseWaveStream::Open(wave::Direction::Output, sinkName, {rate, 1, 16, rate * kServerBufferMs / 1000 * 2},
                                   {&event_, nullptr}, stream_) != wave::kWaveOk) {
    return false;
  }
  signal_ = std::move(signal);
  memory_.assign(kBuffers, std::vector<int16_t>(blockSamples_));
  headers_.reset(new wave::WaveHeader[kBuffers]);
  for (size_t i = 0; i < kBuffers; ++i) {
    headers_[i].data = reinterpret_cast<char*>(memory_[i].data());
    headers_[i].bufferLength = blockSamples_ * 2;
    stream_->Prepare(&headers_[i]);
  }
  running_ = true;
  thread_ = std::thread(&ToneFeeder::Run, this);
  return true;
}

void ToneFeeder::Run() {
  uint64_t n = 0;
  size_t next = 0;
  wave::WaveEvent* events[] = {&event_};
  while (running_) {
    wave::WaveHeader& header = headers_[next];
    if (header.IsInQueue()) {
      // The event only cuts the wait short: IsInQueue decides and is asked again after the reset,
      // so a buffer freed in between is not missed. The limit of 50 ms lets the loop notice Stop.
      wave::WaitForAnyEvent(events, 1, 50);
      event_.Reset();
      continue;
    }
    signal_(memory_[next].data(), blockSamples_, n);
    // A failed write ends the thread while running_ stays true; Stop can still join it.
    if (stream_->Write(&header) != wave::kWaveOk) return;
    blocks_ = ++n;
    next = (next + 1) % kBuffers;
  }
}

uint64_t ToneFeeder::ServerTrouble() const {
  auto* stream = dynamic_cast<pulse::PulseWaveStream*>(stream_.get());
  return stream ? stream->Underflows() : 0;
}

void ToneFeeder::Stop() { StopProbeThread(running_, thread_, stream_); }

}  // namespace vocilex::probe
