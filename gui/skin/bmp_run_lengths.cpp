#include "gui/skin/bmp_run_lengths.h"

#include <QImage>
#include <algorithm>

#include "audio/base/text_format.h"

namespace vocilex {
namespace {

// The second byte of a pair whose count is 0.
constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kDelta = 2;  // followed by the moves right and up, one byte each

constexpr size_t kReasonBytes = 160;

// Follows the codes of the data over a picture of width x rows, checking each against the
// picture's edges and the data's end, and hands every run and literal block that lands on a
// shown pixel to `draw`: draw(x, y from the bottom, pixels shown, the code's value, its literal
// bytes or null). The same walk checks a file before its picture is allocated and then draws it.
template <typename Draw>
bool WalkRunLengths(const uint8_t* data, size_t size, int bits, int32_t width, int32_t rows, std::string& why,
                    Draw&& draw) {
  // The pen: x from the left, y counted from the bottom row; y == rows once the last line ended.
  int32_t x = 0;
  int32_t y = 0;
  auto refuse = [&](const char* what) {
    why = FormatString(kReasonBytes, "%s (line %d from the bottom, column %d, picture %d x %d)", what,
                       static_cast<int>(y) + 1, static_cast<int>(x), static_cast<int>(width), static_cast<int>(rows));
    return false;
  };
  // The data must reach the top line: every pixel of the declared size is then drawn, or
  // skipped by an end of line or a move. An end mark below it would leave whole lines that no
  // byte of the file accounts for, which is how a few bytes declare a huge picture.
  auto ended = [&] {
    if (y >= rows - 1) return true;
    why =
        FormatString(kReasonBytes, "the run-length data ends at line %d of %d (picture %d x %d)",
                     static_cast<int>(y) + 1, static_cast<int>(rows), static_cast<int>(width), static_cast<int>(rows));
    return false;
  };
  // A row as stored: image programs encode it whole, its padding to 4 bytes included, so runs
  // may reach into that padding; the pixels there are dropped. Past it the data is damaged.
  const int32_t rowPixels = static_cast<int32_t>((static_cast<int64_t>(width) * bits + 31) / 32 * 32 / bits);
  // Room for n more pixels on the pen's line, and how many of them the picture shows.
  auto fits = [&](uint32_t n) { return y < rows && n <= static_cast<uint32_t>(rowPixels - x); };
  auto shown = [&](uint32_t n) { return x >= width ? 0u : std::min(n, static_cast<uint32_t>(width - x)); };

  size_t at = 0;
  for (;;) {
    if (size - at < 2) {
      // Writers end with an end-of-bitmap mark; data that stops once every line has ended
      // lacks only the mark.
      if (y >= rows) return true;
      return refuse("the pixel data ends");
    }
    const uint8_t count = data[at];
    const uint8_t value = data[at + 1];
    at += 2;
    if (count > 0) {
      // A run: count pixels of one value, or of two alternating 4-bit values.
      if (!fits(count)) return refuse("a run passes the end of its row");
      if (const uint32_t drawn = shown(count); drawn > 0) draw(x, y, drawn, value, nullptr);
      x += count;
      continue;
    }
    switch (value) {
      case kEndOfLine:
        if (y >= rows) return refuse("a line ends past the picture's top");
        x = 0;
        ++y;
        break;
      case kEndOfBitmap: return ended();
      case kDelta: {
        if (size - at < 2) return refuse("the pixel data ends inside a move");
        const uint8_t right = data[at];
        const uint8_t up = data[at + 1];
        at += 2;
        if (right > rowPixels - x || up >= rows - y) return refuse("a move passes the picture's edge");
        x += right;
        y += up;
        break;
      }
      default: {
        // Literal pixels, their bytes padded to a multiple of two.
        const uint32_t n = value;
        if (!fits(n)) return refuse("literal pixels pass the end of their row");
        const size_t bytes = bits == 8 ? n : (n + 1) / 2;
        if (size - at < bytes) return refuse("the pixel data ends inside literal pixels");
        if (const uint32_t drawn = shown(n); drawn > 0) draw(x, y, drawn, value, data + at);
        x += static_cast<int32_t>(n);
        // The last pad byte may be missing at the very end of the file.
        at += std::min(size - at, bytes + (bytes & 1));
        break;
      }
    }
  }
}

}  // namespace

bool CheckBmpRunLengths(const uint8_t* data, size_t size, int bits, int32_t width, int32_t rows, std::string& why) {
  return WalkRunLengths(data, size, bits, width, rows, why, [](int32_t, int32_t, uint32_t, uint8_t, const uint8_t*) {});
}

bool DecodeBmpRunLengths(const uint8_t* data, size_t size, int bits, const QRgb* palette, QImage& image,
                         std::string& why) {
  const int32_t rows = image.height();
  image.fill(palette[0]);
  auto draw = [&](int32_t x, int32_t y, uint32_t drawn, uint8_t value, const uint8_t* literal) {
    QRgb* target = reinterpret_cast<QRgb*>(image.scanLine(rows - 1 - y)) + x;
    if (literal == nullptr && bits == 8) {
      const QRgb colour = palette[value];
      for (uint32_t i = 0; i < drawn; ++i) target[i] = colour;
    } else if (literal == nullptr) {
      const QRgb colours[2] = {palette[value >> 4], palette[value & 0x0F]};
      for (uint32_t i = 0; i < drawn; ++i) target[i] = colours[i & 1];
    } else if (bits == 8) {
      for (uint32_t i = 0; i < drawn; ++i) target[i] = palette[literal[i]];
    } else {
      for (uint32_t i = 0; i < drawn; ++i) target[i] = palette[(literal[i >> 1] >> ((i & 1) ? 0 : 4)) & 0x0F];
    }
  };
  return WalkRunLengths(data, size, bits, image.width(), rows, why, draw);
}

}  // namespace vocilex
