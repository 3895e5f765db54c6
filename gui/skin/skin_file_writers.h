#pragma once
// Writers for the two binary formats of a skin: 24-bit BMP pictures and region data files.
// The skin generator makes the default skin with them, and tests make their fixtures.

#include <cstdint>
#include <vector>

class QImage;
class QRegion;

namespace vocilex {

// An uncompressed, bottom-up 24-bit BMP with the 40-byte info header.
std::vector<uint8_t> EncodeBmp24(const QImage& image);
// The region's rectangles (as Qt bands them) in the region data layout.
std::vector<uint8_t> EncodeRegion(const QRegion& region);

}  // namespace vocilex
