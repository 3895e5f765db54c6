#include "gui/skin/skin_cursor.h"

#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cstring>

#include "audio/base/byte_order.h"
#include "platform/files/whole_file.h"

namespace vocilex {
namespace {

struct Bytes {
  const uint8_t* data;
  uint64_t size;
};

bool IsId(const uint8_t* at, const char* id) { return std::memcmp(at, id, 4) == 0; }

// The first chunk with the id among the chunks of the range; an empty range when there is none.
Bytes FindChunk(Bytes range, const char* id, const char* listType = nullptr) {
  uint64_t at = 0;
  while (range.size >= 8 && at <= range.size - 8) {
    const uint8_t* chunk = range.data + at;
    const uint64_t length = ReadLe32(chunk + 4);
    if (length > range.size - at - 8) break;
    if (IsId(chunk, id) && (listType == nullptr || (length >= 4 && IsId(chunk + 8, listType)))) {
      return listType == nullptr ? Bytes{chunk + 8, length} : Bytes{chunk + 12, length - 4};
    }
    at += 8 + length + (length & 1);
  }
  return {nullptr, 0};
}

// An animated cursor (RIFF "ACON") keeps its frames, each a whole cursor file, as the "icon"
// chunks of its LIST "fram"; the first one stands for the animation.
Bytes FirstAnimationFrame(Bytes file) {
  if (file.size < 12 || !IsId(file.data, "RIFF") || !IsId(file.data + 8, "ACON")) return {nullptr, 0};
  const uint64_t riffEnd = std::min<uint64_t>(file.size, uint64_t{8} + ReadLe32(file.data + 4));
  const Bytes frames = FindChunk({file.data + 12, riffEnd - 12}, "LIST", "fram");
  if (frames.data == nullptr) return {nullptr, 0};
  return FindChunk(frames, "icon");
}

std::optional<QCursor> StaticCursor(Bytes file) {
  if (file.data == nullptr || file.size < 4 || file.size > 0x7FFFFFFF) return std::nullopt;
  QImage image;
  if (!image.loadFromData(file.data, static_cast<int>(file.size)) || image.isNull()) return std::nullopt;
  int hotX = -1, hotY = -1;
  // A cursor file (reserved 0, type 2) keeps the first image's hot spot in its directory entry.
  const uint8_t* bytes = file.data;
  if (file.size >= 22 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 2 && bytes[3] == 0) {
    hotX = std::min<int>(ReadLe16(bytes + 10), image.width() - 1);
    hotY = std::min<int>(ReadLe16(bytes + 12), image.height() - 1);
  }
  return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

}  // namespace

std::optional<QCursor> LoadSkinCursor(const std::string& path) {
  FileBytes file;
  if (!ReadFileBytes(path, 1 << 20, file) || file.size < 4) return std::nullopt;
  const Bytes whole{file.data.get(), file.size};
  if (IsId(whole.data, "RIFF")) return StaticCursor(FirstAnimationFrame(whole));
  return StaticCursor(whole);
}

}  // namespace vocilex
