/*
 * Maps names and leading bytes to format tags, and tags back to extensions and decoders. Both
 * lookups yield 0 for what they don't recognize, and CreateAudioCodec turns that into a null
 * pointer, so callers can pass a tag straight on and check once.
 */
#include "audio/codec/media_format.h"

#include <cstring>
#include <filesystem>

#include "audio/codec/audio_codec_mp3.h"
#include "audio/codec/audio_codec_wav.h"
#include "audio/codec/mpeg_frame_sync.h"

namespace vocilex {

namespace {

// Handles A to Z only, so the result doesn't depend on the locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

uint16_t GetMediaFormatFromPath(std::string_view path) {
  // Only the last extension counts: "a.mp3.wav" yields ".wav", while a file named just ".wav" has
  // none and gives 0.
  const std::string extension = std::filesystem::path(path).extension().string();
  if (EqualsIgnoringAsciiCase(extension, ".wav")) return kWaveFormatPcm;
  if (EqualsIgnoringAsciiCase(extension, ".mp3")) return kWaveFormatMpegLayer3;
  return 0;
}

uint16_t GetMediaFormatFromContent(const uint8_t* data, size_t size) {
  if (data == nullptr) return 0;
  // The size check must come first, since the second comparison reads bytes 8 to 11. The length
  // field between the two marks is not examined.
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0) return kWaveFormatPcm;
  if (LooksLikeMpegAudio(data, size)) return kWaveFormatMpegLayer3;
  return 0;
}

std::string GetMediaExtension(uint16_t formatTag) {
  switch (formatTag) {
    case kWaveFormatPcm: return ".wav";
    case kWaveFormatMpegLayer3: return ".mp3";
    default: return {};
  }
}

std::unique_ptr<AudioCodecBse> CreateAudioCodec(uint16_t formatTag) {
  switch (formatTag) {
    case kWaveFormatPcm: return std::make_unique<AudioCodecWav>();
    case kWaveFormatMpegLayer3: return std::make_unique<AudioCodecMp3>();
    default: return nullptr;
  }
}

}  // namespace vocilex
