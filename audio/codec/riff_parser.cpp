#include "audio/codec/riff_parser.h"

#include <algorithm>
#include <cstring>

#include "audio/base/byte_order.h"

namespace vocilex {

namespace {

constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kPcmFormatSize = 16;

constexpr uint16_t kWaveFormatExtensible = 0xfffe;
constexpr size_t kExtensibleFormatSize = 40;

// The sub-format GUID of integer PCM, as stored in the extensible format's last 16 bytes.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

bool IsExtensiblePcm(const uint8_t* data, size_t length, const RiffChunk& fmt) {
  if (fmt.declaredSize < kExtensibleFormatSize || length - fmt.dataOffset < kExtensibleFormatSize) {
    return false;
  }
  return std::memcmp(data + fmt.dataOffset + 24, kPcmSubFormat, sizeof kPcmSubFormat) == 0;
}

// Whether the bytes from start to the end are whole chunks, one after another, each named by
// four printable characters (the pad byte of the last one may be missing).
bool WholeChunksToTheEnd(const uint8_t* data, size_t length, size_t start) {
  size_t position = start;
  while (position < length) {
    if (length - position < kChunkHeaderSize) return false;
    for (size_t i = 0; i < 4; ++i) {
      if (data[position + i] < 0x20 || data[position + i] > 0x7e) return false;
    }
    const uint32_t size = ReadLe32(data + position + 4);
    const uint64_t step = uint64_t{kChunkHeaderSize} + size + (size & 1u);
    if (step > length - position) return step - (size & 1u) == length - position;
    position += static_cast<size_t>(step);
  }
  return true;
}

}  // namespace

std::optional<RiffChunk> RiffFindChunk(const uint8_t* data, size_t length, size_t start, const char (&id)[5]) {
  size_t position = start;
  while (position < length && length - position > kChunkHeaderSize) {
    const uint8_t* header = data + position;
    const uint32_t size = ReadLe32(header + 4);
    if (std::memcmp(header, id, 4) == 0) return RiffChunk{position + kChunkHeaderSize, size};
    // RIFF pads odd-sized chunks with one byte. The step is computed in 64 bits and
    // compared with what is left, so no size can move the position out of the file.
    const uint64_t step = uint64_t{kChunkHeaderSize} + size + (size & 1u);
    if (step >= length - position) break;
    position += static_cast<size_t>(step);
  }
  return std::nullopt;
}

std::optional<WavLayout> ParseWavHeader(const uint8_t* data, size_t length) {
  if (data == nullptr || length < 12) return std::nullopt;
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  const std::optional<RiffChunk> fmt = RiffFindChunk(data, length, 12, "fmt ");
  if (!fmt || length - fmt->dataOffset < kPcmFormatSize || fmt->declaredSize < kPcmFormatSize) {
    return std::nullopt;
  }

  const uint8_t* f = data + fmt->dataOffset;
  WavLayout layout;
  WaveFormatEx& format = layout.format;
  format.formatTag = ReadLe16(f);
  format.channels = ReadLe16(f + 2);
  format.samplesPerSec = ReadLe32(f + 4);
  format.bitsPerSample = ReadLe16(f + 14);
  format.cbSize = 0;
  // Integer PCM is tag 1, or the extensible tag with the PCM sub-format, which common
  // tools write for more than 16 bits or 2 channels; the container width decides the
  // layout either way.
  if (format.formatTag == kWaveFormatExtensible && IsExtensiblePcm(data, length, *fmt)) {
    format.formatTag = kWaveFormatPcm;
  }
  if (format.formatTag != kWaveFormatPcm) return std::nullopt;
  // Without channels, rate or sample width no byte of the data could ever be consumed.
  if (format.channels == 0 || format.samplesPerSec == 0 || format.bitsPerSample == 0) {
    return std::nullopt;
  }
  // The stored block align and byte rate are not trusted; both are derived again.
  const uint64_t blockAlign = uint64_t{format.channels} * format.bitsPerSample / 8;
  const uint64_t bytesPerSecond = blockAlign * format.samplesPerSec;
  if (blockAlign == 0 || blockAlign > UINT16_MAX || bytesPerSecond > UINT32_MAX) {
    return std::nullopt;
  }
  format.blockAlign = static_cast<uint16_t>(blockAlign);
  format.avgBytesPerSec = static_cast<uint32_t>(bytesPerSecond);

  // The "data" chunk is searched from the first byte after the "fmt " chunk's data.
  const uint64_t afterFormat = uint64_t{fmt->dataOffset} + fmt->declaredSize + (fmt->declaredSize & 1u);
  if (afterFormat >= length) return std::nullopt;
  const std::optional<RiffChunk> samples = RiffFindChunk(data, length, static_cast<size_t>(afterFormat), "data");
  if (!samples) return std::nullopt;
  layout.dataOffset = samples->dataOffset;
  // A recorder that was interrupted leaves the sizes it meant to fill in at the end: 0 or
  // 0xFFFFFFFF. Either way the samples run to the end of the file, unless what follows a data
  // chunk of size 0 is plainly more chunks: then the sound is really empty.
  const size_t present = length - samples->dataOffset;
  const bool unfinished = samples->declaredSize == 0 && !WholeChunksToTheEnd(data, length, samples->dataOffset);
  layout.dataSize = unfinished ? present : std::min<size_t>(samples->declaredSize, present);
  return layout;
}

}  // namespace vocilex
