/*
 * Copies a source's samples into memory of fixed size on a thread of its own. Start hands all
 * buffers to the stream before recording begins; Run takes them in the same order, copies what
 * they hold and gives them back. The stream works on these headers and their memory, so Stop joins
 * the thread and closes the stream before they go.
 */
#include "audio/engine/probe/monitor_recorder.h"

#include <cstring>

#include "audio/engine/probe/probe_thread.h"
#include "platform/pulse/pulse_wave_stream.h"

namespace vocilex::probe {
namespace {
constexpr size_t kBuffers = 32;
constexpr uint32_t kBufferMs = 10;
}  // namespace

MonitorRecorder::~MonitorRecorder() { Stop(); }

bool MonitorRecorder::Start(const std::string& sourceName, uint32_t rate, size_t maxSamples) {
  // Whole samples are counted before they are doubled to bytes, which keeps the size even: a rate
  // of 22050 gives 220 samples, 440 bytes.
  const uint32_t bytes = rate * kBufferMs / 1000 * 2;
  if (pulse::PulseWaveStream::Open(wave::Direction::Input, sourceName, {rate, 1, 16, bytes}, {&event_, nullptr},
                                   stream_) != wave::kWaveOk) {
    return false;
  }
  samples_.assign(maxSamples, 0);
  count_ = 0;
  memory_.assign(kBuffers, std::vector<char>(bytes));
  headers_.reset(new wave::WaveHeader[kBuffers]);
  for (size_t i = 0; i < kBuffers; ++i) {
    headers_[i].data = memory_[i].data();
    headers_[i].bufferLength = bytes;
    stream_->Prepare(&headers_[i]);
    stream_->AddBuffer(&headers_[i]);
  }
  event_.Reset();
  if (stream_->Start() != wave::kWaveOk) return false;
  running_ = true;
  thread_ = std::thread(&MonitorRecorder::Run, this);
  return true;
}

void MonitorRecorder::Run() {
  size_t next = 0;
  wave::WaveEvent* events[] = {&event_};
  while (running_) {
    if (wave::WaitForAnyEvent(events, 1, 100) != 0) continue;
    // The reset comes before the buffers are looked at, so one that finishes during the loop below
    // raises the event again and is not left waiting.
    event_.Reset();
    while (headers_[next].IsDone() && !headers_[next].IsInQueue() && running_) {
      wave::WaveHeader& header = headers_[next];
      const size_t have = count_.load(std::memory_order_relaxed);
      // Once samples_ is full, n is 0 and the buffers still go round, so the stream does not run
      // out of them.
      const size_t n = std::min<size_t>(header.bytesRecorded / 2, samples_.size() - have);
      std::memcpy(samples_.data() + have, header.data, n * 2);
      count_.store(have + n, std::memory_order_release);
      header.flags.fetch_and(~wave::kHeaderDone);
      stream_->AddBuffer(&header);
      next = (next + 1) % kBuffers;
    }
  }
}

uint64_t MonitorRecorder::ServerTrouble() const {
  auto* stream = dynamic_cast<pulse::PulseWaveStream*>(stream_.get());
  return stream ? stream->DroppedBytes() : 0;
}

void MonitorRecorder::Stop() { StopProbeThread(running_, thread_, stream_); }

}  // namespace vocilex::probe
