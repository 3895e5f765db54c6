// MP3 decoding of arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "audio/codec/audio_codec_mp3.h"
#include "audio/codec/fuzz/fuzz_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  for (bool loop : {false, true}) {
    vocilex::AudioCodecMp3 codec;
    vocilex::fuzz::ReadLikeTheMixer(codec, data, size, loop);
  }
  return 0;
}
