#pragma once
// The interface of every sound decoder: encoded bytes in (a sound file read into memory), 16-bit mono
// samples at 44100 Hz out, read in any amount, optionally looping.

#include <cstdint>

#include "audio/base/error_texts.h"

namespace vocilex {

class AudioCodecBse {
 public:
  virtual ~AudioCodecBse() = default;

  // Takes the encoded bytes; they stay owned by the caller and must outlive the codec's use.
  virtual ACErrorNum Attach(const uint8_t* data, uint32_t bytes) = 0;
  virtual void Detach() = 0;
  virtual bool IsInit() = 0;
  virtual ACErrorNum InitCodec() = 0;
  virtual void CloseCodec() = 0;
  virtual uint16_t GetFormatTag() = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual uint32_t GetSize() = 0;
  virtual uint32_t GetRemaining() = 0;
  virtual void Rewind() = 0;
  virtual bool IsEndOfData() = 0;
  virtual bool IsFinished() = 0;
  // Back to the start with nothing decoded. Not real-time safe: the decoding state is
  // set up afresh (the owner's thread restarts a sound, not the audio thread).
  virtual void Reset() = 0;
  // Fills bytes (whole samples) of samples; bytesRead tells how many were decoded, the
  // rest is zeroed.
  // Audio thread once the decoder is open. Real-time safe, but for the one error line a WAV
  // decoder logs when its sample-rate converter fails.
  virtual ACErrorNum Read(int16_t* samples, uint32_t bytes, uint32_t& bytesRead) = 0;
  // Decode ahead / decode one block; real-time safe like Read.
  virtual bool Prefetch() = 0;
  virtual bool DecodeBlock(uint32_t& consumed, uint32_t& produced) = 0;
};

}  // namespace vocilex
