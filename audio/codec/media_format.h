#pragma once
// Which decoder a sound file needs: judged by its content when the file is opened, by its name
// where only the name is at hand (the lists of the options dialog).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "audio/codec/audio_codec_bse.h"

namespace vocilex {

// ".wav" gives the PCM tag (1), ".mp3" the MPEG layer 3 tag (85), anything else 0.
// The extension is compared without regard to case.
uint16_t GetMediaFormatFromPath(std::string_view path);

// From the bytes: a RIFF/WAVE file gives the PCM tag (1) whatever its format, for the WAV
// decoder to accept or refuse; MPEG audio (behind any ID3v2 tags, a run of agreeing frame
// headers) gives the MPEG layer 3 tag (85); anything else 0.
uint16_t GetMediaFormatFromContent(const uint8_t* data, size_t size);

// The extension of a format tag: ".wav", ".mp3", or empty for any other tag.
std::string GetMediaExtension(uint16_t formatTag);

// A new, unattached decoder for the tag, or none.
std::unique_ptr<AudioCodecBse> CreateAudioCodec(uint16_t formatTag);

}  // namespace vocilex
