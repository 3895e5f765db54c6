/*
 * Decodes a BMP, from bytes or from a file, into one held image and draws that image unscaled.
 */
#include "gui/skin/dyn_bitmap.h"

#include <QPainter>
#include <cstring>

#include "gui/skin/bmp_reader.h"
#include "platform/files/whole_file.h"

namespace vocilex {

bool CDynBitmap::Read(const uint8_t* data, size_t size, uint64_t maxPixels, std::string* why) {
  return DecodeBmp(data, size, image_, why, maxPixels);
}

bool CDynBitmap::Load(const std::string& path, uint64_t maxPixels, std::string* why) {
  FileBytes bytes;
  int cause = 0;
  if (!ReadFileBytes(path, kMaxBmpFileBytes, bytes, &cause)) {
    if (why != nullptr) *why = std::strerror(cause);
    return false;
  }
  return Read(bytes.data.get(), bytes.size, maxPixels, why);
}

bool CDynBitmap::LoadFromFile(const std::string& path, uint64_t maxPixels, std::string* why) {
  Clear();
  return Load(path, maxPixels, why);
}

bool CDynBitmap::Draw(QPainter& painter, const QRect& rectangle) const {
  if (image_.isNull()) return false;
  // Takes the smaller size on each axis, so nothing is stretched: a 28 x 28 picture in a rectangle
  // of 100 x 20 draws 28 x 20 and leaves the other 72 columns untouched.
  const QRect source(0, 0, std::min(rectangle.width(), image_.width()), std::min(rectangle.height(), image_.height()));
  painter.drawImage(rectangle.topLeft(), image_, source);
  return true;
}

}  // namespace vocilex
