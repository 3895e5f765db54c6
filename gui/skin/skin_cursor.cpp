#include "gui/skin/skin_cursor.h"

#include <QImage>
#include <QPixmap>

#include "gui/skin/read_file_bytes.h"

namespace vocilex {

std::optional<QCursor> LoadSkinCursor(const std::string& path) {
  FileBytes file;
  if (!ReadFileBytes(path, 1 << 20, file) || file.size < 4) return std::nullopt;
  const uint8_t* bytes = file.data.get();
  if (bytes[0] == 'R' && bytes[1] == 'I' && bytes[2] == 'F' && bytes[3] == 'F') return std::nullopt;
  QImage image;
  if (!image.loadFromData(bytes, static_cast<int>(file.size)) || image.isNull()) return std::nullopt;
  int hotX = -1, hotY = -1;
  // A cursor file (reserved 0, type 2) keeps the first image's hot spot in its directory entry.
  if (file.size >= 22 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 2 && bytes[3] == 0) {
    hotX = std::min<int>(bytes[10] | (bytes[11] << 8), image.width() - 1);
    hotY = std::min<int>(bytes[12] | (bytes[13] << 8), image.height() - 1);
  }
  return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

}  // namespace vocilex
