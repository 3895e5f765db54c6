#include "audio/codec/engine_rate_stage.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "audio/codec/no_coverage.h"
#include "audio/codec/pcm_mixdown.h"
#include "audio/codec/wave_format_ex.h"

namespace vocilex {

namespace {

// About 23 ms at the engine rate: small enough to keep the feeding cheap, large enough
// to need few converter calls per block.
constexpr size_t kBaseChunk = 1024;
// Chunk lengths aligned to the rates' common period only up to this length; beyond it
// a signal may start a fraction of a sample off, which nobody can hear.
constexpr size_t kMaxAlignedChunk = 16384;
// Silence fed before every signal: enough for the converter's filter to forget what
// came before and for its internal buffers to reach their working size (the converter
// grows them over its first eight or so calls).
constexpr size_t kLeadInChunks = 16;
// Most silent chunks used to drain a signal's end; far beyond the filter's length.
constexpr size_t kMaxDrainChunks = 64;

}  // namespace

bool EngineRateStage::Open(uint32_t sourceRate, size_t maxSliceLength) {
  Close();
  if (sourceRate == 0 || maxSliceLength == 0) return false;
  resampling_ = sourceRate != kEngineSampleRate;
  if (resampling_) {
    if (!converter_.Open(sourceRate, kEngineSampleRate)) return false;
    const size_t period = sourceRate / std::gcd(sourceRate, kEngineSampleRate);
    chunkLength_ = period <= kMaxAlignedChunk ? period * ((kBaseChunk + period - 1) / period) : kBaseChunk;
    pending_ = std::make_unique<float[]>(chunkLength_);
    // A block holds one slice, the chunk held back before it and, at the end, the tail.
    capacity_ = converter_.MaxOutputFor(maxSliceLength + 2 * chunkLength_);
  } else {
    capacity_ = maxSliceLength;
  }
  converted_ = std::make_unique_for_overwrite<float[]>(capacity_);  // both written before read
  output_ = std::make_unique_for_overwrite<int16_t[]>(capacity_);
  sourceRate_ = sourceRate;
  maxSliceLength_ = maxSliceLength;
  Prime();
  return true;
}

void EngineRateStage::Close() {
  converter_.Close();
  pending_.reset();
  converted_.reset();
  output_.reset();
  sourceRate_ = 0;
  maxSliceLength_ = 0;
  resampling_ = false;
  chunkLength_ = pendingCount_ = 0;
  capacity_ = collected_ = 0;
  inputFed_ = outputSeen_ = signalStart_ = signalInput_ = 0;
  signalEnd_ = UINT64_MAX;
  finished_ = false;
}

void EngineRateStage::Restart() {
  if (!IsOpen()) return;
  if (resampling_) converter_.Restart();
  Prime();
}

void EngineRateStage::Prime() {
  collected_ = 0;
  pendingCount_ = 0;
  finished_ = false;
  inputFed_ = outputSeen_ = 0;
  if (resampling_) StartSignal(kLeadInChunks);
}

// The silence lead-in and the drain run the converter over fixed chunks whatever the file
// holds: left out of the fuzzers' coverage counting like the per-sample loops.
VOCILEX_NO_COVERAGE void EngineRateStage::StartSignal(size_t zeroChunks) {
  signalStart_ = UINT64_MAX;  // everything fed now is discarded
  signalEnd_ = UINT64_MAX;
  std::fill(pending_.get(), pending_.get() + chunkLength_, 0.0f);
  for (size_t i = 0; i < zeroChunks; ++i) Feed(pending_.get());
  // The output position of the first sample fed next; exact when the chunks are aligned.
  signalStart_ = (inputFed_ * kEngineSampleRate + sourceRate_ / 2) / sourceRate_;
  signalInput_ = 0;
  pendingCount_ = 0;
  finished_ = false;
}

VOCILEX_NO_COVERAGE void EngineRateStage::Feed(const float* chunk) {
  float* const into = converted_.get() + collected_;
  const size_t produced = converter_.Process(chunk, chunkLength_, into, capacity_ - collected_);
  inputFed_ += chunkLength_;
  // Keep what lies inside the signal: nothing of the silence before it, nothing behind it.
  const uint64_t begin = outputSeen_;
  const uint64_t end = outputSeen_ + produced;
  outputSeen_ = end;
  const uint64_t keepBegin = std::clamp(signalStart_, begin, end);
  const uint64_t keepEnd = std::clamp(signalEnd_, keepBegin, end);
  const size_t kept = static_cast<size_t>(keepEnd - keepBegin);
  if (kept > 0 && keepBegin > begin) std::memmove(into, into + (keepBegin - begin), kept * sizeof(float));
  collected_ += kept;
}

void EngineRateStage::Convert(const float* mono, size_t count) {
  if (!IsOpen()) return;
  count = std::min(count, maxSliceLength_);
  if (!resampling_) {
    count = std::min(count, capacity_ - collected_);
    std::memcpy(converted_.get() + collected_, mono, count * sizeof(float));
    collected_ += count;
    return;
  }
  if (finished_) StartSignal(kLeadInChunks);
  signalInput_ += count;
  while (count > 0) {
    if (pendingCount_ == 0 && count >= chunkLength_) {
      Feed(mono);
      mono += chunkLength_;
      count -= chunkLength_;
      continue;
    }
    const size_t take = std::min(count, chunkLength_ - pendingCount_);
    std::memcpy(pending_.get() + pendingCount_, mono, take * sizeof(float));
    pendingCount_ += take;
    mono += take;
    count -= take;
    if (pendingCount_ == chunkLength_) {
      Feed(pending_.get());
      pendingCount_ = 0;
    }
  }
}

VOCILEX_NO_COVERAGE void EngineRateStage::Finish() {
  if (!IsOpen() || !resampling_ || finished_) return;
  signalEnd_ = signalStart_ + (signalInput_ * kEngineSampleRate + sourceRate_ / 2) / sourceRate_;
  // What is held back goes in padded with silence, then silence until the filter has
  // given out the signal's last sample.
  std::fill(pending_.get() + pendingCount_, pending_.get() + chunkLength_, 0.0f);
  Feed(pending_.get());
  std::fill(pending_.get(), pending_.get() + pendingCount_, 0.0f);
  pendingCount_ = 0;
  for (size_t i = 0; i < kMaxDrainChunks && outputSeen_ < signalEnd_ && collected_ < capacity_ && !failed(); ++i) {
    Feed(pending_.get());
  }
  finished_ = true;
}

size_t EngineRateStage::TakeOutput(const int16_t*& samples) {
  samples = output_.get();
  const size_t count = collected_;
  QuantizeToInt16(converted_.get(), count, output_.get());
  collected_ = 0;
  return count;
}

}  // namespace vocilex
