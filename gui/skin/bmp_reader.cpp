#include "gui/skin/bmp_reader.h"

#include <QImage>
#include <bit>

#include "audio/base/byte_order.h"

namespace vocilex {
namespace {

constexpr size_t kFileHeaderBytes = 14;
// The classic info header; the later forms (52, 56, 108 and 124 bytes) extend it at its end,
// the first of them with the three colour masks inside the header.
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kMasksInHeaderBytes = 52;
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
  uint32_t headerBytes;
  int32_t width;
  int32_t height;  // negative: the rows are stored top-down
  uint16_t bitCount;
  uint32_t compression;
  uint32_t coloursUsed;
};

// Where the parts of a valid file lie, as offsets into the bytes after the file header.
struct Layout {
  Header h;
  int32_t rows;
  bool topDown;
  uint64_t tableStart;
  uint64_t tableColours;  // entries of the colour table that indexed pixels may use
  uint64_t pixelStart;
  uint64_t stride;
  uint32_t masks[3];
};

bool ValidHeader(const Header& h) {
  if (h.width <= 0 || h.width > kMaxSide || h.height == 0 || h.height < -kMaxSide || h.height > kMaxSide) return false;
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

bool ReadLayout(const uint8_t* data, size_t size, Layout& out) {
  if (data == nullptr || size < kFileHeaderBytes + kInfoHeaderBytes || size > kMaxBmpFileBytes) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  const uint8_t* block = data + kFileHeaderBytes;
  const uint64_t blockSize = size - kFileHeaderBytes;

  Layout l{};
  l.h = Header{ReadLe32(block),
               static_cast<int32_t>(ReadLe32(block + 4)),
               static_cast<int32_t>(ReadLe32(block + 8)),
               ReadLe16(block + 14),
               ReadLe32(block + 16),
               ReadLe32(block + 32)};
  // A size field that no header form has is read as the classic form, as it always was.
  if (l.h.headerBytes < kInfoHeaderBytes || l.h.headerBytes > blockSize) l.h.headerBytes = kInfoHeaderBytes;
  const Header& h = l.h;
  if (!ValidHeader(h)) return false;
  l.topDown = h.height < 0;
  l.rows = l.topDown ? -h.height : h.height;

  // Bit-field masks follow a 40-byte header; the longer headers hold them.
  const bool bitFields = h.compression == kCompressionBitFields;
  const uint64_t masksStart = h.headerBytes >= kMasksInHeaderBytes ? kInfoHeaderBytes : h.headerBytes;
  l.tableStart = h.headerBytes + (bitFields && h.headerBytes < kMasksInHeaderBytes ? 12 : 0);
  const bool indexed = h.bitCount <= 8;
  l.tableColours = indexed ? (h.coloursUsed != 0 ? h.coloursUsed : (uint64_t{1} << h.bitCount)) : 0;
  const uint64_t tableEntries = indexed ? l.tableColours : h.coloursUsed;
  const uint64_t tableEnd = l.tableStart + 4 * tableEntries;
  l.stride = (static_cast<uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
  const uint64_t pixelBytes = l.stride * static_cast<uint64_t>(l.rows);
  if (tableEnd > blockSize) return false;

  // The file header says where the pixels begin. Some writers leave that field wrong; such
  // files have always been read from right after the colour table, and still are whenever
  // the field points into the headers or leaves too little room for the rows.
  const uint64_t offsetField = ReadLe32(data + 10);
  const uint64_t declared = offsetField >= kFileHeaderBytes ? offsetField - kFileHeaderBytes : 0;
  if (declared >= tableEnd && declared <= blockSize && pixelBytes <= blockSize - declared) {
    l.pixelStart = declared;
  } else if (pixelBytes <= blockSize - tableEnd) {
    l.pixelStart = tableEnd;
  } else {
    return false;
  }

  if (bitFields) {
    for (int i = 0; i < 3; ++i) l.masks[i] = ReadLe32(block + masksStart + 4 * i);
  } else if (h.bitCount == 16) {
    l.masks[0] = 0x7C00;
    l.masks[1] = 0x03E0;
    l.masks[2] = 0x001F;
  } else if (h.bitCount == 32) {
    l.masks[0] = 0x00FF0000;
    l.masks[1] = 0x0000FF00;
    l.masks[2] = 0x000000FF;
  }
  out = l;
  return true;
}

}  // namespace

QSize BmpImageSize(const uint8_t* data, size_t size) {
  Layout l;
  if (!ReadLayout(data, size, l)) return QSize();
  return QSize(l.h.width, l.rows);
}

bool DecodeBmp(const uint8_t* data, size_t size, QImage& image) {
  Layout l;
  if (!ReadLayout(data, size, l)) return false;
  const Header& h = l.h;
  const uint8_t* block = data + kFileHeaderBytes;
  const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);

  QImage decoded(h.width, l.rows, QImage::Format_RGB32);
  if (decoded.isNull()) return false;
  const uint8_t* table = block + l.tableStart;
  const uint64_t tableColours = l.tableColours;
  auto tableColour = [&](uint32_t index) -> QRgb {
    if (index >= tableColours) return qRgb(0, 0, 0);
    const uint8_t* entry = table + 4 * index;
    return qRgb(entry[2], entry[1], entry[0]);
  };

  for (int32_t row = 0; row < l.rows; ++row) {
    const uint8_t* source = block + l.pixelStart + l.stride * static_cast<uint64_t>(row);
    auto* target = reinterpret_cast<QRgb*>(decoded.scanLine(l.topDown ? row : l.rows - 1 - row));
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
