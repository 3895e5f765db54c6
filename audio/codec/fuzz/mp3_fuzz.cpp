// MP3 decoding of arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "audio/codec/audio_codec_mp3.h"
#include "audio/codec/fuzz/fuzz_reading.h"
#include "audio/codec/media_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vocilex::fuzz::FuzzSound sound;
  if (size > (1u << 20) || !vocilex::fuzz::SplitInput(data, size, sound)) return 0;
  // What a sound file goes through first: the look at its content that picks the decoder.
  (void)vocilex::GetMediaFormatFromContent(sound.data, sound.size);
  vocilex::fuzz::PassCounting<vocilex::AudioCodecMp3> codec;
  vocilex::fuzz::ReadLikeTheMixer(codec, sound);
  return 0;
}
