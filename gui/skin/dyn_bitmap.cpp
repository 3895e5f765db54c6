#include "gui/skin/dyn_bitmap.h"

#include <QPainter>

#include "gui/skin/bmp_reader.h"
#include "platform/files/whole_file.h"

namespace vocilex {

bool CDynBitmap::Read(const uint8_t* data, size_t size, std::string* why) { return DecodeBmp(data, size, image_, why); }

bool CDynBitmap::Load(const std::string& path) {
  FileBytes bytes;
  if (!ReadFileBytes(path, kMaxBmpFileBytes, bytes)) return false;
  return Read(bytes.data.get(), bytes.size);
}

bool CDynBitmap::LoadFromFile(const std::string& path) {
  Clear();
  return Load(path);
}

bool CDynBitmap::Draw(QPainter& painter, const QRect& rectangle) const {
  if (image_.isNull()) return false;
  const QRect source(0, 0, std::min(rectangle.width(), image_.width()), std::min(rectangle.height(), image_.height()));
  painter.drawImage(rectangle.topLeft(), image_, source);
  return true;
}

}  // namespace vocilex
