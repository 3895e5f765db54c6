#pragma once
// A voice effect's picture from pictures/, scaled to the configured picture size.

#include <QImage>
#include <cstdint>
#include <string>

namespace vocilex {

// The most pixels a voice effect's picture may have. It is drawn at the configured picture size
// (at most 512 x 512) and as a thumbnail, so a picture far larger only costs memory and time.
inline constexpr uint64_t kMaxEffectPicturePixels = 2048 * 2048;

// Decodes the picture file at `path` for a voice effect, weighed against that budget before its
// pixels are allocated. False, with the reason in `why` (when given), for a file that cannot be
// read, is no picture the program can draw, or is too large.
bool ReadEffectPicture(const std::string& path, QImage& image, std::string* why = nullptr);

// The picture file of `name` decoded and stretched to width x height (each kept within 1..512);
// a null image for an empty name, a name that is not a plain file name, or a file that is not a
// readable bitmap. whiteTransparent makes pure white transparent first (the chooser's
// thumbnails).
QImage LoadEffectPicture(const std::string& name, uint32_t width, uint32_t height, bool whiteTransparent = false);

}  // namespace vocilex
