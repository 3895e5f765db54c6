#include "platform/resample/sample_rate_converter.h"

#include <soxr.h>

#include <cmath>

namespace vocilex {

namespace {

soxr_t Handle(void* handle) { return static_cast<soxr_t>(handle); }

// soxr hands out its output in bursts of its internal block size, a few thousand samples
// more or less than the exact share of one input slice; the margin absorbs that.
constexpr size_t kOutputMargin = 8192;

}  // namespace

SampleRateConverter::~SampleRateConverter() { Close(); }

bool SampleRateConverter::Open(double inputRate, double outputRate) {
  Close();
  if (!(inputRate > 0.0) || !(outputRate > 0.0)) return false;
  soxr_error_t error = nullptr;
  // Float in and out: the callers quantize to 16 bits themselves, without dither, so
  // that the same input always gives the same samples.
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_t handle = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, nullptr);
  if (error != nullptr || handle == nullptr) {
    if (handle != nullptr) soxr_delete(handle);
    return false;
  }
  handle_ = handle;
  ratio_ = outputRate / inputRate;
  failed_ = false;
  return true;
}

void SampleRateConverter::Close() {
  if (handle_ != nullptr) soxr_delete(Handle(handle_));
  handle_ = nullptr;
  failed_ = false;
}

size_t SampleRateConverter::Process(const float* input, size_t count, float* output, size_t capacity) {
  if (handle_ == nullptr || failed_) return 0;
  // A null input would tell soxr that the signal has ended.
  static const float kNoInput = 0.0f;
  if (count == 0 || input == nullptr) {
    input = &kNoInput;
    count = 0;
  }
  size_t used = 0;
  size_t written = 0;
  while (written < capacity) {
    size_t taken = 0;
    size_t produced = 0;
    if (soxr_process(Handle(handle_), input + used, count - used, &taken, output + written, capacity - written,
                     &produced) != nullptr) {
      failed_ = true;
      return written;
    }
    used += taken;
    written += produced;
    if (used >= count && produced == 0) break;
    if (taken == 0 && produced == 0) break;
  }
  return written;
}

size_t SampleRateConverter::Flush(float* output, size_t capacity) {
  if (handle_ == nullptr || failed_) return 0;
  size_t written = 0;
  while (written < capacity) {
    size_t produced = 0;
    if (soxr_process(Handle(handle_), nullptr, 0, nullptr, output + written, capacity - written, &produced) !=
        nullptr) {
      failed_ = true;
      break;
    }
    if (produced == 0) break;
    written += produced;
  }
  return written;
}

void SampleRateConverter::Restart() {
  if (handle_ == nullptr) return;
  failed_ = soxr_clear(Handle(handle_)) != nullptr;
}

size_t SampleRateConverter::MaxOutputFor(size_t count) const {
  return static_cast<size_t>(std::ceil(static_cast<double>(count) * ratio_)) + kOutputMargin;
}

}  // namespace vocilex
