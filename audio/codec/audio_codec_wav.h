#pragma once
// The WAV decoder: integer PCM RIFF/WAVE files. Engine-format data is copied as it is;
// any other channel count, sample width or rate is mixed down to mono, converted to the
// engine rate and quantized to 16 bits.

#include <cstddef>
#include <memory>

#include "audio/codec/audio_codec.h"
#include "audio/codec/engine_rate_stage.h"

namespace vocilex {

class AudioCodecWav : public AudioCodec {
 public:
  // Source rates converted; others are reported as unsupported.
  static constexpr uint32_t kMinSampleRate = 1000;
  static constexpr uint32_t kMaxSampleRate = 384000;

  AudioCodecWav();
  ~AudioCodecWav() override;

  ACErrorNum Attach(const uint8_t* data, uint32_t bytes) override;
  ACErrorNum InitCodec() override;
  void CloseCodec() override;
  void Reset() override;
  bool DecodeBlock(uint32_t& consumed, uint32_t& produced) override;

  bool needsConversion() const { return needsConversion_; }
  // Source bytes converted per block: 400 ms of the source, whole frames.
  uint32_t sourceLength() const { return sourceLength_; }

 private:
  void CheckNeedConvert();
  bool DecodeCopy(uint32_t& consumed, uint32_t& produced);
  bool DecodeConvert(uint32_t& consumed, uint32_t& produced);

  bool needsConversion_ = false;
  uint32_t sourceLength_ = 0;
  std::unique_ptr<float[]> mono_;
  EngineRateStage rateStage_;
};

}  // namespace vocilex
