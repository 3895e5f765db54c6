// BMP decoding of arbitrary bytes.
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "gui/skin/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QImage image;
  if (vocilex::DecodeBmp(data, size, image)) {
    // Touch every decoded row, so a short buffer would show.
    volatile QRgb sum = 0;
    for (int y = 0; y < image.height(); ++y)
      sum = sum + reinterpret_cast<const QRgb*>(image.constScanLine(y))[image.width() - 1];
  }
  return 0;
}
