#pragma once
// The MP3 decoder: MPEG audio frames decoded with libmad from the file in memory, stereo
// mixed down to mono, and converted to the engine rate like every other sound.

#include <cstddef>
#include <memory>

#include "audio/codec/audio_codec.h"
#include "audio/codec/engine_rate_stage.h"
#include "audio/codec/mp3_encoder_info.h"

struct mad_stream;
struct mad_frame;
struct mad_synth;

namespace vocilex {

class AudioCodecMp3 : public AudioCodec {
 public:
  // 40960 bytes of file data and the 8 zero bytes libmad must find behind the last frame.
  static constexpr uint32_t kInputData = 40960;
  static constexpr uint32_t kInputGuard = 8;
  static constexpr uint32_t kInputSize = kInputData + kInputGuard;
  // One decoded block holds 400 ms of the source (less for a shorter sound); MPEG audio
  // runs at 48000 Hz at most.
  static constexpr uint32_t kMaxSourceRate = 48000;
  static constexpr uint32_t kMaxFrameSamples = 1152;
  // Samples by which the synthesis lags the encoder's input; with the encoder's own delay
  // it makes up the silence in front of the sound.
  static constexpr uint32_t kDecoderDelay = 529;

  AudioCodecMp3();
  ~AudioCodecMp3() override;

  ACErrorNum InitCodec() override;
  void CloseCodec() override;
  void Reset() override;
  bool DecodeBlock(uint32_t& consumed, uint32_t& produced) override;

 private:
  struct Decoder;

  // Which samples of a pass over the file are sound: the encoder's delay in front and
  // its padding behind are cut off when the file's information frame tells them.
  struct PassTrim {
    uint64_t begin = 0;
    uint64_t end = UINT64_MAX;
  };

  bool NeedsInput() const;
  uint32_t FillInput();
  void StartPass(const Mp3EncoderInfo& info);
  size_t ConvertPcm(float* destination, size_t first, size_t last);
  // Sets up a converter for every sample rate the file's frame headers name (a set of
  // bits by the rate's index), so that playing a file that changes its rate never has to
  // set one up.
  void PrepareStages(uint32_t rates);
  EngineRateStage* OpenStage(uint32_t rate);
  bool SelectRate(uint32_t rate, uint32_t& produced);
  // Source samples in one block at the rate: 400 ms, or what the rate's frames hold in all.
  size_t SliceLength(uint32_t rate) const;
  // Queues what the converter collected as one block.
  uint32_t PushConverted();
  void RestartDecoder();

  std::unique_ptr<Decoder> decoder_;  // libmad's stream, frame and synth
  std::unique_ptr<uint8_t[]> input_;
  std::unique_ptr<float[]> block_;  // one block at the source rate, before conversion
  size_t blockCapacity_ = 0;        // the longest slice of any rate
  // One converter for each of the nine MPEG audio sample rates the file uses, and the
  // one the current frames go through (a closed one before the first frame).
  static constexpr size_t kMpegRateCount = 9;
  std::unique_ptr<EngineRateStage> stages_[kMpegRateCount];
  size_t sliceLengths_[kMpegRateCount] = {};  // by the rate's index; see SliceLength
  EngineRateStage noStage_;
  EngineRateStage* stage_ = &noStage_;
  PassTrim trim_;
  uint64_t passPosition_ = 0;  // decoded samples since the information frame
};

}  // namespace vocilex
