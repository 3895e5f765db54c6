#include "audio/codec/engine_rate_stage.h"

#include "audio/codec/pcm_mixdown.h"
#include "audio/codec/wave_format_ex.h"

namespace vocilex {

bool EngineRateStage::Open(uint32_t sourceRate, size_t maxSliceLength) {
  Close();
  if (sourceRate == 0 || maxSliceLength == 0) return false;
  resampling_ = sourceRate != kEngineSampleRate;
  if (resampling_) {
    if (!converter_.Open(sourceRate, kEngineSampleRate)) return false;
    capacity_ = converter_.MaxOutputFor(maxSliceLength);
    converted_ = std::make_unique<float[]>(capacity_);
  } else {
    capacity_ = maxSliceLength;
  }
  output_ = std::make_unique<int16_t[]>(capacity_);
  sourceRate_ = sourceRate;
  maxSliceLength_ = maxSliceLength;
  return true;
}

void EngineRateStage::Close() {
  converter_.Close();
  converted_.reset();
  output_.reset();
  sourceRate_ = 0;
  maxSliceLength_ = 0;
  capacity_ = 0;
  resampling_ = false;
  flushed_ = false;
}

size_t EngineRateStage::Convert(const float* mono, size_t count) {
  if (!IsOpen()) return 0;
  if (count > maxSliceLength_) count = maxSliceLength_;
  if (!resampling_) {
    QuantizeToInt16(mono, count, output_.get());
    return count;
  }
  if (flushed_) Restart();
  return Quantize(converter_.Process(mono, count, converted_.get(), capacity_));
}

size_t EngineRateStage::Flush() {
  if (!IsOpen() || !resampling_) return 0;
  flushed_ = true;
  return Quantize(converter_.Flush(converted_.get(), capacity_));
}

void EngineRateStage::Restart() {
  if (resampling_) converter_.Restart();
  flushed_ = false;
}

size_t EngineRateStage::Quantize(size_t count) {
  QuantizeToInt16(converted_.get(), count, output_.get());
  return count;
}

}  // namespace vocilex
