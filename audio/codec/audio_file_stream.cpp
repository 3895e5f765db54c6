#include "audio/codec/audio_file_stream.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "audio/base/log.h"
#include "audio/codec/media_format.h"
#include "audio/codec/sample_mix.h"

namespace vocilex {

namespace {

// Engine buffers are 20 to 80 ms; the scratch buffer holds 200 ms and is reserved at
// open. Longer requests are mixed in portions of it, so mixing never allocates.
constexpr size_t kMixPortion = 8820;

}  // namespace

AudioFileStream::~AudioFileStream() { Close(); }

void AudioFileStream::Close() {
  if (ownedCodec_) {
    ownedCodec_->CloseCodec();
    ownedCodec_.reset();
  }
  codec_ = nullptr;
  file_.reset();
  name_.clear();
  isOpen_ = false;
}

ACErrorNum AudioFileStream::OpenMediaFile(std::string_view path) {
  const std::string pathText(path);
  LogEnter("AudioFileStream::OpenMediaFile", "%s", pathText.c_str());
  Close();
  SoundFileBytes bytes;
  ACErrorNum result = ReadSoundFile(path, bytes);
  if (result == AC_OK) result = OpenSoundBytes(std::move(bytes), std::filesystem::path(pathText).filename().string());
  LogLeave("AudioFileStream::OpenMediaFile", "%s", AudioCodecErrorText(result).c_str());
  return result;
}

ACErrorNum AudioFileStream::OpenSoundBytes(SoundFileBytes bytes, std::string name) {
  Close();
  ACErrorNum result = AC_OK;
  // The content decides: a WAV saved under another name is still a WAV, and bytes that are
  // neither must not reach a decoder that would play them as noise.
  const uint16_t tag = bytes ? GetMediaFormatFromContent(bytes->data.get(), bytes->size) : 0;
  if (tag == 0) {
    result = AC_ERR_FORMAT;
  } else if ((ownedCodec_ = CreateAudioCodec(tag)) == nullptr) {
    result = AC_ERR_UNSUPPORTED;
  } else if (bytes->size > UINT32_MAX) {
    result = AC_ERR_OPEN;  // the decoders count in 32 bits; the size limit keeps far below
  } else {
    codec_ = ownedCodec_.get();
    result = codec_->Attach(bytes->data.get(), static_cast<uint32_t>(bytes->size));
    if (result == AC_OK) {
      codec_->Reset();
      if (codec_->InitCodec() != AC_OK) {
        result = AC_ERR_FORMAT;
      } else if (!codec_->Prefetch()) {
        result = AC_ERR_CONVERT;
      }
    }
  }

  if (result == AC_OK) {
    ReserveMixBuffer(kMixPortion);
    file_ = std::move(bytes);
    name_ = std::move(name);
    isOpen_ = true;
  } else {
    Close();
  }
  return result;
}

void AudioFileStream::SwapSound(AudioFileStream& other) {
  std::swap(ownedCodec_, other.ownedCodec_);
  std::swap(codec_, other.codec_);
  std::swap(file_, other.file_);
  std::swap(name_, other.name_);
  std::swap(isOpen_, other.isOpen_);
  std::swap(mixBuffer_, other.mixBuffer_);
  std::swap(mixBufferSize_, other.mixBufferSize_);
}

bool AudioFileStream::IsPlaying() { return playing && !IsFinished(); }

void AudioFileStream::MixInto(int16_t* destination, size_t count) {
  if (!playing || IsFinished() || destination == nullptr || mixBuffer_ == nullptr) return;
  const size_t portion = mixBufferSize_ / 2;
  const unsigned percent = volume;
  while (count > 0) {
    const size_t wanted = std::min(count, portion);
    uint32_t bytesRead = 0;
    if (Read(mixBuffer_.get(), static_cast<uint32_t>(wanted * 2), bytesRead) != AC_OK) return;
    const size_t samples = bytesRead / 2;
    ScaleVolume(mixBuffer_.get(), samples, percent);
    MixAddSaturated(destination, mixBuffer_.get(), samples);
    if (samples < wanted) return;  // the sound has ended
    destination += wanted;
    count -= wanted;
  }
}

ACErrorNum CheckMediaFile(std::string_view path) {
  AudioFileStream stream;
  return stream.OpenMediaFile(path);
}

}  // namespace vocilex
