/*
 * Serialises a picture and a region into byte vectors, with Put16 and Put32 putting each number
 * down low byte first whatever the machine's own order. Both encoders start with a header that
 * already states the sizes of what follows, so the header and the loops behind it must change
 * together.
 */
#include "gui/skin/skin_file_writers.h"

#include <QImage>
#include <QRegion>

namespace vocilex {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  // Rows are padded to a multiple of 4 bytes, as BMP requires: a width of 3 gives 9 bytes, and (9
  // + 3) / 4 * 4 = 12.
  const uint32_t stride = (static_cast<uint32_t>(image.width()) * 3 + 3) / 4 * 4;
  const uint32_t pixelBytes = stride * static_cast<uint32_t>(image.height());
  std::vector<uint8_t> out;
  out.reserve(54 + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + pixelBytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(image.width()));
  Put32(out, static_cast<uint32_t>(image.height()));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, pixelBytes);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // The positive height in the header means that the bottom row comes first.
  for (int y = image.height() - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    size_t written = 0;
    for (int x = 0; x < image.width(); ++x, written += 3) {
      out.push_back(static_cast<uint8_t>(qBlue(line[x])));
      out.push_back(static_cast<uint8_t>(qGreen(line[x])));
      out.push_back(static_cast<uint8_t>(qRed(line[x])));
    }
    for (; written < stride; ++written) out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> EncodeRegion(const QRegion& region) {
  std::vector<uint8_t> out;
  const auto count = static_cast<uint32_t>(region.rectCount());
  const QRect bounds = region.boundingRect();
  Put32(out, 32);
  Put32(out, 1);
  Put32(out, count);
  Put32(out, count * 16);
  // Right and bottom are exclusive; they come from the size because QRect::right() is left + width
  // - 1.
  for (int v : {bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height()}) {
    Put32(out, static_cast<uint32_t>(v));
  }
  for (const QRect& r : region) {
    for (int v : {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}) Put32(out, static_cast<uint32_t>(v));
  }
  return out;
}

}  // namespace vocilex
