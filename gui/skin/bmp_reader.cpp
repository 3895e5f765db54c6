#include "gui/skin/bmp_reader.h"

#include <QImage>
#include <bit>

#include "audio/base/byte_order.h"

namespace vocilex {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;
// Far above any picture a skin or a voice effect uses, and small enough that the decoded
// image (4 bytes a pixel) can always be allocated.
constexpr int32_t kMaxSide = 16384;

// One colour component selected by a bit mask, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t maximum = 0;  // largest value of the masked field

  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    maximum = static_cast<uint64_t>(mask >> shift);
  }
  int Value(uint32_t pixel) const {
    if (maximum == 0) return 0;
    return static_cast<int>(static_cast<uint64_t>((pixel & mask) >> shift) * 255 / maximum);
  }
};

struct Header {
  int32_t width;
  int32_t height;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t coloursUsed;
};

bool ValidHeader(const Header& h) {
  if (h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide) return false;
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return false;
  }
  if (h.compression == kCompressionBitFields) return h.bitCount == 16 || h.bitCount == 32;
  if (h.compression != kCompressionNone) return false;
  // A colour table longer than the pixel values can address is a corrupt header.
  if (h.bitCount < 32 && h.coloursUsed > (uint64_t{1} << h.bitCount)) return false;
  return true;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, QImage& image) {
  if (data == nullptr || size < kFileHeaderBytes + kInfoHeaderBytes || size > kMaxBmpFileBytes) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  const uint8_t* block = data + kFileHeaderBytes;
  const uint64_t blockSize = size - kFileHeaderBytes;

  Header h{static_cast<int32_t>(ReadLe32(block + 4)), static_cast<int32_t>(ReadLe32(block + 8)), ReadLe16(block + 14),
           ReadLe32(block + 16), ReadLe32(block + 32)};
  if (!ValidHeader(h)) return false;

  const bool indexed = h.bitCount <= 8;
  const uint64_t tableColours = indexed ? (h.coloursUsed != 0 ? h.coloursUsed : (uint64_t{1} << h.bitCount)) : 0;
  const uint64_t tableEntries =
      indexed ? tableColours : uint64_t{h.coloursUsed} + (h.compression == kCompressionBitFields ? 3 : 0);
  const uint64_t pixelStart = kInfoHeaderBytes + 4 * tableEntries;
  const uint64_t stride = (static_cast<uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
  const uint64_t pixelBytes = stride * static_cast<uint64_t>(h.height);
  if (pixelStart > blockSize || pixelBytes > blockSize - pixelStart) return false;

  uint32_t masks[3] = {0, 0, 0};
  if (h.compression == kCompressionBitFields) {
    for (int i = 0; i < 3; ++i) masks[i] = ReadLe32(block + kInfoHeaderBytes + 4 * i);
  } else if (h.bitCount == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (h.bitCount == 32) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

  QImage decoded(h.width, h.height, QImage::Format_RGB32);
  if (decoded.isNull()) return false;
  const uint8_t* table = block + kInfoHeaderBytes;
  auto tableColour = [&](uint32_t index) -> QRgb {
    if (index >= tableColours) return qRgb(0, 0, 0);
    const uint8_t* entry = table + 4 * index;
    return qRgb(entry[2], entry[1], entry[0]);
  };

  for (int32_t row = 0; row < h.height; ++row) {
    const uint8_t* source = block + pixelStart + stride * static_cast<uint64_t>(row);
    auto* target = reinterpret_cast<QRgb*>(decoded.scanLine(h.height - 1 - row));
    const int32_t width = h.width;
    // One loop per depth, so the per-pixel work is only the conversion.
    switch (h.bitCount) {
      case 1:
        for (int32_t x = 0; x < width; ++x) target[x] = tableColour((source[x >> 3] >> (7 - (x & 7))) & 1);
        break;
      case 4:
        for (int32_t x = 0; x < width; ++x) target[x] = tableColour((source[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
        break;
      case 8:
        for (int32_t x = 0; x < width; ++x) target[x] = tableColour(source[x]);
        break;
      case 16:
        for (int32_t x = 0; x < width; ++x) {
          const uint32_t pixel = ReadLe16(source + 2 * x);
          target[x] = qRgb(red.Value(pixel), green.Value(pixel), blue.Value(pixel));
        }
        break;
      case 24:
        for (int32_t x = 0; x < width; ++x, source += 3) target[x] = qRgb(source[2], source[1], source[0]);
        break;
      default:
        for (int32_t x = 0; x < width; ++x) {
          const uint32_t pixel = ReadLe32(source + 4 * x);
          target[x] = qRgb(red.Value(pixel), green.Value(pixel), blue.Value(pixel));
        }
        break;
    }
  }
  image = std::move(decoded);
  return true;
}

}  // namespace vocilex
