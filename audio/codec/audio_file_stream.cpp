#include "audio/codec/audio_file_stream.h"

#include <algorithm>
#include <filesystem>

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
  file_.Close();
  name_.clear();
  isOpen_ = false;
}

ACErrorNum AudioFileStream::OpenMediaFile(std::string_view path) {
  const std::string pathText(path);
  LogEnter("AudioFileStream::OpenMediaFile", "%s", pathText.c_str());
  Close();

  ACErrorNum result = AC_OK;
  const uint16_t tag = GetMediaFormatFromPath(path);
  if (tag == 0) {
    result = AC_ERR_UNSUPPORTED;
  } else if ((ownedCodec_ = CreateAudioCodec(tag)) == nullptr) {
    result = AC_ERR_UNSUPPORTED;
  } else if (!file_.Open(pathText)) {
    result = AC_ERR_OPEN;
  } else {
    codec_ = ownedCodec_.get();
    result = codec_->Attach(file_.View(), file_.Size());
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
    name_ = std::filesystem::path(pathText).filename().string();
    isOpen_ = true;
  } else {
    Close();
  }
  LogLeave("AudioFileStream::OpenMediaFile", "%s", AudioCodecErrorText(result).c_str());
  return result;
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
