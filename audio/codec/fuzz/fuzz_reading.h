#pragma once
// Drives a decoder the way the mixer does, with a bound on the samples taken so that a
// looping or strongly upsampled input cannot run a fuzz case for long.

#include <cstddef>
#include <cstdint>

#include "audio/codec/audio_codec_bse.h"

namespace vocilex::fuzz {

inline void ReadLikeTheMixer(AudioCodecBse& codec, const uint8_t* data, size_t size, bool loop) {
  if (codec.Attach(data, static_cast<uint32_t>(size)) != 0) return;
  codec.Reset();
  if (codec.InitCodec() != 0) return;
  codec.SetLoop(loop);
  if (!codec.Prefetch()) return;
  int16_t buffer[3528];
  size_t taken = 0;
  for (int round = 0; round < 64 && !codec.IsFinished(); ++round) {
    uint32_t bytesRead = 0;
    // Alternate buffer sizes, odd byte counts included.
    const uint32_t bytes = (round % 3 == 0) ? 1764 : (round % 3 == 1) ? 7055 : 2;
    if (codec.Read(buffer, bytes, bytesRead) != 0) break;
    taken += bytesRead / 2;
    if (round == 40) codec.Reset();
  }
  (void)taken;
  codec.CloseCodec();
  codec.Detach();
}

}  // namespace vocilex::fuzz
