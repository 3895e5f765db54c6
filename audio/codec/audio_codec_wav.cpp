#include "audio/codec/audio_codec_wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "audio/base/log.h"
#include "audio/codec/pcm_mixdown.h"
#include "audio/codec/riff_parser.h"

namespace vocilex {

namespace {

// The conversion layer's "no conversion possible" number, kept for the log line.
constexpr unsigned kConversionNotPossible = 512;
constexpr unsigned kConversionFailed = 1;

std::string DescribeConversion(const WaveFormatEx& from, const WaveFormatEx& to) {
  char text[512];
  std::snprintf(text, sizeof text,
                "From: wFormatTag=%u, nChannels=%u, wBitsPerSample=%u, nSamplesPerSec=%u, "
                "nBlockAlign=%u, nAvgBytesPerSec=%u, cbSize=%u\n"
                "To: wFormatTag=%u, nChannels=%u, wBitsPerSample=%u, nSamplesPerSec=%u, "
                "nBlockAlign=%u, nAvgBytesPerSec=%u, cbSize=%u",
                from.formatTag, from.channels, from.bitsPerSample, from.samplesPerSec, from.blockAlign,
                from.avgBytesPerSec, from.cbSize, to.formatTag, to.channels, to.bitsPerSample, to.samplesPerSec,
                to.blockAlign, to.avgBytesPerSec, to.cbSize);
  return text;
}

}  // namespace

AudioCodecWav::AudioCodecWav() { sourceFormat_.formatTag = kWaveFormatPcm; }

AudioCodecWav::~AudioCodecWav() { CloseCodec(); }

ACErrorNum AudioCodecWav::Attach(const uint8_t* data, uint32_t bytes) {
  AudioCodec::Attach(data, bytes);
  const std::optional<WavLayout> layout = ParseWavHeader(data, data != nullptr ? bytes : 0);
  if (!layout) {
    LogPoint("AudioCodecWav::Attach", "Parse header error");
    Detach();
    sourceFormat_ = WaveFormatEx{};
    sourceFormat_.formatTag = kWaveFormatPcm;
    return AC_ERR_FORMAT;
  }
  sourceFormat_ = layout->format;
  dataBegin_ = cursor_ = data + layout->dataOffset;
  dataSize_ = static_cast<uint32_t>(layout->dataSize);
  return AC_OK;
}

void AudioCodecWav::CheckNeedConvert() { needsConversion_ = !(sourceFormat_ == kEngineFormat); }

ACErrorNum AudioCodecWav::InitCodec() {
  LogEnter("AudioCodecWav::InitCodec");
  CloseCodec();
  const std::string params = DescribeConversion(sourceFormat_, kEngineFormat);
  LogPoint("AudioCodecWav::InitCodec", "Convert params.\n%s", params.c_str());

  ACErrorNum result = AC_OK;
  CheckNeedConvert();
  // A sound shorter than a block never fills one: its room follows its length, so that many
  // short sounds do not each hold the room of 400 ms blocks.
  if (!needsConversion_) {
    ReserveQueue(std::clamp<size_t>(dataSize_ / 2, 1, kBlockLength));
  } else {
    const WaveFormatEx& f = sourceFormat_;
    if (!IsSupportedPcmLayout(f.channels, f.bitsPerSample) || f.samplesPerSec < kMinSampleRate ||
        f.samplesPerSec > kMaxSampleRate) {
      LogError("ACM open error: %u. Convert params: %s", kConversionNotPossible, params.c_str());
      result = AC_ERR_UNSUPPORTED;
    } else {
      // 400 ms of the source per block, like the engine-format blocks. The slice is whole
      // frames: a slice that split a frame would shift every later sample by a byte or two
      // and turn the rest of the sound into noise.
      const uint32_t slice = static_cast<uint32_t>(
          std::lround(static_cast<float>(f.avgBytesPerSec) * (static_cast<float>(kBlockLength * 2) / 88200.0f)));
      const uint32_t length = std::min(slice, dataSize_);
      sourceLength_ = std::max<uint32_t>(length - length % f.blockAlign, f.blockAlign);
      const size_t frames = sourceLength_ / f.blockAlign;
      mono_ = std::make_unique_for_overwrite<float[]>(frames);  // written before read
      if (!rateStage_.Open(f.samplesPerSec, frames)) {
        LogError("ACM open error: %u. Convert params: %s", kConversionFailed, params.c_str());
        result = AC_ERR_CONVERT;
      } else {
        ReserveQueue(rateStage_.MaxOutput());
      }
    }
  }
  if (result == AC_OK) {
    isOpen_ = 1;
  } else {
    CloseCodec();
  }
  LogLeave("AudioCodecWav::InitCodec", "%d", static_cast<int>(result));
  return result;
}

void AudioCodecWav::CloseCodec() {
  LogEnter("AudioCodecWav::CloseCodec");
  queue_.Release();
  rateStage_.Close();
  mono_.reset();
  sourceLength_ = 0;
  isOpen_ = 0;
  LogLeave("AudioCodecWav::CloseCodec");
}

void AudioCodecWav::Reset() {
  AudioCodec::Reset();
  // A restart is a new signal: nothing of the converter's filter may carry over.
  rateStage_.Restart();
}

bool AudioCodecWav::DecodeBlock(uint32_t& consumed, uint32_t& produced) {
  consumed = produced = 0;
  return needsConversion_ ? DecodeConvert(consumed, produced) : DecodeCopy(consumed, produced);
}

bool AudioCodecWav::DecodeCopy(uint32_t& consumed, uint32_t& produced) {
  const uint32_t left = GetRemaining();
  uint32_t n = std::min<uint32_t>(kBlockLength * 2, left);
  n -= n % 2;
  if (n == 0) {
    cursor_ += left;  // a lone trailing byte is no sample
    consumed = left;
    return true;
  }
  produced = PushBlock(reinterpret_cast<const int16_t*>(cursor_), n);
  NoteSourceSamples(n / 2);
  cursor_ += n;
  consumed = n;
  return true;
}

bool AudioCodecWav::DecodeConvert(uint32_t& consumed, uint32_t& produced) {
  if (!IsInit()) return false;
  const uint32_t left = GetRemaining();
  const uint32_t frameBytes = sourceFormat_.blockAlign;
  uint32_t n = std::min(sourceLength_, left);
  n -= n % frameBytes;
  if (n == 0) {
    cursor_ += left;  // a partial frame at the end is no sample
    consumed = left;
  } else {
    const size_t frames = n / frameBytes;
    MixPcmToMono(cursor_, frames, sourceFormat_.channels, sourceFormat_.bitsPerSample, mono_.get());
    cursor_ += n;
    consumed = n;
    NoteSourceSamples(frames);
    rateStage_.Convert(mono_.get(), frames);
  }
  // Only a sound that ends gets the converter's tail; a looping one runs on into its
  // start, so the loop point has neither a gap nor a click.
  if (IsEndOfData() && !loop_) rateStage_.Finish();
  if (rateStage_.failed()) {
    LogError("Convertion stream error: %d", static_cast<int>(kConversionFailed));
    return false;
  }
  const int16_t* block = nullptr;
  const size_t count = rateStage_.TakeOutput(block);
  if (count > 0) produced = PushBlock(block, static_cast<uint32_t>(count * 2));
  return true;
}

}  // namespace vocilex
