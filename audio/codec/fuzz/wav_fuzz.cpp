// WAV parsing and decoding of arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "audio/codec/audio_codec_wav.h"
#include "audio/codec/fuzz/fuzz_reading.h"
#include "audio/codec/riff_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs above 1 MiB are dropped before any parsing, which bounds what one run can cost; an
  // input of exactly that size still runs.
  if (size > (1u << 20)) return 0;
  (void)vocilex::ParseWavHeader(data, size);
  for (bool loop : {false, true}) {
    vocilex::AudioCodecWav codec;
    vocilex::fuzz::ReadLikeTheMixer(codec, data, size, loop);
  }
  return 0;
}
