#pragma once
// A playable sound: a decoder behind a forwarding layer, with a playing flag, a volume
// and mixing into an engine buffer.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio/codec/audio_codec_bse.h"

namespace vocilex {

// Forwards nothing by itself; holds the decorated decoder (none by default).
class AudioCodecDecorator : public AudioCodecBse {
 protected:
  AudioCodecBse* codec_ = nullptr;
};

// Forwards every operation to the held decoder; without one, answers as an empty,
// finished sound.
class AudioStream : public AudioCodecDecorator {
 public:
  AudioStream() = default;
  ~AudioStream() override = default;
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  ACErrorNum Attach(const uint8_t* data, uint32_t bytes) override;
  void Detach() override;
  bool IsInit() override;
  ACErrorNum InitCodec() override;
  void CloseCodec() override;
  uint16_t GetFormatTag() override;
  void SetLoop(bool loop) override;
  uint32_t GetSize() override;
  uint32_t GetRemaining() override;
  void Rewind() override;
  bool IsEndOfData() override;
  bool IsFinished() override;
  void Reset() override;
  ACErrorNum Read(int16_t* samples, uint32_t bytes, uint32_t& bytesRead) override;
  bool Prefetch() override;
  bool DecodeBlock(uint32_t& consumed, uint32_t& produced) override;

  // Set by the owner from any thread; read by the mixing thread.
  std::atomic<bool> playing{true};
  std::atomic<uint16_t> volume{100};  // percent, 0 to 100

 protected:
  // Makes sure the scratch buffer holds count samples. Allocates only when it must grow.
  bool ReserveMixBuffer(size_t count);

  std::unique_ptr<int16_t[]> mixBuffer_;
  size_t mixBufferSize_ = 0;  // bytes
};

}  // namespace vocilex
