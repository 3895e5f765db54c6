/*
 * Passes each decoder operation on to the held decoder, or answers for an empty sound when there
 * is none. Setup calls then succeed without effect, sizes are zero, and the end-of-sound queries
 * return true, which is what stops AudioFileStream from mixing. The scratch buffer for mixing is
 * also grown here.
 */
#include "audio/codec/audio_stream.h"

#include <new>

namespace vocilex {

ACErrorNum AudioStream::Attach(const uint8_t* data, uint32_t bytes) {
  return codec_ != nullptr ? codec_->Attach(data, bytes) : AC_OK;
}
void AudioStream::Detach() {
  if (codec_ != nullptr) codec_->Detach();
}
bool AudioStream::IsInit() { return codec_ != nullptr && codec_->IsInit(); }
ACErrorNum AudioStream::InitCodec() { return codec_ != nullptr ? codec_->InitCodec() : AC_OK; }
void AudioStream::CloseCodec() {
  if (codec_ != nullptr) codec_->CloseCodec();
}
uint16_t AudioStream::GetFormatTag() { return codec_ != nullptr ? codec_->GetFormatTag() : 0; }
void AudioStream::SetLoop(bool loop) {
  if (codec_ != nullptr) codec_->SetLoop(loop);
}
uint32_t AudioStream::GetSize() { return codec_ != nullptr ? codec_->GetSize() : 0; }
uint32_t AudioStream::GetRemaining() { return codec_ != nullptr ? codec_->GetRemaining() : 0; }
void AudioStream::Rewind() {
  if (codec_ != nullptr) codec_->Rewind();
}
bool AudioStream::IsEndOfData() { return codec_ == nullptr || codec_->IsEndOfData(); }
bool AudioStream::IsFinished() { return codec_ == nullptr || codec_->IsFinished(); }
void AudioStream::Reset() {
  if (codec_ != nullptr) codec_->Reset();
}
// Without a decoder the destination stays untouched, so a caller must go by bytesRead and not by
// AC_OK.
ACErrorNum AudioStream::Read(int16_t* samples, uint32_t bytes, uint32_t& bytesRead) {
  if (codec_ == nullptr) {
    bytesRead = 0;
    return AC_OK;
  }
  return codec_->Read(samples, bytes, bytesRead);
}
// Unlike Attach and InitCodec, this fails without a decoder.
bool AudioStream::Prefetch() { return codec_ != nullptr && codec_->Prefetch(); }
bool AudioStream::DecodeBlock(uint32_t& consumed, uint32_t& produced) {
  if (codec_ == nullptr) {
    consumed = produced = 0;
    return false;
  }
  return codec_->DecodeBlock(consumed, produced);
}

// The count is in samples but the stored size in bytes: 8820 samples are kept as 17640. When
// allocation fails, the old buffer and its size stay valid; when it succeeds, the old contents are
// dropped.
bool AudioStream::ReserveMixBuffer(size_t count) {
  if (count * 2 <= mixBufferSize_) return true;
  std::unique_ptr<int16_t[]> larger(new (std::nothrow) int16_t[count]);
  if (!larger) return false;
  mixBuffer_ = std::move(larger);
  mixBufferSize_ = count * 2;
  return true;
}

}  // namespace vocilex
