#pragma once
// Which decoder a sound file needs, judged by its name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "audio/codec/audio_codec_bse.h"

namespace vocilex {

// ".wav" gives the PCM tag (1), ".mp3" the MPEG layer 3 tag (85), anything else 0.
// The extension is compared without regard to case.
uint16_t GetMediaFormatFromPath(std::string_view path);

// The extension of a format tag: ".wav", ".mp3", or empty for any other tag.
std::string GetMediaExtension(uint16_t formatTag);

// A new, unattached decoder for the tag, or none.
std::unique_ptr<AudioCodecBse> CreateAudioCodec(uint16_t formatTag);

}  // namespace vocilex
