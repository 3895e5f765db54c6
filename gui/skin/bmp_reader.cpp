#include "gui/skin/bmp_reader.h"

#include <QImage>
#include <bit>
#include <cstdarg>

#include "audio/base/byte_order.h"
#include "audio/base/text_format.h"
#include "gui/skin/bmp_run_lengths.h"

namespace vocilex {
namespace {

constexpr size_t kFileHeaderBytes = 14;
// The OS/2 form's core header: sizes of 16 bits, no compression, 3-byte colour-table entries.
constexpr size_t kCoreHeaderBytes = 12;
// The classic info header; the later forms (52, 56, 64, 108 and 124 bytes) extend it at its end,
// the first of them with the three colour masks inside the header.
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kMasksInHeaderBytes = 52;
constexpr uint32_t kOs2InfoHeaderBytes = 64;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitFields = 3;
constexpr int32_t kMaxSide = kMaxBmpSide;
constexpr size_t kReasonBytes = 160;

bool Refuse(std::string* why, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
bool Refuse(std::string* why, const char* fmt, ...) {
  if (why != nullptr) {
    va_list args;
    va_start(args, fmt);
    *why = FormatStringV(kReasonBytes, fmt, args);
    va_end(args);
  }
  return false;
}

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
  uint32_t entryBytes;  // of a colour-table entry
};

// Where the parts of a valid file lie, as offsets into the bytes after the file header.
struct Layout {
  Header h;
  int32_t rows;
  bool topDown;
  bool runLengths;
  uint64_t tableStart;
  uint64_t tableColours;  // entries of the colour table that indexed pixels may use
  uint64_t pixelStart;
  uint64_t pixelEnd;
  uint64_t stride;
  uint32_t masks[3];
};

bool ValidHeader(const Header& h, std::string* why) {
  if (h.width <= 0 || h.width > kMaxSide) return Refuse(why, "width %d", static_cast<int>(h.width));
  if (h.height == 0 || h.height < -kMaxSide || h.height > kMaxSide) {
    return Refuse(why, "height %d", static_cast<int>(h.height));
  }
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24: break;
    case 16:
    case 32:
      if (h.headerBytes != kCoreHeaderBytes) break;
      [[fallthrough]];
    default: return Refuse(why, "%u bits a pixel", static_cast<unsigned>(h.bitCount));
  }
  const bool bitsFit = [&] {
    switch (h.compression) {
      case kCompressionNone: return true;
      case kCompressionRle8: return h.bitCount == 8;
      case kCompressionRle4: return h.bitCount == 4;
      case kCompressionBitFields: return h.bitCount == 16 || h.bitCount == 32;
      default: return false;
    }
  }();
  if (!bitsFit) {
    return Refuse(why, "compression %u with %u bits a pixel", static_cast<unsigned>(h.compression),
                  static_cast<unsigned>(h.bitCount));
  }
  // Run-length data always begins at the bottom row.
  if ((h.compression == kCompressionRle8 || h.compression == kCompressionRle4) && h.height < 0) {
    return Refuse(why, "run-length pixels stored top-down");
  }
  // A colour table longer than the pixel values can address is a corrupt header.
  if (h.bitCount < 32 && h.coloursUsed > (uint64_t{1} << h.bitCount)) {
    return Refuse(why, "%u colours for %u bits a pixel", static_cast<unsigned>(h.coloursUsed),
                  static_cast<unsigned>(h.bitCount));
  }
  return true;
}

// The info header's sizes that image programs write: the classic form and its later
// extensions, each holding the classic 40 bytes first (64 is the OS/2 form's second version).
bool KnownInfoHeaderSize(uint32_t bytes) {
  switch (bytes) {
    case kInfoHeaderBytes:
    case kMasksInHeaderBytes:
    case 56:
    case kOs2InfoHeaderBytes:
    case 108:
    case 124: return true;
    default: return false;
  }
}

bool ReadHeader(const uint8_t* block, uint64_t blockSize, Header& h, std::string* why) {
  if (blockSize < 4) return Refuse(why, "the file ends inside its headers");
  const uint32_t headerBytes = ReadLe32(block);
  if (headerBytes == kCoreHeaderBytes) {
    // The planes field (block + 8) is 1 in every file; it was never looked at.
    h = Header{
        kCoreHeaderBytes, ReadLe16(block + 4), ReadLe16(block + 6), ReadLe16(block + 10), kCompressionNone, 0, 3};
    return true;
  }
  if (!KnownInfoHeaderSize(headerBytes)) return Refuse(why, "an info header of %u bytes", headerBytes);
  if (blockSize < headerBytes) return Refuse(why, "the file ends inside its headers");
  h = Header{headerBytes,
             static_cast<int32_t>(ReadLe32(block + 4)),
             static_cast<int32_t>(ReadLe32(block + 8)),
             ReadLe16(block + 14),
             ReadLe32(block + 16),
             ReadLe32(block + 32),
             4};
  // The OS/2 form gives compression 3 another meaning (Huffman coding); no bit fields there.
  if (headerBytes == kOs2InfoHeaderBytes && h.compression == kCompressionBitFields) {
    return Refuse(why, "compression %u in an info header of %u bytes", static_cast<unsigned>(h.compression),
                  headerBytes);
  }
  return true;
}

// Bit-field masks that pick three separate, non-empty groups of the pixel's bits.
bool UsableMasks(const uint32_t (&masks)[3], uint16_t bitCount, std::string* why) {
  static const char* const kNames[3] = {"red", "green", "blue"};
  const uint64_t pixelBits = (uint64_t{1} << bitCount) - 1;
  for (int i = 0; i < 3; ++i) {
    if (masks[i] == 0 || (masks[i] & ~pixelBits) != 0) {
      return Refuse(why, "the %s bit-field mask 0x%X for %u bits a pixel", kNames[i], static_cast<unsigned>(masks[i]),
                    static_cast<unsigned>(bitCount));
    }
    for (int j = 0; j < i; ++j) {
      if ((masks[i] & masks[j]) != 0) {
        return Refuse(why, "the %s and %s bit-field masks 0x%X and 0x%X overlap", kNames[j], kNames[i],
                      static_cast<unsigned>(masks[j]), static_cast<unsigned>(masks[i]));
      }
    }
  }
  return true;
}

bool ReadLayout(const uint8_t* data, size_t size, Layout& out, std::string* why) {
  if (data == nullptr || size < 2 || data[0] != 'B' || data[1] != 'M') return Refuse(why, "not a BMP file");
  if (size > kMaxBmpFileBytes)
    return Refuse(why, "larger than %llu MB", static_cast<unsigned long long>(kMaxBmpFileBytes >> 20));
  if (size < kFileHeaderBytes + kCoreHeaderBytes) return Refuse(why, "the file ends inside its headers");
  const uint8_t* block = data + kFileHeaderBytes;
  const uint64_t blockSize = size - kFileHeaderBytes;

  Layout l{};
  if (!ReadHeader(block, blockSize, l.h, why)) return false;
  const Header& h = l.h;
  if (!ValidHeader(h, why)) return false;
  l.topDown = h.height < 0;
  l.rows = l.topDown ? -h.height : h.height;
  l.runLengths = h.compression == kCompressionRle8 || h.compression == kCompressionRle4;

  // Bit-field masks follow a 40-byte header; the longer headers hold them.
  const bool bitFields = h.compression == kCompressionBitFields;
  const uint64_t masksStart = h.headerBytes >= kMasksInHeaderBytes ? kInfoHeaderBytes : h.headerBytes;
  l.tableStart = h.headerBytes + (bitFields && h.headerBytes < kMasksInHeaderBytes ? 12 : 0);
  const bool indexed = h.bitCount <= 8;
  l.tableColours = indexed ? (h.coloursUsed != 0 ? h.coloursUsed : (uint64_t{1} << h.bitCount)) : 0;
  const uint64_t tableEntries = indexed ? l.tableColours : h.coloursUsed;
  uint64_t tableEnd = l.tableStart + h.entryBytes * tableEntries;
  l.stride = (static_cast<uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
  // Run-length data is as long as it is; it must hold at least its end mark.
  const uint64_t pixelBytes = l.runLengths ? 2 : l.stride * static_cast<uint64_t>(l.rows);

  // The file header says where the pixels begin. Some writers leave that field wrong; such
  // files have always been read from right after the colour table, and still are whenever the
  // field points into the headers or past the file's end. A field that points between the two
  // is taken at its word (writers may leave a gap, such as a full colour table of which the
  // header counts only a part), and pixels that do not fit behind it are a cut file.
  const uint64_t offsetField = ReadLe32(data + 10);
  const uint64_t declared = offsetField >= kFileHeaderBytes ? offsetField - kFileHeaderBytes : 0;
  // The core header has no colour count: a table shorter than the depth allows ends where
  // the pixels begin.
  if (h.headerBytes == kCoreHeaderBytes && indexed && declared >= l.tableStart && declared < tableEnd &&
      declared <= blockSize && pixelBytes <= blockSize - declared) {
    l.tableColours = (declared - l.tableStart) / h.entryBytes;
    tableEnd = l.tableStart + h.entryBytes * l.tableColours;
  }
  if (tableEnd > blockSize) return Refuse(why, "the colour table runs past the end of the file");
  l.pixelStart = declared >= tableEnd && declared <= blockSize ? declared : tableEnd;
  if (pixelBytes > blockSize - l.pixelStart) return Refuse(why, "the file ends inside its pixels");
  l.pixelEnd = l.runLengths ? blockSize : l.pixelStart + pixelBytes;
  // Run-length data is checked whole before any pixel is allocated: a few bytes can declare
  // the largest picture, and damaged data is refused without the cost of drawing it.
  if (l.runLengths) {
    std::string reason;
    if (!CheckBmpRunLengths(block + l.pixelStart, l.pixelEnd - l.pixelStart, h.bitCount, h.width, l.rows, reason)) {
      return Refuse(why, "%s", reason.c_str());
    }
  }

  if (bitFields) {
    for (int i = 0; i < 3; ++i) l.masks[i] = ReadLe32(block + masksStart + 4 * i);
    if (!UsableMasks(l.masks, h.bitCount, why)) return false;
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
  if (!ReadLayout(data, size, l, nullptr)) return QSize();
  return QSize(l.h.width, l.rows);
}

bool DecodeBmp(const uint8_t* data, size_t size, QImage& image, std::string* why, uint64_t maxPixels) {
  Layout l;
  if (!ReadLayout(data, size, l, why)) return false;
  const Header& h = l.h;
  if (static_cast<uint64_t>(h.width) * static_cast<uint64_t>(l.rows) > maxPixels) {
    return Refuse(why, "%d x %d pixels, more than the %llu allowed here", static_cast<int>(h.width), l.rows,
                  static_cast<unsigned long long>(maxPixels));
  }
  const uint8_t* block = data + kFileHeaderBytes;
  const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);

  QImage decoded(h.width, l.rows, QImage::Format_RGB32);
  if (decoded.isNull()) return Refuse(why, "no memory for %d x %d pixels", static_cast<int>(h.width), l.rows);
  // Every value an indexed pixel can have; those beyond the table are black.
  QRgb palette[256];
  for (uint32_t index = 0; index < 256; ++index) {
    palette[index] = qRgb(0, 0, 0);
    if (index >= l.tableColours) continue;
    const uint8_t* entry = block + l.tableStart + uint64_t{h.entryBytes} * index;
    palette[index] = qRgb(entry[2], entry[1], entry[0]);
  }

  if (l.runLengths) {
    std::string reason;
    if (!DecodeBmpRunLengths(block + l.pixelStart, l.pixelEnd - l.pixelStart, h.bitCount, palette, decoded, reason)) {
      return Refuse(why, "%s", reason.c_str());
    }
    image = std::move(decoded);
    return true;
  }

  for (int32_t row = 0; row < l.rows; ++row) {
    const uint8_t* source = block + l.pixelStart + l.stride * static_cast<uint64_t>(row);
    auto* target = reinterpret_cast<QRgb*>(decoded.scanLine(l.topDown ? row : l.rows - 1 - row));
    const int32_t width = h.width;
    // One loop per depth, so the per-pixel work is only the conversion.
    switch (h.bitCount) {
      case 1:
        for (int32_t x = 0; x < width; ++x) target[x] = palette[(source[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case 4:
        for (int32_t x = 0; x < width; ++x) target[x] = palette[(source[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
        break;
      case 8:
        for (int32_t x = 0; x < width; ++x) target[x] = palette[source[x]];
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
