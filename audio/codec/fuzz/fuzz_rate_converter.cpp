// A stand-in for the sample-rate converter, linked into the decoder fuzzers in place of the
// library layer: designing a filter for 8, 16 or 32 kHz costs the library milliseconds, which
// would make every input with such a rate a thousand times dearer than its parsing. The stand-in
// keeps what the decoders rely on (about ratio samples out per sample in, a short delay before
// the first ones, never more than the capacity given) at the cost of a fill, so the fuzzers spend
// their time in our parsing and block bookkeeping. The library layer has its own tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "audio/codec/no_coverage.h"
#include "platform/resample/sample_rate_converter.h"

namespace vocilex {

namespace {

// Output held back like a filter's delay, so that the lead-in and tail bookkeeping runs.
constexpr uint64_t kDelay = 16;
// Unlike the library, the stand-in never hands out more than its delay late.
constexpr size_t kOutputMargin = kDelay + 1;

struct State {
  uint64_t inputSeen = 0;
  uint64_t outputGiven = 0;
  float last = 0.0f;
};

State& StateOf(void* handle) { return *static_cast<State*>(handle); }

// Silence ending in the level of the input's last sample: the decoders' bookkeeping does not
// look at values, and one memset costs a fraction of a sample-by-sample fill (which the
// sanitizer checks store by store) for the lead-in silence the stages feed at every start.
void Fill(float* output, size_t count, float last) {
  if (count == 0) return;
  std::memset(output, 0, (count - 1) * sizeof(float));
  output[count - 1] = last;
}

}  // namespace

SampleRateConverter::~SampleRateConverter() { Close(); }

bool SampleRateConverter::Open(double inputRate, double outputRate) {
  Close();
  if (!(inputRate > 0.0) || !(outputRate > 0.0)) return false;
  handle_ = new State;
  ratio_ = outputRate / inputRate;
  failed_ = false;
  return true;
}

void SampleRateConverter::Close() {
  delete static_cast<State*>(handle_);
  handle_ = nullptr;
  failed_ = false;
}

VOCILEX_NO_COVERAGE size_t SampleRateConverter::Process(const float* input, size_t count, float* output,
                                                        size_t capacity) {
  if (handle_ == nullptr || failed_) return 0;
  State& state = StateOf(handle_);
  if (input == nullptr) count = 0;
  state.inputSeen += count;
  const auto due = static_cast<uint64_t>(std::floor(static_cast<double>(state.inputSeen) * ratio_));
  const uint64_t ready = due > state.outputGiven + kDelay ? due - kDelay - state.outputGiven : 0;
  const size_t written = static_cast<size_t>(std::min<uint64_t>(ready, capacity));
  if (count > 0) state.last = input[count - 1];
  Fill(output, written, state.last);
  state.outputGiven += written;
  return written;
}

VOCILEX_NO_COVERAGE size_t SampleRateConverter::Flush(float* output, size_t capacity) {
  if (handle_ == nullptr || failed_) return 0;
  State& state = StateOf(handle_);
  const auto due = static_cast<uint64_t>(std::floor(static_cast<double>(state.inputSeen) * ratio_));
  const size_t written = static_cast<size_t>(std::min<uint64_t>(due - std::min(due, state.outputGiven), capacity));
  Fill(output, written, state.last);
  state.outputGiven += written;
  return written;
}

void SampleRateConverter::Restart() {
  if (handle_ != nullptr) StateOf(handle_) = State{};
}

size_t SampleRateConverter::MaxOutputFor(size_t count) const {
  return static_cast<size_t>(std::ceil(static_cast<double>(count) * ratio_)) + kOutputMargin;
}

}  // namespace vocilex
