/*
 * Plays recorded blocks back through ring control and notes what became of them. Start reserves
 * the memory, then opens the output and last the microphone, since the first block already needs
 * both; after that the work happens in OnInputData, block by block. Its two counters are stored
 * with release after the data they cover, so a thread that reads a count with acquire finds that
 * data complete.
 */
#include "audio/engine/probe/loopback_engine.h"

#include <algorithm>
#include <cstring>

#include "audio/engine/sound_devices.h"
#include "platform/pulse/pulse_wave_stream.h"

namespace vocilex::probe {

LoopbackEngine::~LoopbackEngine() { Stop(); }

int LoopbackEngine::Start(const LoopbackSettings& settings) {
  int microphone = kPaNoDevice, output = kPaNoDevice;
  if (int error = PaGetDevNByName(settings.microphone, 1, &microphone); error != kPaSuccess) return error;
  if (int error = PaGetDevNByName(settings.output, 2, &output); error != kPaSuccess) return error;
  // Output buffers as the voice service sizes them: room for a block lengthened to twice
  // the ring minimum.
  const uint32_t ringMin = MsToSamples(settings.ringMinMs, settings.rate);
  const uint32_t ringMax = MsToSamples(settings.ringMaxMs, settings.rate);
  const uint32_t workSamples = std::max(2 * ringMin, 2 * MsToSamples(settings.bufferMs, settings.rate));
  work_.assign(workSamples, 0);
  records_.assign(settings.maxBlocks, BlockRecord{});
  blocks_ = 0;
  input_.assign(settings.inputSamples, 0);
  inputCount_ = 0;
  if (int error = StartEngine(kPaEventMode); error != kPaSuccess) return error;
  if (int error =
          output_.Open(output, 16, settings.rate, SamplesToMs(workSamples, settings.rate), settings.bufferCount, this);
      error != kPaSuccess) {
    return error;
  }
  output_.SetRing(ringMin, ringMax, nullptr);
  output_.Start();
  if (int error = microphone_.Open(microphone, 16, settings.rate, settings.bufferMs, settings.bufferCount, this);
      error != kPaSuccess) {
    return error;
  }
  return microphone_.Start();
}

void LoopbackEngine::Stop() { StopEngine(); }

uint64_t LoopbackEngine::ServerTrouble() const {
  uint64_t trouble = 0;
  if (auto* out = dynamic_cast<pulse::PulseWaveStream*>(output_.GetHandle())) trouble += out->Underflows();
  if (auto* in = dynamic_cast<pulse::PulseWaveStream*>(microphone_.GetHandle())) trouble += in->DroppedBytes();
  return trouble;
}

void LoopbackEngine::OnInputData(PaBufferInfo* buffer) {
  // A block may fill only half of work_, as ring control can lengthen it in place: with the
  // default settings work_ has 3528 samples (twice 40 ms at 44100) and a block is cut at 1764.
  const int samples = static_cast<int>(std::min<size_t>(buffer->bytesUsed / 2, work_.size() / 2));
  std::memcpy(work_.data(), buffer->data, samples * sizeof(int16_t));
  const size_t kept = inputCount_.load(std::memory_order_relaxed);
  // A full input_ takes nothing more: with room for 1000 samples, blocks of 882 add 882, 118 and
  // then 0.
  const size_t keep = std::min<size_t>(samples, input_.size() - kept);
  std::memcpy(input_.data() + kept, work_.data(), keep * sizeof(int16_t));
  inputCount_.store(kept + keep, std::memory_order_release);
  PaQueueInfo queue;
  output_.GetQueueInfo(queue);
  BlockRecord record;
  record.queued = queue.queuedBytes / 2;
  record.serverTrouble = ServerTrouble();
  // A dropped block comes back as 0 samples, and the write below then gets a length of 0.
  record.written = output_.RingControl(work_.data(), samples, &record.action);
  record.result = output_.Write(work_.data(), static_cast<uint32_t>(record.written) * 2, 0);
  const size_t n = blocks_.load(std::memory_order_relaxed);
  // The count goes on when the record is full, so BlockCount() can exceed Blocks().size().
  if (n < records_.size()) records_[n] = record;
  blocks_.store(n + 1, std::memory_order_release);
}

}  // namespace vocilex::probe
