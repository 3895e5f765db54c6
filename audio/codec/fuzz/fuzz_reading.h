#pragma once
// Drives a decoder the way the mixer does, in one pass whose cost follows the input's size:
// the first byte chooses looping and a restart midway, the rest is the sound file.

#include <cstddef>
#include <cstdint>

#include "audio/codec/audio_codec_bse.h"

namespace vocilex::fuzz {

struct FuzzSound {
  bool loop = false;
  bool restart = false;  // Reset once, halfway through the samples taken
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Splits off the option byte; false for an empty input.
inline bool SplitInput(const uint8_t* data, size_t size, FuzzSound& sound) {
  if (size == 0) return false;
  sound.loop = (data[0] & 1) != 0;
  sound.restart = (data[0] & 2) != 0;
  sound.data = data + 1;
  sound.size = size - 1;
  return true;
}

// A decoder that counts its loops back to the start of the data (a reset is not one).
template <class Codec>
class PassCounting : public Codec {
 public:
  void Rewind() override {
    ++rewinds_;
    Codec::Rewind();
  }
  void Reset() override {
    const int rewinds = rewinds_;
    Codec::Reset();
    rewinds_ = rewinds;
  }
  int rewinds() const { return rewinds_; }

 private:
  int rewinds_ = 0;
};

// Passes over the data a looping sound may start before reading stops. The decoder runs up to
// a full queue (four blocks, one per pass of a short sound) ahead of the reader; one pass more
// lets the reader cross the loop point. Without a limit a sound whose passes decode to very
// little would parse the same bytes again for every few samples the sample bound allows: the
// passes, not the samples, are what an MP3 input costs.
constexpr int kMaxRewinds = 5;

template <class Codec>
void ReadLikeTheMixer(PassCounting<Codec>& codec, const FuzzSound& sound) {
  if (codec.Attach(sound.data, static_cast<uint32_t>(sound.size)) != 0) return;
  codec.Reset();
  if (codec.InitCodec() != 0) return;
  codec.SetLoop(sound.loop);
  if (!codec.Prefetch()) return;
  // One pass over the data and a little beyond, so that a looping sound crosses its loop
  // point once: no source sample becomes more than six engine samples (8 kHz, 8 bits, mono),
  // and the converter's tail is short.
  const size_t bound = 6 * sound.size + 8192;
  int16_t buffer[3528];
  size_t taken = 0;
  bool restarted = !sound.restart;
  for (int round = 0; taken < bound && codec.rewinds() <= kMaxRewinds && !codec.IsFinished(); ++round) {
    uint32_t bytesRead = 0;
    // Alternate buffer sizes, odd byte counts included.
    const uint32_t bytes = (round % 3 == 0) ? 1764 : (round % 3 == 1) ? 7055 : 2;
    if (codec.Read(buffer, bytes, bytesRead) != 0) break;
    taken += bytes / 2;  // silence after the end counts too, or an ended sound would spin
    if (!restarted && taken >= bound / 2) {
      codec.Reset();
      restarted = true;
    }
  }
  codec.CloseCodec();
  codec.Detach();
}

}  // namespace vocilex::fuzz
