/*
 * Decodes a picture file under a pixel budget and stretches it to the wanted size, if asked with
 * white cut out. An empty path or failed decoding ends in a null image.
 */
#include "gui/options/data_files/effect_picture.h"

#include <algorithm>

#include "gui/options/data_files/data_files.h"
#include "gui/skin/dyn_bitmap.h"

namespace vocilex {
namespace {

QImage WhiteAsTransparent(const QImage& image) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      // The mask drops the alpha byte, so only exact white matches; 0xFFFEFFFF stays opaque.
      if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF) line[x] = 0;
    }
  }
  return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);  // scales without dark fringes
}

}  // namespace

// On failure image keeps its old content.
bool ReadEffectPicture(const std::string& path, QImage& image, std::string* why) {
  CDynBitmap bitmap;
  if (!bitmap.Load(path, kMaxEffectPicturePixels, why)) return false;
  image = bitmap.Image();
  return true;
}

QImage LoadEffectPicture(const std::string& name, uint32_t width, uint32_t height, bool whiteTransparent) {
  const std::string path = PicturePath(name);
  QImage picture;
  if (path.empty() || !ReadEffectPicture(path, picture)) return {};
  const int w = static_cast<int>(std::clamp<uint32_t>(width, 1, 512));
  const int h = static_cast<int>(std::clamp<uint32_t>(height, 1, 512));
  // White goes before scaling: smooth scaling blends edge pixels, which would then no longer be
  // exact white.
  const QImage source = whiteTransparent ? WhiteAsTransparent(picture) : picture;
  return source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace vocilex
