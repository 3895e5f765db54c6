#pragma once
// A picture of a skin or a voice effect, loaded from a BMP file. Owns its image; loading a new
// picture replaces the old one. GUI thread only.

#include <QImage>
#include <cstdint>
#include <string>

class QPainter;
class QRect;

namespace vocilex {

class CDynBitmap {
 public:
  // Decodes BMP bytes and replaces the held picture; on failure the held picture stays and
  // `why` (when given) says what is wrong with the file. A picture of more than maxPixels
  // pixels, the budget of the caller's use, is refused before it is decoded.
  bool Read(const uint8_t* data, size_t size, uint64_t maxPixels, std::string* why = nullptr);
  // Reads the file and decodes it; a file that cannot be read gives false and keeps the picture.
  bool Load(const std::string& path, uint64_t maxPixels, std::string* why = nullptr);
  // Drops the held picture first, then Load: after a failure nothing is held.
  bool LoadFromFile(const std::string& path, uint64_t maxPixels, std::string* why = nullptr);
  // Copies the picture's top-left part of the rectangle's size to the rectangle, unscaled;
  // false when nothing is held.
  bool Draw(QPainter& painter, const QRect& rectangle) const;

  void Clear() { image_ = QImage(); }
  // Holds an image decoded elsewhere (images share their pixels until one is changed).
  void SetImage(const QImage& image) { image_ = image; }
  bool IsEmpty() const { return image_.isNull(); }
  int GetWidth() const { return image_.width(); }
  int GetHeight() const { return image_.height(); }
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
};

}  // namespace vocilex
