#include "audio/codec/mpeg_frame_sync.h"

#include <cstring>

namespace vocilex {

namespace {

constexpr size_t kHeaderBytes = 4;
constexpr size_t kId3HeaderBytes = 10;
constexpr size_t kId3v1Bytes = 128;

// Bit rates in kbit/s by index 1..14 (0 is the free format, 15 invalid).
constexpr uint16_t kMpeg1Rates[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // layer 1
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // layer 2
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // layer 3
};
constexpr uint16_t kMpeg2Rates[3][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},  // layer 1
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // layers 2 and 3
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
// Sample rates by version bits (0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1) and index.
constexpr uint32_t kSampleRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

bool Agree(const MpegFrameHeader& a, const MpegFrameHeader& b) {
  return a.versionBits == b.versionBits && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

// Whether a run of agreeing frames starts at position.
bool RunStartsAt(const uint8_t* data, size_t size, size_t position) {
  const std::optional<MpegFrameHeader> first = ReadMpegFrameHeader(data + position, size - position);
  if (!first) return false;
  int frames = 0;
  for (;;) {
    const std::optional<MpegFrameHeader> header = ReadMpegFrameHeader(data + position, size - position);
    if (!header || !Agree(*header, *first)) return false;
    if (++frames == kMpegFramesInARow) return true;
    if (header->frameBytes > size - position) return false;
    position += header->frameBytes;
    // The end of the data, or only an ID3v1 tag left: the run is the whole sound.
    const size_t left = size - position;
    if (left == 0 || (left == kId3v1Bytes && std::memcmp(data + position, "TAG", 3) == 0)) {
      return frames >= kMpegFramesOfAShortSound;
    }
  }
}

// The end of the ID3v2 tags at the start of the data (0 when there are none).
size_t SkipId3v2Tags(const uint8_t* data, size_t size) {
  size_t position = 0;
  while (size - position >= kId3HeaderBytes && data[position] == 'I' && data[position + 1] == 'D' &&
         data[position + 2] == '3') {
    const uint8_t* tag = data + position;
    if (tag[3] == 0xFF || tag[4] == 0xFF || ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) != 0) break;
    // The size is "synchsafe": seven bits to a byte. A footer of ten bytes follows when flagged.
    const size_t body = (size_t{tag[6]} << 21) | (size_t{tag[7]} << 14) | (size_t{tag[8]} << 7) | tag[9];
    const size_t whole = kId3HeaderBytes + body + ((tag[5] & 0x10) != 0 ? kId3HeaderBytes : 0);
    if (whole >= size - position) return size;
    position += whole;
  }
  return position;
}

}  // namespace

std::optional<MpegFrameHeader> ReadMpegFrameHeader(const uint8_t* data, size_t available) {
  if (available < kHeaderBytes || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return std::nullopt;
  MpegFrameHeader header;
  header.versionBits = (data[1] >> 3) & 3;
  const unsigned layerBits = (data[1] >> 1) & 3;
  const unsigned rateIndex = data[2] >> 4;
  const unsigned sampleRateIndex = (data[2] >> 2) & 3;
  const unsigned padding = (data[2] >> 1) & 1;
  const unsigned emphasis = data[3] & 3;
  if (header.versionBits == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || sampleRateIndex == 3 ||
      emphasis == 2) {
    return std::nullopt;
  }
  header.layer = static_cast<uint8_t>(4 - layerBits);
  header.sampleRate = kSampleRates[header.versionBits][sampleRateIndex];
  const bool mpeg1 = header.versionBits == 3;
  const uint32_t bitRate = 1000u * (mpeg1 ? kMpeg1Rates : kMpeg2Rates)[header.layer - 1][rateIndex];
  if (header.layer == 1) {
    header.frameBytes = (12 * bitRate / header.sampleRate + padding) * 4;
  } else {
    // Layer 3 of MPEG 2 and 2.5 holds half the samples of a frame, so half the bytes.
    const uint32_t factor = header.layer == 3 && !mpeg1 ? 72 : 144;
    header.frameBytes = factor * bitRate / header.sampleRate + padding;
  }
  return header;
}

bool LooksLikeMpegAudio(const uint8_t* data, size_t size) {
  if (data == nullptr) return false;
  const size_t start = SkipId3v2Tags(data, size);
  const size_t end = size - start > kMpegSyncSearchBytes ? start + kMpegSyncSearchBytes : size;
  for (size_t position = start; position < end; ++position) {
    if (data[position] == 0xFF && RunStartsAt(data, size, position)) return true;
  }
  return false;
}

}  // namespace vocilex
