#pragma once
// A voice effect's picture from pictures/, scaled to the configured picture size.

#include <QImage>
#include <cstdint>
#include <string>

namespace vocilex {

// The picture file of `name` decoded and stretched to width x height (each kept within 1..512);
// a null image for an empty name, a name that is not a plain file name, or a file that is not a
// readable bitmap. whiteTransparent makes pure white transparent first (the chooser's
// thumbnails).
QImage LoadEffectPicture(const std::string& name, uint32_t width, uint32_t height, bool whiteTransparent = false);

}  // namespace vocilex
