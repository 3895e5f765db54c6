#pragma once
// The shared part of the decoders: the queue of decoded blocks, reading from it,
// decoding ahead, and looping. A subclass only decodes the next block (DecodeBlock).

#include <cstdint>

#include "audio/codec/audio_codec_bse.h"
#include "audio/codec/decoded_block_queue.h"
#include "audio/codec/wave_format_ex.h"

namespace vocilex {

class AudioCodec : public AudioCodecBse {
 public:
  // Samples per decoded block: 400 ms at the engine rate.
  static constexpr uint32_t kBlockLength = 17640;
  // Blocks decoded ahead; the queue is topped up when it falls to half of this.
  static constexpr uint32_t kQueueLimit = 4;

  ACErrorNum Attach(const uint8_t* data, uint32_t bytes) override;
  void Detach() override;
  bool IsInit() override { return isOpen_ == 1; }
  ACErrorNum InitCodec() override { return AC_OK; }
  void CloseCodec() override {}
  uint16_t GetFormatTag() override { return sourceFormat_.formatTag; }
  void SetLoop(bool loop) override { loop_ = loop; }
  uint32_t GetSize() override { return dataSize_; }
  uint32_t GetRemaining() override { return GetSize() - GetPosition(); }
  void Rewind() override;
  bool IsEndOfData() override;
  bool IsFinished() override;
  void Reset() override;
  ACErrorNum Read(int16_t* samples, uint32_t bytes, uint32_t& bytesRead) override;
  bool Prefetch() override;

  // Queues a copy of the samples as one block; returns the bytes queued (0 when the
  // block does not fit the room reserved at open). Real-time safe.
  virtual uint32_t PushBlock(const int16_t* samples, uint32_t bytes);
  virtual uint32_t GetPosition();

  const WaveFormatEx& sourceFormat() const { return sourceFormat_; }
  bool loop() const { return loop_; }

 protected:
  // A decoder calls this for every batch of source samples it decodes, before any rate
  // conversion. A looping sound whose whole data decodes to nothing is then finished
  // instead of being rewound forever.
  void NoteSourceSamples(uint64_t count) { sourceSamplesThisPass_ += count; }

  // Reserves the queue for blocks of at most maxBlockSamples: the blocks decoded ahead
  // plus what one more decode may add. Called when the decoder opens.
  void ReserveQueue(size_t maxBlockSamples) { queue_.Reserve((kQueueLimit + 1) * maxBlockSamples); }
  // The same room, for blocks that may be longer than those reserved for at open, keeping
  // what is queued. Allocates when it grows.
  void GrowQueue(size_t maxBlockSamples) { queue_.Grow((kQueueLimit + 1) * maxBlockSamples); }

  DecodedBlockQueue queue_;
  WaveFormatEx sourceFormat_{};
  int isOpen_ = 0;
  const uint8_t* dataBegin_ = nullptr;
  const uint8_t* cursor_ = nullptr;
  uint32_t dataSize_ = 0;
  bool loop_ = false;

 private:
  uint64_t sourceSamplesThisPass_ = 0;
};

}  // namespace vocilex
